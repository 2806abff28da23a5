#include "Prompts.h"

#include <QMessageBox>

namespace ui {

namespace {

class MessageBoxes final : public Prompts {
public:
    void warning(QWidget* parent, const QString& caption, const QString& text) override
    {
        QMessageBox::warning(parent, caption, text, QMessageBox::Ok);
    }
    void information(QWidget* parent, const QString& caption, const QString& text) override
    {
        QMessageBox::information(parent, caption, text, QMessageBox::Ok);
    }
    ErrorChoice error(QWidget* parent, const QString& caption, const QString& text) override
    {
        const auto choice = QMessageBox::critical(parent, caption, text, QMessageBox::Ok | QMessageBox::Cancel);
        return choice == QMessageBox::Cancel ? ErrorChoice::Cancel : ErrorChoice::Ok;
    }
};

MessageBoxes realBoxes;
Prompts* current = &realBoxes;

} // namespace

Prompts& prompts() { return *current; }

void setPrompts(Prompts* replacement) { current = replacement ? replacement : &realBoxes; }

} // namespace ui
