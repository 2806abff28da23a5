#include "OpenRomDialog.h"

#include "Prompts.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

#include <vector>

namespace ui {

namespace {

const QString kTitle = QStringLiteral("Open Pok\u00e9mon Red, Blue or Yellow ROM");
// Qt reads the patterns from the last parentheses; the dialog hides them, so
// the description shows as it is.
const QString kFilter = QStringLiteral("Gameboy ROMs (*.gb,*.gbc) (*.gb *.gbc)");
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
bool markedWritable(const QFileInfo& info)
{
    const auto permissions = info.permissions();
    if (info.ownerId() == ::geteuid()) return permissions.testFlag(QFileDevice::WriteOwner);
    if (inOurGroups(info.groupId())) return permissions.testFlag(QFileDevice::WriteGroup);
    return permissions.testFlag(QFileDevice::WriteOther);
}

// Why a save could not replace `file`, or nothing when it could.
std::optional<QString> whyNotWritable(const QString& file)
{
    const QFileInfo info(file);
    const QString name = QDir::toNativeSeparators(info.absoluteFilePath());
    if (info.exists()) {
        if (markedWritable(info)) return std::nullopt;
        return QStringLiteral("%1\nThe file is read-only.").arg(name);
    }
    const QFileInfo folder(info.absolutePath());
    if (folder.isDir() && markedWritable(folder)) return std::nullopt;
    return QStringLiteral("%1\nThe file does not exist and its folder cannot be written.").arg(name);
}

} // namespace

std::optional<QString> OpenRomDialog::execute(QWidget* parent)
{
    const auto chosen = prompts().openFile(parent, {kTitle, kFilter, folder_, presetName_});
    if (!chosen) {
        presetName_.clear();
        return std::nullopt;
    }
    const QFileInfo info(*chosen);
    folder_ = info.absolutePath();
    presetName_ = info.absoluteFilePath();
    if (refuseIfNotWritable(parent, *chosen)) return std::nullopt;
    return chosen;
}

bool refuseIfNotWritable(QWidget* parent, const QString& file)
{
    const auto reason = whyNotWritable(file);
    if (reason) prompts().refusal(parent, kRefusalCaption, *reason);
    return reason.has_value();
}

} // namespace ui
