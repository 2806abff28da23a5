/*
 * Puts a set of PNG pictures into a folder in two stages. The constructor checks every name, then
 * encodes each picture and writes it through files_, and syncs; moveIn() must follow for the
 * pictures to take their names. Errors from below are reworded on the way to name the picture or
 * the folder concerned.
 */
#include "cli/PictureFolder.h"

#include "cli/CommandLine.h"
#include "cli/Destination.h"
#include "cli/PngFile.h"
#include "cli/Shown.h"
#include "files/FileError.h"
#include "files/SameFile.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>

namespace cli {

namespace {

// What `name` holds, when a picture may go there: nothing, or a regular file
// to replace. Anything else is a usage error: the user named the folder.
std::optional<rom::FileLocation> checkName(const rom::StagedFiles& files, const std::string& name,
                                           const rom::FileIdentity& opened,
                                           const std::optional<rom::FileLocation>& romNow)
{
    const rom::NameInFolder at = files.lookAt(name);
    const std::string where = "--pictures " + shown(files.folder().string()) + ": " + name;
    // Two tests, because the ROM's name may by now lead to another file than the one that was
    // read. An empty romNow matches nothing, as leadsTo is known to be set.
    if (at.leadsTo && (rom::isOpenedFile(*at.leadsTo, opened) || at.leadsTo == romNow)) {
        throw UsageError(where + " leads to the ROM, which species only reads");
    }
    if (at.itself && !at.itself->isRegularFile()) {
        throw UsageError(where + " is " + std::string(rom::kindOfFile(at.itself->mode)) +
                         "; a picture replaces only a regular file");
    }
    // Empty when the name is free.
    return at.itself;
}

} // namespace

PictureFolder::PictureFolder(const std::filesystem::path& folder, const std::filesystem::path& rom,
                             const rom::FileIdentity& opened, std::span<const PictureFile> pictures)
    : files_(folder)
{
    std::optional<rom::FileLocation> romNow;
    try {
        romNow = rom::locate(rom);
    } catch (const rom::FileError&) {
        // The ROM's name leads nowhere now: only the file read can be the ROM.
    }
    std::vector<std::optional<rom::FileLocation>> checked;
    // A separate loop, so that a refused last name throws before the first picture is written.
    // checked[i] belongs to pictures[i].
    for (const PictureFile& picture : pictures) checked.push_back(checkName(files_, picture.name, opened, romNow));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        std::vector<std::uint8_t> bytes;
        try {
            bytes = pngBytes(pictures[i].picture);
        } catch (const std::runtime_error& error) {
            // An encoding failure knows nothing of files, so it is turned into the same error type
            // as a failed write, with the picture's path.
            throw rom::FileError("write", folder / pictures[i].name, error.what());
        }
        files_.write(pictures[i].name, bytes, checked[i]);
    }
    files_.sync();
}

void PictureFolder::moveIn()
{
    try {
        files_.moveIn();
    } catch (const rom::MovedInPart& part) {
        std::string moved;
        // Joins the names with commas, as in "a.png, b.png". Other exceptions from files_.moveIn()
        // pass through unchanged.
        for (const std::string& name : part.moved()) moved += (moved.empty() ? "" : ", ") + name;
        throw WrittenInPart(std::string(part.what()) + " The pictures put in " + shown(files_.folder().string()) +
                            " before it stay: " + moved + ".");
    }
}

} // namespace cli
