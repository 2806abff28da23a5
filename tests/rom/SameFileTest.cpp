// Which file a name leads to, whatever its spelling, and the files a run
// creates and takes back.
#include "files/CreatedFile.h"
#include "files/FileError.h"
#include "files/FileLoad.h"
#include "files/SameFile.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <fstream>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A folder "dir" holding rom.gb, another file, and names for both.
struct Names {
    testimages::TempFolder top;
    fs::path folder = top / "dir";

    Names()
    {
        fs::create_directory(folder);
        testimages::writeFile(folder / "rom.gb", {1, 2, 3});
        testimages::writeFile(folder / "other.gb", {1, 2, 3});
        fs::create_symlink("rom.gb", folder / "link.gb");
        fs::create_symlink(folder / "rom.gb", folder / "absolute-link.gb");
        fs::create_symlink("link.gb", folder / "link-to-link.gb");
        fs::create_hard_link(folder / "rom.gb", folder / "hard.gb");
        fs::create_directory_symlink(".", folder / "here");
        fs::create_symlink("new.gb", folder / "new-link.gb");
    }
};

TEST(SameFile, everySpellingOfOneFileLeadsToIt)
{
    const Names names;
    const fs::path rom = names.folder / "rom.gb";
    const int held = ::open(rom.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const fs::path same[] = {
        names.folder / "." / "rom.gb",       names.folder / ".." / "dir" / "rom.gb", names.folder / "link.gb",
        names.folder / "absolute-link.gb",   names.folder / "link-to-link.gb",      names.folder / "hard.gb",
        names.folder / "here" / "rom.gb",    "/proc/self/fd/" + std::to_string(held),
    };
    for (const fs::path& name : same) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(rom::sameFile(rom, name));
        EXPECT_TRUE(rom::locate(name).exists);
    }
    // A file with the same bytes is another file.
    EXPECT_FALSE(rom::sameFile(rom, names.folder / "other.gb"));
    ::close(held);
}

// A name that leads to no file yet is the place the file would be made.
TEST(SameFile, aMissingFileIsThePlaceItWouldBeMade)
{
    const Names names;
    const fs::path file = names.folder / "new.gb";
    EXPECT_FALSE(rom::locate(file).exists);
    for (const fs::path& name : {names.folder / "." / "new.gb", names.folder / "new-link.gb",
                                 names.folder / "here" / "new.gb"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(rom::sameFile(file, name));
    }
    EXPECT_FALSE(rom::sameFile(file, names.folder / "newer.gb"));
    EXPECT_FALSE(rom::sameFile(file, names.top / "new.gb"));
    // Nowhere a file could be: said, not guessed.
    EXPECT_THROW(rom::locate(names.folder / "missing" / "new.gb"), rom::FileError);
    EXPECT_THROW(rom::locate(names.folder / "rom.gb" / "new.gb"), rom::FileError);
}

// The file read stays the file read when another program writes it, and
// is no more when another file is renamed over its name.
TEST(SameFile, theOpenedFileWrittenSinceIsStillIt)
{
    const Names names;
    const fs::path rom = names.folder / "rom.gb";
    const rom::FileIdentity opened = rom::loadFile(rom).identity;
    std::ofstream(rom, std::ios::binary | std::ios::app) << "more";
    EXPECT_NE(rom::loadFile(rom).identity.size, opened.size);
    EXPECT_TRUE(rom::isOpenedFile(rom::locate(names.folder / "hard.gb"), opened));
    fs::rename(names.folder / "other.gb", rom);
    EXPECT_FALSE(rom::isOpenedFile(rom::locate(rom), opened));
    EXPECT_FALSE(rom::isOpenedFile(rom::locate(names.folder / "nothing.gb"), opened));
}

TEST(CreatedFile, madeWhereTheLinksEndAndTakenBackOnlyWhileItIsThere)
{
    const Names names;
    const rom::FileIdentity created = rom::createEmptyFile(names.folder / "new-link.gb");
    EXPECT_TRUE(fs::is_symlink(names.folder / "new-link.gb"));
    EXPECT_TRUE(fs::is_regular_file(names.folder / "new.gb"));
    EXPECT_EQ(fs::file_size(names.folder / "new.gb"), 0u);
    EXPECT_EQ(created.place, names.folder / "new.gb");
    // Only while nothing is there.
    EXPECT_THROW(rom::createEmptyFile(names.folder / "new.gb"), rom::FileError);
    EXPECT_THROW(rom::createEmptyFile(names.folder / "rom.gb"), rom::FileError);

    // Another file renamed over it since: left alone.
    testimages::writeFile(names.folder / "theirs.gb", {9});
    fs::rename(names.folder / "theirs.gb", names.folder / "new.gb");
    EXPECT_FALSE(rom::removeWrittenFile(created));
    EXPECT_EQ(testimages::readFile(names.folder / "new.gb"), Bytes{9});

    const rom::FileIdentity again = rom::createEmptyFile(names.folder / "again.gb");
    EXPECT_TRUE(rom::removeWrittenFile(again));
    EXPECT_FALSE(fs::exists(names.folder / "again.gb"));
    EXPECT_FALSE(rom::removeWrittenFile(again));
}

} // namespace
