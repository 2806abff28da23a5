// The trades as the window shows them, and what differs between two images.
#include "core/SpeciesTable.h"
#include "core/TradeListing.h"
#include "tests/support/ReleaseFacts.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;

const rom::Release& releaseOf(const rom::RomImage& image)
{
    const rom::Release* release = rom::identifyRelease(image);
    if (!release) throw std::runtime_error("a synthetic image names no release");
    return *release;
}

TEST(TradeListing, offsetTextIsTheStatusBars)
{
    EXPECT_EQ(rom::offsetText(0x71B89), "$71B89");
    EXPECT_EQ(rom::offsetText(0x71C2B), "$71C2B");
    EXPECT_EQ(rom::offsetText(0), "$0");
}

// Every location of every release in list order, with its record's offset,
// species and name as the facts have them.
TEST(TradeListing, everyReleaseShowsItsRecords)
{
    for (const auto& facts : facts::releases()) {
        if (facts.records.empty()) continue;
        SCOPED_TRACE(facts::label(facts));
        const rom::RomImage image(facts::makeImage(facts));
        const auto trades = rom::showTrades(image, releaseOf(image));
        const auto locations = rom::tradeLocations(facts::game(facts));
        ASSERT_EQ(trades.size(), locations.size());
        for (std::size_t row = 0; row < trades.size(); ++row) {
            const auto& record = facts.records.at(static_cast<std::size_t>(locations[row].slot));
            EXPECT_EQ(trades[row].location.name, locations[row].name);
            EXPECT_EQ(trades[row].offset, record.offset);
            EXPECT_EQ(trades[row].species.given, rom::speciesIndexToCode(facts::dexNumber(record.give)));
            EXPECT_EQ(trades[row].species.offered, rom::speciesIndexToCode(facts::dexNumber(record.get)));
            EXPECT_EQ(trades[row].nickname, record.name);
        }
    }
}

// A stored name that decodes to more characters than the game shows (a code
// such as "HIRO" last) is cut as the name box cuts it.
TEST(TradeListing, aNameIsCutToWhatTheGameShows)
{
    const auto& facts = facts::releases().front();
    Bytes bytes = facts::makeImage(facts);
    const rom::Offset route2 = facts.records.at(1).offset;
    for (rom::Offset i = 0; i < 9; ++i) bytes[route2 + rom::kNicknameByte + i] = 0x80; // "A"
    bytes[route2 + rom::kNicknameByte + 9] = 0x52; // "HIRO"
    const rom::RomImage image(bytes);
    EXPECT_EQ(rom::showTrades(image, releaseOf(image)).front().nickname, "AAAAAAAAAH");
}

TEST(TradeListing, comparesTheBytesATradeSaveWrites)
{
    // English Red: Route 2 is slot 1 at 0x71B89, Route 11 slot 0 at 0x71B7B;
    // slot 2 is in no list. A record: species +0 +1, dialog +2, name +3 ... +12, +13.
    const auto& facts = facts::releases().front();
    ASSERT_EQ(facts::label(facts), "en red 1.0");
    const Bytes original = facts::makeImage(facts);
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        std::vector<std::string_view> trades;
        bool otherBytes;
    };
    const auto flip = [](std::vector<rom::Offset> offsets) {
        return [offsets](Bytes& bytes) {
            for (const rom::Offset at : offsets) bytes[static_cast<std::size_t>(at)] ^= 0x01;
        };
    };
    const Case cases[] = {
        {"nothing", [](Bytes&) {}, {}, false},
        {"given species", flip({0x71B89}), {"Route 2"}, false},
        {"offered species", flip({0x71B8A}), {"Route 2"}, false},
        {"last name byte written", flip({0x71B89 + 12}), {"Route 2"}, false},
        {"two trades, in list order", flip({0x71B7B, 0x71B89 + 3}), {"Route 2", "Route 11"}, false},
        {"dialog byte", flip({0x71B89 + 2}), {"Route 2"}, false},
        {"byte after the name", flip({0x71B89 + 13}), {}, true},
        {"the unlisted slot", flip({0x71B97}), {}, true},
        {"the header", flip({0x14E}), {}, true},
        {"species and the last byte", flip({0x71B89, 0xFFFFF}), {"Route 2"}, true},
        {"a longer image", [](Bytes& bytes) { bytes.push_back(0); }, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes modified = original;
        c.change(modified);
        const rom::RomImage a(original);
        const auto differences = rom::compareTrades(a, rom::RomImage(modified), releaseOf(a));
        std::vector<std::string_view> names;
        for (const auto& location : differences.trades) names.push_back(location.name);
        EXPECT_EQ(names, c.trades);
        EXPECT_EQ(differences.otherBytes, c.otherBytes);
    }
}

} // namespace
