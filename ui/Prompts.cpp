#include "Prompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace ui {

namespace {

class RealDialogs final : public Prompts {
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
    void refusal(QWidget* parent, const QString& caption, const QString& text) override
    {
        QMessageBox::critical(parent, caption, text, QMessageBox::Cancel);
    }
    bool question(QWidget* parent, const QString& caption, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
        // Overwriting is the answer that must be chosen on purpose.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
    std::optional<QString> openFile(QWidget* parent, const OpenFileRequest& request) override
    {
        QFileDialog dialog(parent, request.title, request.folder, request.filter);
        // Qt's own dialog everywhere, so a typed name of a missing file is
        // returned on every desktop; the patterns stay out of the filter box.
        dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setSizeGripEnabled(true);
        if (!request.presetName.isEmpty()) dialog.selectFile(request.presetName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
};

RealDialogs realDialogs;
Prompts* current = &realDialogs;

} // namespace

Prompts& prompts() { return *current; }

void setPrompts(Prompts* replacement) { current = replacement ? replacement : &realDialogs; }

} // namespace ui
