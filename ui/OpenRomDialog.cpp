#include "ui/OpenRomDialog.h"

#include "core/Texts.h"
#include "files/FileError.h"
#include "files/LinkChain.h"
#include "files/WritableFile.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

namespace ui {

namespace {

const QString kTitle = QStringLiteral("Open Pok\u00e9mon Red, Blue or Yellow ROM");
// Qt reads the patterns from the last parentheses; the dialog hides them, so
// the description shows as it is: "Gameboy ROMs (*.gb,*.gbc) (*.gb *.gbc)".
QString romFilter()
{
    const auto text = [](std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); };
    QStringList patterns;
    for (const auto ending : rom::kRomFileEndings) patterns.append(u'*' + text(ending));
    return text(rom::kRomFilesDescription) + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

const QString kRefusalCaption = QString::fromUtf8(rom::kNotWritableCaption);

// The core's reason beside the file's full name.
std::optional<QString> whyNotWritable(const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error) absolute = file;
    const auto reason = rom::whyNotWritable(absolute);
    if (!reason) return std::nullopt;
    // Shown only: a name that is no UTF-8 shows with replacement characters.
    const QString name = QDir::toNativeSeparators(QFile::decodeName(absolute.c_str()));
    return name + "\n" + QString::fromStdString(*reason);
}

} // namespace

std::optional<QString> OpenRomDialog::execute(QWidget* parent)
{
    const auto chosen = prompts().openFile(parent, {kTitle, romFilter(), folder_, presetName_});
    if (!chosen) {
        presetName_.clear();
        return std::nullopt;
    }
    const QFileInfo info(*chosen);
    folder_ = info.absolutePath();
    presetName_ = info.absoluteFilePath();
    if (refuseIfNotWritable(parent, QFile::encodeName(*chosen).toStdString())) return std::nullopt;
    return chosen;
}

bool refuseIfNotWritable(QWidget* parent, const std::filesystem::path& file)
{
    const auto reason = whyNotWritable(file);
    if (reason) prompts().refusal(parent, kRefusalCaption, *reason);
    return reason.has_value();
}

} // namespace ui
