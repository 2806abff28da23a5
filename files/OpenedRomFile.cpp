/*
 * Holds a ROM image under edit together with what its file last held. The first edit sets the old
 * bytes aside. A save passes them on as expected content, unless an overwrite was agreed.
 */
#include "files/OpenedRomFile.h"

#include "files/FileError.h"
#include "files/RomImageFile.h"

#include <string>

namespace rom {

namespace {

std::pair<FileIdentity, RomImage> load(const std::filesystem::path& file)
{
    RomImage image;
    FileIdentity identity = loadImage(image, file);
    return {std::move(identity), std::move(image)};
}

} // namespace

// One load supplies both members, so identity and image stem from the same read.
OpenedRomFile::OpenedRomFile(const std::filesystem::path& file) : OpenedRomFile(file, load(file)) {}

OpenedRomFile::OpenedRomFile(const std::filesystem::path& file, std::pair<FileIdentity, RomImage> loaded)
    : file_(file)
    , identity_(std::move(loaded.first))
    , game_(std::move(loaded.second))
{
}

std::span<const std::uint8_t> OpenedRomFile::bytesAsRead() const
{
    if (keptBytes_) return *keptBytes_;
    return game_.image().bytes();
}

void OpenedRomFile::apply(const TradeEdit& edit)
{
    if (edit.writes().empty()) return;
    // Copied before the image changes; later edits must not replace it, or edited bytes would pass
    // for the file's.
    if (!keptBytes_) keptBytes_.emplace(game_.image().bytes().begin(), game_.image().bytes().end());
    game_.apply(edit);
}

void OpenedRomFile::agreeToOverwrite(const FileIdentity& found)
{
    identity_ = found;
    overwriteAgreed_ = true;
}

ExpectedFile OpenedRomFile::expected() const
{
    return overwriteAgreed_ ? ExpectedFile::asFound(identity_) : ExpectedFile::asRead(identity_, bytesAsRead());
}

void OpenedRomFile::save()
{
    // The expected content may view keptBytes_, so that is released only after the save; a throw
    // skips all three updates.
    identity_ = saveImage(game_.image(), file_, expected());
    keptBytes_.reset();
    overwriteAgreed_ = false;
}

OpenedRomFile openEditableRom(const std::filesystem::path& file)
{
    OpenedRomFile opened(file);
    if (const auto refusal = opened.game().refusal()) {
        throw FileError("read", file, std::string(refusalReason(*refusal)));
    }
    return opened;
}

} // namespace rom
