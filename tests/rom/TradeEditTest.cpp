// The edit of one trade, on images of the releases built from the facts: a
// part left as shown writes nothing; a part changed writes exactly its bytes.
#include "core/TradeEdit.h"
#include "files/FileError.h"
#include "tests/support/ReleaseFacts.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rom {
void PrintTo(const ByteWrite& write, std::ostream* out)
{
    *out << std::hex << "0x" << write.offset << "=0x" << int(write.value);
}
} // namespace rom

namespace {

constexpr std::uint8_t kEnd = rom::kTerminator;
using Codes = std::vector<std::uint8_t>;

struct Case {
    const char* what;
    const char* release;
    int slot;
    std::optional<int> given;   // none: the row as shown
    std::optional<int> offered;
    std::optional<std::string> typed; // none: the name as shown
    Codes species;                    // what +0 and +1 become, from the facts when empty
    Codes name;                       // the name field written from +3; empty: none
    std::optional<std::string> box;
    std::optional<rom::NameRefusal> refused = {};
    // What a name longer than the game shows gets: cut, as the window's box
    // does, or refused whole.
    rom::LongName longName = rom::LongName::Cut;
};

constexpr auto kUnwritable = rom::NameRefusal::UnwritableCharacter;
constexpr auto kTooLong = rom::NameRefusal::TooLong;
constexpr auto kRefuse = rom::LongName::Refuse;

const Case kCases[] = {
    {"untouched", "en red 1.0", 1, {}, {}, {}, {}, {}, {}},
    {"untouched Japanese", "jp blue 1.0", 7, {}, {}, {}, {}, {}, {}},
    {"your species only", "en red 1.0", 1, 151, {}, {}, {0x15}, {}, {}},
    {"both species, French", "fr yellow 1.0", 3, 1, 25, {}, {0x99, 0x54}, {}, {}},
    {"English NIDO\u2642", "en red 1.0", 0, {}, {}, "NIDO\u2642", {}, {0x8D, 0x88, 0x83, 0x8E, 0xEF, kEnd, kEnd, kEnd, kEnd, kEnd}, "NIDO\u2642"},
    {"English Ren\u00e9e, trimmed", "en blue 1.0", 0, {}, {}, " \tRen\u00e9e", {}, {0x91, 0xA4, 0xAD, 0xBA, 0xA4, kEnd, kEnd, kEnd, kEnd, kEnd}, "Ren\u00e9e"},
    {"English (X) and $5", "en yellow 1.0", 1, {}, {}, "(X)$5", {}, {0x9A, 0x97, 0x9B, 0xF0, 0xFB, kEnd, kEnd, kEnd, kEnd, kEnd}, "(X)$5"},
    {"English ten with \u00e9 last", "en red 1.0", 3, {}, {}, "ABCDEFGHI\u00e9", {}, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0xBA}, "ABCDEFGHI\u00e9"},
    {"English @ ends the name", "en red 1.0", 0, {}, {}, "AB@CD", {}, {0x80, 0x81, kEnd, 0x82, 0x83, kEnd, kEnd, kEnd, kEnd, kEnd}, "AB@CD"},
    {"English # and a trailing space", "en red 1.0", 0, {}, {}, "  #x ", {}, {0xF5, 0xB7, 0x7F, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}, "#x "},
    {"English all blank", "en red 1.0", 0, {}, {}, "   ", {}, {kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}, ""},
    {"English \u00f1 refused, species too", "en red 1.0", 0, 5, {}, "Ni\u00f1o", {}, {}, "Ni\u00f1o", kUnwritable},
    {"French Zo\u00e9", "fr red 1.0", 0, {}, {}, "Zo\u00e9", {}, {0x99, 0xAE, 0xBC, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}, "Zo\u00e9"},
    {"German J\u00fcrgen and a species", "de blue 1.0", 5, {}, 151, "J\u00fcrgen", {0x15}, {0x89, 0xC5, 0xB1, 0xA6, 0xA4, 0xAD, kEnd, kEnd, kEnd, kEnd}, "J\u00fcrgen"},
    {"German @ refused", "de red 1.0", 0, {}, {}, "AB@CD", {}, {}, "AB@CD", kUnwritable},
    {"Spanish Pe\u00f1a", "es red 1.0", 0, {}, {}, "Pe\u00f1a", {}, {0x8F, 0xA4, 0xD2, 0xA0, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}, "Pe\u00f1a"},
    {"Italian \u00bfS\u00ec!", "it blue 1.0", 0, {}, {}, "\u00bfS\u00ec!", {}, {0xE4, 0x92, 0xD0, 0xE7, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd}, "\u00bfS\u00ec!"},
    {"Japanese Blue, four bytes", "jp blue 1.0", 0, {}, {}, "ピカ", {}, {0x41, 0x85, kEnd, kEnd}, "ピカ"},
    {"Japanese Yellow writes four of five", "jp yellow 1.0", 0, {}, {}, "ピカチュウ", {}, {0x41, 0x85, 0x90, 0xAE, kEnd}, "ピカチュウ"},
    {"Japanese Latin letter refused", "jp red 1.0", 0, {}, {}, "ピA", {}, {}, "ピA", kUnwritable},
    // A name longer than the game shows, counted in characters after the
    // leading blanks: cut, or refused whole, naming no byte.
    {"English twelve cut to ten", "en red 1.0", 0, {}, {}, "ABCDEFGHIJKL", {}, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89}, "ABCDEFGHIJKL"},
    {"English eleven refused, species too", "en red 1.0", 0, 5, {}, "ABCDEFGHIJK", {}, {}, "ABCDEFGHIJK", kTooLong, kRefuse},
    {"English ten after blanks kept whole", "en blue 1.0", 2, {}, {}, " \t ABCDEFGHI\u00e9", {}, {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0xBA}, "ABCDEFGHI\u00e9", {}, kRefuse},
    {"English eleven with \u00f1: the character refused first", "en red 1.0", 0, {}, {}, "ABCDEFGHIJ\u00f1", {}, {}, "ABCDEFGHIJ\u00f1", kUnwritable, kRefuse},
    {"Japanese Red five kana kept whole", "jp red 1.0", 0, {}, {}, "ピカチュウ", {}, {0x41, 0x85, 0x90, 0xAE, 0x82}, "ピカチュウ", {}, kRefuse},
    {"Japanese Red six kana refused", "jp red 1.0", 0, {}, {}, "ピカチュウウ", {}, {}, "ピカチュウウ", kTooLong, kRefuse},
    {"Japanese Yellow five kana refused: the game shows four", "jp yellow 1.0", 0, {}, {}, "ピカチュウ", {}, {}, "ピカチュウ", kTooLong, kRefuse},
    {"Japanese Yellow four kana kept whole", "jp yellow 1.0", 0, {}, {}, "ピカチュ", {}, {0x41, 0x85, 0x90, 0xAE, kEnd}, "ピカチュ", {}, kRefuse},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class TradeEditCases : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(TradeEditCases, WritesExactlyWhatChanged)
{
    const Case& c = GetParam();
    const facts::ReleaseFacts& facts = facts::find(c.release);
    const rom::Release& release = facts::release(facts);
    const facts::Record& record = facts.records.at(static_cast<std::size_t>(c.slot));
    const rom::TradeView shown{facts::dexNumber(record.give), facts::dexNumber(record.get), record.name};
    const rom::TradeView now{c.given.value_or(*shown.givenRow), c.offered.value_or(*shown.offeredRow),
                             c.typed.value_or(shown.name)};

    const std::vector<std::uint8_t> before = facts::makeImage(facts);
    rom::RomImage image(before);
    const rom::TradeEdit edit(release, image, record.offset, shown, now, c.longName);

    std::vector<rom::ByteWrite> expected;
    const Codes species = c.refused ? Codes{} : c.species;
    if (c.given && !c.refused) expected.push_back({record.offset, species.at(0)});
    if (c.offered && !c.refused) expected.push_back({record.offset + 1, species.back()});
    for (std::size_t i = 0; i < c.name.size(); ++i) {
        expected.push_back({record.offset + rom::kNicknameByte + rom::Offset(i), c.name[i]});
    }
    EXPECT_EQ(edit.writes(), expected);
    EXPECT_EQ(edit.boxText(), c.box);
    EXPECT_EQ(edit.refusal(), c.refused);

    edit.apply(image);
    std::vector<std::uint8_t> after = before;
    for (const rom::ByteWrite& write : expected) after.at(std::size_t(write.offset)) = write.value;
    EXPECT_TRUE(std::equal(after.begin(), after.end(), image.bytes().begin(), image.bytes().end()));
}

