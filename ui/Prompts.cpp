#include "ui/Prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>

namespace ui {

namespace {

// Qt's own file dialog reads and writes its history, last folder and layout
// in QtProject.conf in the user's settings folder. Kelvane keeps no settings
// or files of its own, so that file is placed where no file can be: reads
// find nothing and writes fail, silently. What the dialog must remember
// (the last choice) lives in OpenRomDialog, in memory.
void keepFileDialogStateInMemory()
{
    const QString nowhere = QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, nowhere);
}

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
        keepFileDialogStateInMemory();
        // Named even when it is the default: left empty, Qt would start
        // wherever the last showing was left, chosen from or not.
        const QString folder = request.folder.isEmpty() ? QDir::currentPath() : request.folder;
        QFileDialog dialog(parent, request.title, folder, request.filter);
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
    void showModal(QDialog& window) override { window.exec(); }
};

RealDialogs realDialogs;
Prompts* current = &realDialogs;

} // namespace

Prompts& prompts() { return *current; }

void setPrompts(Prompts* replacement) { current = replacement ? replacement : &realDialogs; }

} // namespace ui
