#include "ChangedFileQuestion.h"

#include "Prompts.h"

#include <QDir>
#include <QFile>

namespace ui {

namespace {

const QString kCaption = QStringLiteral("File changed on disk");
const QString kQuestion =
    QStringLiteral("%1\nwas changed by another program since it was opened.\nOverwrite it with the edited ROM?");

} // namespace

bool mayOverwrite(QWidget* parent, const std::filesystem::path& file, const std::optional<rom::FileIdentity>& opened)
{
    if (!opened || rom::compareWithOpened(file, *opened) != rom::OnDisk::Changed) return true;
    const QString name = QDir::toNativeSeparators(QFile::decodeName(file.c_str()));
    return prompts().question(parent, kCaption, kQuestion.arg(name));
}

} // namespace ui
