#pragma once

#include "core/OpenedGame.h"
#include "core/TradeEdit.h"
#include "files/FileIdentity.h"
#include "files/FileSave.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace rom {

// A ROM file opened for editing, as every face on this machine holds it:
// the name it was opened by, what that name led to, the game read from it,
// and what the file held, so that a save writes over it only while it still
// holds that (ExpectedFile).
class OpenedRomFile {
public:
    // Reads `file` (loadImage) and decides what it is edited as. A file
    // that cannot be read throws FileError; a refused image is kept with its
    // refusal (game().refusal()), which the window tells in its own words.
    explicit OpenedRomFile(const std::filesystem::path& file);

    const std::filesystem::path& file() const { return file_; }
    // What the name led to when the file was read or last saved, or as
    // found when the user agreed to overwrite it.
    const FileIdentity& identity() const { return identity_; }
    const OpenedGame& game() const { return game_; }

    // What the file held when read or last saved: the image's own bytes
    // until the image holds an edit, and from the first edit until the next
    // save a copy kept before it, so an unedited file is held once.
    std::span<const std::uint8_t> bytesAsRead() const;

    // Writes the edit into the game's image (OpenedGame::apply).
    void apply(const TradeEdit& edit);

    // The user agreed to write over the file as another program left it,
    // `found`: the next save writes over that, whatever it holds.
    void agreeToOverwrite(const FileIdentity& found);

    // What the next save expects to find at the file: the file as read with
    // its bytes, or as found once the user agreed to overwrite it.
    ExpectedFile expected() const;

    // Writes the image over the file as expected() expects it (saveImage);
    // from then on the file is as saved. Throws FileError and then changes
    // nothing here.
    void save();

private:
    OpenedRomFile(const std::filesystem::path& file, std::pair<FileIdentity, RomImage> loaded);

    std::filesystem::path file_;
    FileIdentity identity_;
    OpenedGame game_;
    std::optional<std::vector<std::uint8_t>> keptBytes_;
    bool overwriteAgreed_ = false;
};

// `file` opened for editing, or refused as kelvane-trades refuses it:
// FileError "Cannot read file NAME:\n" and the open decision's reason
// (refusalReason).
OpenedRomFile openEditableRom(const std::filesystem::path& file);

} // namespace rom
