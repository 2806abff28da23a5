// Which file a save writes: the file that was opened, reached through its
// links, which stay links; never a file that took its name since.
#include "core/RomImage.h"
#include "files/FileError.h"
#include "files/FileIdentity.h"
#include "files/FileLoad.h"
#include "files/RomImageFile.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <fcntl.h>
#include <stdio.h>

#include <sys/stat.h>
#include <sys/time.h>

using namespace testimages;
using rom::RomImage;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

const std::string kTakenName = "Another file has taken its name since it was opened, so nothing was written";
constexpr rom::Offset kEdited = 0x200;

// Every name below `folder` with what it is: the bytes of a file, or "-> "
// and the target of a link, or "folder". What a failed save must leave alone.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto name = entry.path().lexically_relative(folder).string();
        const auto status = entry.symlink_status();
        if (fs::is_symlink(status)) {
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_directory(status)) {
            entries[name] = "folder";
        } else {
            const Bytes bytes = readFile(entry.path());
            entries[name] = std::string(bytes.begin(), bytes.end());
        }
    }
    return entries;
}

// A ROM written to `file`, loaded, and edited at kEdited.
struct OpenedRom {
    Bytes before;
    RomImage image;
    rom::FileIdentity identity;

    explicit OpenedRom(const fs::path& file, char letter = 'R')
        : before(makeBytes(letter, 64 * 1024))
    {
        writeFile(file, before);
        identity = rom::loadImage(image, file);
        image.writeByte(kEdited, static_cast<std::uint8_t>(before[kEdited] ^ 0xFF));
    }
    Bytes after() const { return {image.bytes().begin(), image.bytes().end()}; }
    // The save expects the file as it was read.
    rom::ExpectedFile asRead() const { return rom::ExpectedFile::asRead(identity, before); }
};

// Sets a modification time that no write of this test can produce by chance.
void setModifiedTime(const fs::path& file, time_t seconds)
{
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(file.c_str(), times);
}

struct Swap {
    const char* name;
    bool openedThroughALink; // "rom.gb" -> "roms/red.gb"
    // Called after the open of folder/"rom.gb": hands the name to something else.
    void (*swap)(const TempFolder& folder);
    std::string reason;
};

void nameLinksToTheVictim(const TempFolder& folder)
{
    fs::remove(folder / "rom.gb");
    fs::create_symlink("victim.txt", folder / "rom.gb");
}

const Swap kSwaps[] = {
    {"link_to_another_file", false,
     nameLinksToTheVictim,
     kTakenName},
    {"another_file_renamed_over_it", false,
     [](const TempFolder& folder) {
         writeFile(folder / "other.gb", makeBytes('B', 64 * 1024));
         fs::rename(folder / "other.gb", folder / "rom.gb");
     },
     kTakenName},
    {"the_link_now_leads_to_another_file", true,
     nameLinksToTheVictim,
     kTakenName},
    {"a_folder", false,
     [](const TempFolder& folder) {
         fs::remove(folder / "rom.gb");
         fs::create_directory(folder / "rom.gb");
     },
     "It is a folder, not a ROM file"},
};

// a.gb -> links/b.gb -> ../roms/c.gb, both relative.
void makeTwoLinkChain(const TempFolder& folder)
{
    fs::create_directory(folder / "links");
    fs::create_directory(folder / "roms");
    fs::create_symlink("links/b.gb", folder / "a.gb");
    fs::create_symlink("../roms/c.gb", folder / "links" / "b.gb");
}

void PrintTo(const Swap& swap, std::ostream* out) { *out << swap.name; }

class SwappedName : public testing::TestWithParam<Swap> {};

} // namespace