INSTANTIATE_TEST_SUITE_P(Each, TradeEditCases, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

// A record the image does not hold: nothing to write is no error; anything
// to write is refused before a byte changes.
TEST(TradeEdit, ARecordOutsideTheImageIsRefusedWhole)
{
    const rom::Release& release = facts::release("en red 1.0");
    const rom::Offset record = 0x100;
    rom::RomImage image(std::vector<std::uint8_t>(record + 5, 0x11));
    const rom::TradeView shown{1, 2, "AB"};
    EXPECT_TRUE(rom::TradeEdit(release, image, record, shown, shown).writes().empty());
    EXPECT_THROW(rom::TradeEdit(release, image, record, shown, {3, 2, "AB"}), rom::OutsideImageError);

    rom::RomImage whole(std::vector<std::uint8_t>(record + 14, 0x11));
    const rom::TradeEdit edit(release, whole, record, shown, {3, 2, "C"});
    EXPECT_THROW(edit.apply(image), rom::OutsideImageError);
    EXPECT_EQ(image.bytes()[record], 0x11);
}

// The trade every face shows and every edit starts from: the rows of the
// facts' species and the name as the game shows it; a code no species has
// selects no row, and a name cut by the image's end shows what it holds.
TEST(TradeEdit, ATradeIsViewedAsTheFactsSay)
{
    for (const facts::ReleaseFacts& known : facts::releases()) {
        SCOPED_TRACE(facts::label(known));
        const rom::Release& release = facts::release(known);
        const rom::RomImage image(facts::makeImage(known));
        for (const facts::Record& record : known.records) {
            SCOPED_TRACE(record.slot);
            const rom::TradeView view = rom::viewTrade(image, release, record.offset);
            EXPECT_EQ(view.givenRow, facts::dexNumber(record.give));
            EXPECT_EQ(view.offeredRow, facts::dexNumber(record.get));
            EXPECT_EQ(view.name, record.name);
        }
    }
    const facts::ReleaseFacts& red = facts::find("en red 1.0");
    const facts::Record& record = red.records.at(1);
    std::vector<std::uint8_t> bytes = facts::makeImage(red);
    bytes.at(std::size_t(record.offset)) = 0x1F;
    const rom::TradeView unknown = rom::viewTrade(rom::RomImage(bytes), facts::release(red), record.offset);
    EXPECT_EQ(unknown.givenRow, std::nullopt);
    EXPECT_EQ(unknown.offeredRow, facts::dexNumber(record.get));

    bytes.resize(std::size_t(record.offset + 1));
    const rom::TradeView cut = rom::viewTrade(rom::RomImage(bytes), facts::release(red), record.offset);
    EXPECT_EQ(cut.givenRow, std::nullopt);
    EXPECT_EQ(cut.offeredRow, std::nullopt);
    EXPECT_EQ(cut.name, "");
}

// The dialog byte, the fourth part of a trade: shown as stored, a value the
// game has no words for too; a set chosen anew writes that one byte, and a
// dialog left alone writes nothing, whatever it holds.
TEST(TradeEdit, ADialogSetChosenWritesItsOneByte)
{
    for (const facts::ReleaseFacts& known : facts::releases()) {
        SCOPED_TRACE(facts::label(known));
        const rom::Release& release = facts::release(known);
        const rom::RomImage image(facts::makeImage(known));
        for (const facts::Record& record : known.records) {
            SCOPED_TRACE(record.slot);
            const rom::TradeView shown = rom::viewTrade(image, release, record.offset);
            ASSERT_EQ(shown.dialog, record.bytes.at(rom::kDialogByte));
            for (std::uint8_t set = 0; set < rom::kDialogSets; ++set) {
                rom::TradeView now = shown;
                now.dialog = set;
                const std::vector<rom::ByteWrite> expected =
                    set == shown.dialog ? std::vector<rom::ByteWrite>{}
                                        : std::vector<rom::ByteWrite>{{record.offset + rom::kDialogByte, set}};
                EXPECT_EQ(rom::TradeEdit(release, image, record.offset, shown, now).writes(), expected);
            }
        }
    }

    const facts::ReleaseFacts& red = facts::find("en red 1.0");
    const facts::Record& record = red.records.at(1);
    std::vector<std::uint8_t> bytes = facts::makeImage(red);
    bytes.at(std::size_t(record.offset + rom::kDialogByte)) = 7;
    rom::RomImage hacked(bytes);
    const rom::Release& release = facts::release(red);
    const rom::TradeView shown = rom::viewTrade(hacked, release, record.offset);
    EXPECT_EQ(shown.dialog, 7);
    // Another part changed, the dialog left as shown or not chosen at all.
    for (const std::optional<std::uint8_t> dialog : {shown.dialog, std::optional<std::uint8_t>{}}) {
        rom::TradeView now = shown;
        now.givenRow = 1;
        now.dialog = dialog;
        const rom::TradeEdit edit(release, hacked, record.offset, shown, now);
        EXPECT_EQ(edit.writes(), (std::vector<rom::ByteWrite>{{record.offset, 0x99}}));
        rom::RomImage saved = hacked;
        edit.apply(saved);
        EXPECT_EQ(saved.readByte(record.offset + rom::kDialogByte), 7);
    }
}

// Which dialog values a save may write: the three sets, by one rule; any
// other value stays as stored and is never written anew.
TEST(TradeEdit, OnlyASetOfTheTradersWordsIsWritten)
{
    for (int value = 0; value < 256; ++value) {
        EXPECT_EQ(rom::isWritableDialog(static_cast<std::uint8_t>(value)), value <= 2) << value;
    }
    const facts::ReleaseFacts& red = facts::find("en red 1.0");
    const facts::Record& record = red.records.at(0);
    const rom::RomImage image(facts::makeImage(red));
    const rom::Release& release = facts::release(red);
    const rom::TradeView shown = rom::viewTrade(image, release, record.offset);
    for (const std::uint8_t value : {3, 7, 255}) {
        rom::TradeView now = shown;
        now.dialog = value;
        EXPECT_THROW(rom::TradeEdit(release, image, record.offset, shown, now), std::invalid_argument) << int(value);
        // Also beside a name the release cannot write.
        now.name = "\u4e00";
        EXPECT_THROW(rom::TradeEdit(release, image, record.offset, shown, now), std::invalid_argument) << int(value);
    }
}
