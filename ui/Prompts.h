#pragma once

#include <QString>

#include <optional>

class QDialog;
class QWidget;

namespace ui {

// What the open-file dialog starts with.
struct OpenFileRequest {
    QString title;
    QString filter;     // Qt's filter text: a description and its patterns
    QString folder;     // empty: the platform's default folder
    QString presetName; // empty: an empty name box
};

// Every modal dialog and message box the windows show goes through here, so
// that tests can answer them without a person at the screen.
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
    // A box with the error icon and one Cancel button, for a choice that
    // cannot go ahead.
    virtual void refusal(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A box with the question icon and Yes and No buttons: true for Yes
    // only; No, Escape and closing the box all answer No.
    virtual bool question(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The open-file dialog: the chosen file's full name, or nothing when
    // the user cancelled. A typed name of a missing file is returned too.
    virtual std::optional<QString> openFile(QWidget* parent, const OpenFileRequest& request) = 0;
    // One of our own windows, shown modally until it closes (the about window).
    virtual void showModal(QDialog& window) = 0;
};

// The prompts in use: real dialogs unless a test has put others in.
Prompts& prompts();
// Puts `replacement` in use; nullptr brings back the real dialogs.
void setPrompts(Prompts* replacement);

} // namespace ui