TEST_P(SwappedName, IsNotWrittenAndNothingIsLeftBehind)
{
    TempFolder folder;
    writeFile(folder / "victim.txt", {'k', 'e', 'e', 'p'});
    if (GetParam().openedThroughALink) {
        fs::create_directory(folder / "roms");
        fs::create_symlink("roms/red.gb", folder / "rom.gb");
    }
    OpenedRom rom(folder / "rom.gb");
    GetParam().swap(folder);
    const auto before = snapshot(folder.path());

    try {
        rom::saveImage(rom.image, folder / "rom.gb", rom.asRead());
        ADD_FAILURE() << "the save went ahead";
    } catch (const rom::FileError& error) {
        EXPECT_EQ(error.file(), folder / "rom.gb");
        EXPECT_EQ(error.reason(), GetParam().reason);
    }
    EXPECT_EQ(snapshot(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(, SwappedName, testing::ValuesIn(kSwaps),
                         [](const testing::TestParamInfo<Swap>& info) { return std::string(info.param.name); });

TEST(SaveTarget, TellsWhatTheNameLeadsToNow)
{
    TempFolder folder;
    const auto file = folder / "rom.gb";
    OpenedRom rom(file);
    setModifiedTime(file, 1'000'000'000);
    const rom::FileIdentity opened = rom::loadFile(file).identity;
    EXPECT_EQ(rom::compareWithOpened(file, opened), rom::OnDisk::Unchanged);

    {
        SCOPED_TRACE("a byte written by another program");
        auto changed = rom.before;
        changed[0x300] ^= 1;
        writeFile(file, changed); // same file, truncated and written again
        EXPECT_EQ(rom::compareWithOpened(file, opened), rom::OnDisk::Changed);
    }
    {
        SCOPED_TRACE("only the modification time");
        writeFile(file, rom.before);
        setModifiedTime(file, 1'000'000'001);
        EXPECT_EQ(rom::compareWithOpened(file, opened), rom::OnDisk::Changed);
    }
    {
        SCOPED_TRACE("another file under the name");
        writeFile(folder / "other.gb", rom.before);
        setModifiedTime(folder / "other.gb", 1'000'000'000);
        fs::rename(folder / "other.gb", file);
        EXPECT_EQ(rom::compareWithOpened(file, opened), rom::OnDisk::Replaced);
    }
    {
        SCOPED_TRACE("nothing under the name");
        fs::remove(file);
        EXPECT_EQ(rom::compareWithOpened(file, opened), rom::OnDisk::Missing);
    }
}

// Each case leaves the name leading nowhere after the open; the save creates
// the file, keeping every link on the way a link.
TEST(SaveTarget, AFileDeletedSinceTheOpenIsCreatedBehindItsLinks)
{
    {
        SCOPED_TRACE("a plain file");
        TempFolder folder;
        OpenedRom rom(folder / "rom.gb");
        fs::remove(folder / "rom.gb");
        rom::saveImage(rom.image, folder / "rom.gb", rom.asRead());
        EXPECT_EQ(readFile(folder / "rom.gb"), rom.after());
    }
    {
        SCOPED_TRACE("the file behind a chain of two relative links");
        TempFolder folder;
        makeTwoLinkChain(folder);
        OpenedRom rom(folder / "a.gb");
        fs::remove(folder / "roms" / "c.gb");

        rom::saveImage(rom.image, folder / "a.gb", rom.asRead());
        EXPECT_EQ(fs::read_symlink(folder / "a.gb"), "links/b.gb");
        EXPECT_EQ(fs::read_symlink(folder / "links" / "b.gb"), "../roms/c.gb");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "roms" / "c.gb")));
        EXPECT_EQ(readFile(folder / "roms" / "c.gb"), rom.after());
    }
}

TEST(SaveTarget, AChainOfLinksKeepsItsLinksAndItsFileIsReplaced)
{
    TempFolder folder;
    makeTwoLinkChain(folder);
    OpenedRom rom(folder / "a.gb");

    const auto identity = rom::saveImage(rom.image, folder / "a.gb", rom.asRead());
    EXPECT_EQ(fs::read_symlink(folder / "a.gb"), "links/b.gb");
    EXPECT_EQ(fs::read_symlink(folder / "links" / "b.gb"), "../roms/c.gb");
    EXPECT_EQ(readFile(folder / "roms" / "c.gb"), rom.after());
    // What the save tells is what the next open would tell.
    EXPECT_EQ(identity, rom::loadFile(folder / "a.gb").identity);
    EXPECT_EQ(rom::compareWithOpened(folder / "a.gb", identity), rom::OnDisk::Unchanged);
}

TEST(SaveTarget, ALoopOfLinksIsRefused)
{
    TempFolder folder;
    fs::create_symlink("b.gb", folder / "a.gb");
    fs::create_symlink("a.gb", folder / "b.gb");
    const auto before = snapshot(folder.path());
    EXPECT_THROW(rom::saveImage(makeImage('R', 4096), folder / "a.gb"), rom::FileError);
    EXPECT_EQ(snapshot(folder.path()), before);
}

// The temporary file's name (".NAME.kelvane-XXXXXX") must fit the limit of
// 255 bytes whatever the name, also when the cut falls inside a character.
TEST(SaveTarget, NamesOfTheLongestLengthSave)
{
    std::string twoByteCharacters;
    while (twoByteCharacters.size() < 252) twoByteCharacters += "\u00e9";
    for (const std::string& name : {std::string(252, 'r') + ".gb", twoByteCharacters + ".gb"}) {
        SCOPED_TRACE(name.size());
        ASSERT_EQ(name.size(), 255u);
        TempFolder folder;
        OpenedRom rom(folder / name);
        rom::saveImage(rom.image, folder / name, rom.asRead());
        EXPECT_EQ(readFile(folder / name), rom.after());
        EXPECT_EQ(snapshot(folder.path()).size(), 1u);
    }
}

// "kelvane link/rom.gb" with link -> a; link re-pointed to b; a save. The
// name now leads into b: nothing is written there, whether b holds a file of
// that name or not, and a/rom.gb stays as it was.
TEST(SaveTarget, AFolderLinkRePointedSinceTheOpenIsNotWritten)
{
    for (const bool otherHasTheName : {false, true}) {
        SCOPED_TRACE(otherHasTheName ? "b holds a rom.gb" : "b holds no rom.gb");
        TempFolder folder;
        fs::create_directory(folder / "a");
        fs::create_directory(folder / "b");
        if (otherHasTheName) writeFile(folder / "b" / "rom.gb", makeBytes('B', 64 * 1024));
        fs::create_symlink("a", folder / "link");
        OpenedRom rom(folder / "link" / "rom.gb");
        fs::remove(folder / "link");
        fs::create_symlink("b", folder / "link");
        EXPECT_EQ(rom::compareWithOpened(folder / "link" / "rom.gb", rom.identity), rom::OnDisk::OtherFolder);
        const auto before = snapshot(folder.path());

        try {
            rom::saveImage(rom.image, folder / "link" / "rom.gb", rom.asRead());
            ADD_FAILURE() << "the save went ahead";
        } catch (const rom::FileError& error) {
            EXPECT_EQ(error.reason(), "Its name now leads to another folder than when it was opened, so nothing was written");
        }
        EXPECT_EQ(snapshot(folder.path()), before);
        EXPECT_EQ(readFile(folder / "a" / "rom.gb"), rom.before);
    }
}

TEST(SaveTarget, TellsALinkSwappedInFromAFileRenamedOverIt)
{
    TempFolder folder;
    const auto file = folder / "rom.gb";
    OpenedRom rom(file);
    writeFile(folder / "other.gb", rom.before);
    fs::rename(folder / "other.gb", file);
    rom::FileIdentity now;
    EXPECT_EQ(rom::compareWithOpened(file, rom.identity, &now), rom::OnDisk::Replaced);
    EXPECT_FALSE(now.sameFileAs(rom.identity));
    // The new file, saved over as that file: its name and its links stay.
    const auto saved = rom::saveImage(rom.image, file, rom::ExpectedFile::asFound(now));
    EXPECT_EQ(readFile(file), rom.after());
    EXPECT_EQ(rom::compareWithOpened(file, saved), rom::OnDisk::Unchanged);

    writeFile(folder / "victim.txt", {'k', 'e', 'e', 'p'});
    fs::remove(file);
    fs::create_symlink("victim.txt", file);
    EXPECT_EQ(rom::compareWithOpened(file, saved), rom::OnDisk::Taken);
}

// Dropping the nanoseconds from the comparison would take this rewrite, the
// same size, for no change at all.
TEST(SaveTarget, AModificationTimeDifferingOnlyInNanosecondsIsAChange)
{
    TempFolder folder;
    const auto file = folder / "rom.gb";
    writeFile(file, makeBytes('R', 4096));
    const timespec opened[2] = {{1'000'000'000, 100}, {1'000'000'000, 100}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), opened, 0), 0);
    const rom::FileIdentity identity = rom::loadFile(file).identity;
    ASSERT_EQ(identity.modifiedNanoseconds, 100);

    auto rewritten = makeBytes('R', 4096);
    rewritten[0x300] ^= 1;
    writeFile(file, rewritten);
    const timespec later[2] = {{1'000'000'000, 200}, {1'000'000'000, 200}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
    EXPECT_EQ(rom::compareWithOpened(file, identity), rom::OnDisk::Changed);
}

// The system follows 40 links and no more; so does the save ("<" for "<="
// would refuse this chain).
TEST(SaveTarget, AChainOfFortyLinksSavesThrough)
{
    TempFolder folder;
    constexpr int kLinks = 40;
    for (int link = 0; link < kLinks; ++link) {
        const std::string target = link + 1 < kLinks ? "l" + std::to_string(link + 1) : "rom.gb";
        fs::create_symlink(target, folder / ("l" + std::to_string(link)));
    }
    OpenedRom rom(folder / "l0");
    rom::saveImage(rom.image, folder / "l0", rom.asRead());
    EXPECT_EQ(readFile(folder / "rom.gb"), rom.after());
    for (int link = 0; link < kLinks; ++link) EXPECT_TRUE(fs::is_symlink(folder / ("l" + std::to_string(link))));
}

// Another program swaps the opened file's name with a second file's again
// and again (renameat2 RENAME_EXCHANGE), for a bounded time, while the file
// is saved over and over. A save replaces the opened file or nothing: the
// second file's content is never lost, and never left under a temporary
// name. A swap changes the file's change time, so a refused save opens the
// ROM again, as a user would, before the next.
TEST(SaveTarget, ASwapRacingTheSaveNeverReplacesAnotherFile)
{
    TempFolder folder;
    const auto file = folder / "rom.gb";
    const auto other = folder / "other.gb";
    OpenedRom rom(file);
    const Bytes kept = makeBytes('K', 64 * 1024);
    writeFile(other, kept);

    std::atomic<bool> stop = false;
    std::atomic<int> swaps = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::thread swapper([&] {
        // At uneven moments, so that the swaps fall everywhere in the save;
        // now and then a rest, in which a save can go through.
        std::mt19937 random(20261215);
        std::uniform_int_distribution<int> pause(0, 200);
        for (int swap = 1; !stop && std::chrono::steady_clock::now() < deadline; ++swap) {
            if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
            const bool rest = swap % 64 == 0;
            std::this_thread::sleep_for(rest ? std::chrono::microseconds(20'000) : std::chrono::microseconds(pause(random)));
        }
    });
    int saved = 0;
    int refused = 0;
    rom::FileIdentity opened = rom.identity;
    Bytes read = rom.before;
    std::set<std::string> reported; // temporary names a refusal said it left a file under
    for (int save = 0; std::chrono::steady_clock::now() < deadline; ++save) {
        rom.image.writeByte(kEdited, static_cast<std::uint8_t>(save));
        try {
            opened = rom::saveImage(rom.image, file, rom::ExpectedFile::asRead(opened, read));
            read = rom.after();
            ++saved;
        } catch (const rom::FileError& error) {
            ++refused;
            const std::string& reason = error.reason();
            EXPECT_TRUE(reason.starts_with("Another file") || reason.starts_with("It was changed by another program") ||
                        reason.starts_with("Another program moved files"))
                << reason;
            if (const auto at = reason.find(" is named "); at != std::string::npos) reported.insert(reason.substr(at + 10));
            try {
                RomImage again;
                const auto identity = rom::loadImage(again, file);
                const Bytes bytes(again.bytes().begin(), again.bytes().end());
                if (bytes != kept) {
                    opened = identity;
                    read = bytes;
                }
            } catch (const rom::FileError&) {
                // Swapped while it was read: the next round opens it again.
            }
        }
    }
    stop = true;
    swapper.join();
    std::printf("%d swaps; %d saves went ahead, %d were refused\n", swaps.load(), saved, refused);

    // The second file's content once, and otherwise a ROM (as opened or as
    // saved): two names, and a ROM under a temporary name a refusal named.
    const auto entries = snapshot(folder.path());
    const std::string keptText(kept.begin(), kept.end());
    const int keptCount = static_cast<int>(std::ranges::count_if(entries, [&](const auto& e) { return e.second == keptText; }));
    EXPECT_EQ(keptCount, 1) << "the second file was replaced";
    for (const auto& [name, content] : entries) {
        if (name != "rom.gb" && name != "other.gb") {
            EXPECT_TRUE(reported.contains(name)) << name << " left behind";
        }
        if (content == keptText) {
            EXPECT_TRUE(name == "rom.gb" || name == "other.gb") << "the second file left under " << name;
            continue;
        }
        Bytes bytes(content.begin(), content.end());
        bytes[kEdited] = rom.before[kEdited];
        EXPECT_EQ(bytes, rom.before) << name << " is no version of the ROM";
    }
    EXPECT_GT(saved, 0);
}
