#include "ui/OpenRomDialog.h"

#include "core/Texts.h"
#include "files/FileError.h"
#include "files/LinkChain.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

const QString kRefusalCaption = QStringLiteral("File is not writable");

bool inOurGroups(uint group)
{
    if (group == ::getegid()) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int filled = ::getgroups(count, groups.data());
    for (int i = 0; i < filled; ++i) {
        if (groups[static_cast<std::size_t>(i)] == group) return true;
    }
    return false;
}

// Judged by the permission bits that apply to us, like a read-only mark:
// root, whom the system lets write anyway, is refused the same files.
bool markedWritable(const struct stat& info)
{
    if (info.st_uid == ::geteuid()) return (info.st_mode & S_IWUSR) != 0;
    if (inOurGroups(info.st_gid)) return (info.st_mode & S_IWGRP) != 0;
    return (info.st_mode & S_IWOTH) != 0;
}

// Whether the system lets us write `path` whatever its permission bits say:
// not on a read-only file system, not an immutable file. The reason when not.
std::optional<QString> systemRefusesWriting(const std::filesystem::path& path)
{
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0) return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Why a save could write `file` neither way, or nothing when it could. A file
// that a rename cannot keep as it is gets written in place, so an existing
// file needs only to be writable; a missing one needs a folder that takes it
// (where the chain of links ends, if the name is a link whose file is gone).
std::optional<QString> whyNotWritable(const std::filesystem::path& file)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error) absolute = file;
    // Shown only: a name that is no UTF-8 shows with replacement characters.
    const QString name = QDir::toNativeSeparators(QFile::decodeName(absolute.c_str()));
    struct stat info {};
    if (::stat(absolute.c_str(), &info) == 0) {
        if (!markedWritable(info)) return QStringLiteral("%1\nThe file is read-only.").arg(name);
        if (const auto reason = systemRefusesWriting(absolute)) {
            return QStringLiteral("%1\nThe file cannot be written: %2.").arg(name, *reason);
        }
        return std::nullopt;
    }
    try {
        const std::filesystem::path folder = rom::folderOf(rom::endOfLinks(absolute));
        struct stat folderInfo {};
        if (::stat(folder.c_str(), &folderInfo) == 0 && S_ISDIR(folderInfo.st_mode) && markedWritable(folderInfo) &&
            !systemRefusesWriting(folder)) {
            return std::nullopt;
        }
    } catch (const rom::FileError& failed) {
        return QStringLiteral("%1\n%2.").arg(name, QString::fromStdString(failed.reason()));
    }
    return QStringLiteral("%1\nThe file does not exist and its folder cannot be written.").arg(name);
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
