/*
 * Decides before a save whether the file on disk may be overwritten, asking the user if it was
 * changed or replaced. The identity recorded at opening is compared with the file as it is now,
 * and the result picks the wording. After a No, both reference arguments keep their values.
 */
#include "ui/ChangedFileQuestion.h"

#include "ui/Prompts.h"

#include <QDir>
#include <QFile>

namespace ui {

namespace {

const QString kChangedCaption = QStringLiteral("File changed on disk");
const QString kChanged =
    QStringLiteral("%1\nwas changed by another program since it was opened.\nOverwrite it with the edited ROM?");
const QString kReplacedCaption = QStringLiteral("File replaced on disk");
const QString kReplaced =
    QStringLiteral("%1\nwas replaced by another program since it was opened.\nOverwrite it with the edited ROM?");

} // namespace

bool mayOverwrite(QWidget* parent, const std::filesystem::path& file, std::optional<rom::FileIdentity>& opened,
                  bool& agreed)
{
    // Without a recorded identity there is nothing to compare, so no question is asked.
    if (!opened) return true;
    rom::FileIdentity now;
    const rom::OnDisk onDisk = rom::compareWithOpened(file, *opened, &now);
    // Anything else the save itself writes, creates or refuses, saying why.
    if (onDisk != rom::OnDisk::Changed && onDisk != rom::OnDisk::Replaced) return true;
    const QString name = QDir::toNativeSeparators(QFile::decodeName(file.c_str()));
    const bool yes = onDisk == rom::OnDisk::Changed ? prompts().question(parent, kChangedCaption, kChanged.arg(name))
                                                    : prompts().question(parent, kReplacedCaption, kReplaced.arg(name));
    if (!yes) return false;
    // This identity was read before the question was shown, not after the answer.
    opened = now;
    agreed = true;
    return true;
}

} // namespace ui
