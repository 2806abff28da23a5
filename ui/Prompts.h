#pragma once

#include <QString>

class QWidget;

namespace ui {

// Every modal message box the windows show goes through here, so that tests
// can answer them without a person at the screen.
class Prompts {
public:
    enum class ErrorChoice { Ok, Cancel };

    virtual ~Prompts() = default;

    // A box with the warning icon and one OK button.
    virtual void warning(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A box with the information icon and one OK button.
    virtual void information(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The general error handler's box: the error icon, OK and Cancel.
    virtual ErrorChoice error(QWidget* parent, const QString& caption, const QString& text) = 0;
};

// The prompts in use: real message boxes unless a test has put others in.
Prompts& prompts();
// Puts `replacement` in use; nullptr brings back the real message boxes.
void setPrompts(Prompts* replacement);

} // namespace ui
