// A ROM file opened for editing: what it holds and led to, the tool's
// refusal in the core's words, the bytes as read kept only once the image
// holds an edit, and saves that write over the file only as it was read, or
// as found once the user agreed.
#include "core/Texts.h"
#include "core/TradeEdit.h"
#include "files/FileError.h"
#include "files/FileLoad.h"
#include "files/OpenedRomFile.h"
#include "tests/support/ReleaseFacts.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace testimages;

namespace {

const facts::ReleaseFacts& red() { return facts::find("en red 1.0"); }

// Sets the file's times, so that a rewrite within one clock tick still
// shows as a change.
void setTimes(const std::filesystem::path& file, long nanoseconds)
{
    const timespec times[2] = {{1'000'000'000, nanoseconds}, {1'000'000'000, nanoseconds}};
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) throw std::runtime_error("test could not set times");
}

// The first trade given Pikachu and dialog set 2.
rom::TradeEdit pikachuEdit(const rom::OpenedRomFile& opened)
{
    const rom::Offset record = red().records.front().offset;
    const rom::TradeView shown = rom::viewTrade(opened.game().image(), *opened.game().release(), record);
    rom::TradeView now = shown;
    now.givenRow = 25;
    now.dialog = 2;
    return rom::TradeEdit(*opened.game().release(), opened.game().image(), record, shown, now);
}

std::vector<std::uint8_t> edited(std::vector<std::uint8_t> bytes)
{
    const rom::Offset record = red().records.front().offset;
    bytes.at(std::size_t(record)) = 0x54;
    bytes.at(std::size_t(record + 2)) = 2;
    return bytes;
}

// Red cut short in its first trade record.
std::vector<std::uint8_t> cutShort()
{
    std::vector<std::uint8_t> bytes = facts::makeImage(red());
    bytes.resize(std::size_t(red().records.front().offset) + 1);
    return bytes;
}

bool sameBytes(std::span<const std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

TEST(OpenedRomFile, HoldsTheGameAndWhatTheNameLedTo)
{
    TempFolder folder;
    const auto file = folder / "red.gb";
    const std::vector<std::uint8_t> bytes = facts::makeImage(red());
    writeFile(file, bytes);
    const rom::OpenedRomFile opened(file);
    EXPECT_EQ(opened.file(), file);
    EXPECT_EQ(opened.game().release(), &facts::release(red()));
    EXPECT_TRUE(sameBytes(opened.game().image().bytes(), bytes));
    EXPECT_EQ(opened.identity(), rom::loadFile(file).identity);
    // Unedited, the bytes as read are the image's own: held once.
    EXPECT_EQ(opened.bytesAsRead().data(), opened.game().image().bytes().data());
}

TEST(OpenedRomFile, ARefusedFileIsKeptWithItsRefusalOrRefusedInTheCoresWords)
{
    TempFolder folder;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        rom::OpenRefusal refusal;
    } cases[] = {
        {"none.gb", std::vector<std::uint8_t>(0x8000, 0), rom::OpenRefusal::NoRelease},
        {"short.gb", cutShort(), rom::OpenRefusal::EndsBeforeTradeRecords},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        writeFile(folder / each.name, each.bytes);
        const rom::OpenedRomFile kept(folder / each.name);
        EXPECT_EQ(kept.game().refusal(), each.refusal);
        try {
            (void)rom::openEditableRom(folder / each.name);
            ADD_FAILURE() << "opened";
        } catch (const rom::FileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      rom::fileErrorText("read", (folder / each.name).string(), rom::refusalReason(each.refusal)));
        }
    }
    EXPECT_THROW(rom::OpenedRomFile(folder / "missing.gb"), rom::FileError);
    EXPECT_NO_THROW((void)rom::openEditableRom((writeFile(folder / "red.gb", facts::makeImage(red())), folder / "red.gb")));
}

TEST(OpenedRomFile, AnEditKeepsTheBytesAsReadUntilTheSave)
{
    TempFolder folder;
    const auto file = folder / "red.gb";
    const std::vector<std::uint8_t> bytes = facts::makeImage(red());
    writeFile(file, bytes);
    rom::OpenedRomFile opened(file);
    opened.apply(pikachuEdit(opened));
    EXPECT_TRUE(sameBytes(opened.game().image().bytes(), edited(bytes)));
    EXPECT_TRUE(sameBytes(opened.bytesAsRead(), bytes));
    EXPECT_NE(opened.bytesAsRead().data(), opened.game().image().bytes().data());
    EXPECT_EQ(readFile(file), bytes); // nothing written yet

    opened.save();
    EXPECT_EQ(readFile(file), edited(bytes));
    EXPECT_EQ(opened.identity(), rom::loadFile(file).identity);
    EXPECT_EQ(opened.bytesAsRead().data(), opened.game().image().bytes().data());
}

TEST(OpenedRomFile, AFileAnotherProgramChangedIsWrittenOnlyOnceTheUserAgrees)
{
    TempFolder folder;
    const auto file = folder / "red.gb";
    const std::vector<std::uint8_t> bytes = facts::makeImage(red());
    writeFile(file, bytes);
    setTimes(file, 100);
    rom::OpenedRomFile opened(file);
    opened.apply(pikachuEdit(opened));

    std::vector<std::uint8_t> theirs = bytes;
    theirs.at(0x200) ^= 0xFF;
    writeFile(file, theirs);
    setTimes(file, 200);
    EXPECT_THROW(opened.save(), rom::FileError);
    EXPECT_EQ(readFile(file), theirs);
    // A refused save changes nothing: the bytes as read are still the copy.
    EXPECT_TRUE(sameBytes(opened.bytesAsRead(), bytes));

    rom::FileIdentity found;
    ASSERT_EQ(rom::compareWithOpened(file, opened.identity(), &found), rom::OnDisk::Changed);
    opened.agreeToOverwrite(found);
    EXPECT_FALSE(opened.expected().content());
    opened.save();
    EXPECT_EQ(readFile(file), edited(bytes));
    // From then on the file is as saved, expected with its bytes again.
    ASSERT_TRUE(opened.expected().content());
    EXPECT_TRUE(sameBytes(*opened.expected().content(), edited(bytes)));
}
