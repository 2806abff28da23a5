// The scene of a trade and the opened game it is composed from, where the
// table of scene cases (SceneCasesTest) does not reach: a record outside
// the image, a chosen value no save may write, an Asks text without a
// sentence, a refused image, the box a picture is placed in, and what an
// opened game reads once.
#include "core/OpenedGame.h"
#include "core/Shades.h"
#include "core/Texts.h"
#include "core/TradeScene.h"
#include "tests/support/GameImages.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using rom::ReadProblem;

const facts::GameImage& englishImage()
{
    // Built on first use and shared by the tests below. It is const, so a test that needs other
    // bytes copies them first.
    static const facts::GameImage image = facts::makeGameImage(facts::find("en red 1.0"));
    return image;
}

rom::Offset firstRecord() { return facts::find("en red 1.0").records.front().offset; }

} // namespace

TEST(TradeScene, ARecordOutsideTheImageShowsNoSpeciesAndNoWords)
{
    const rom::OpenedGame game{rom::RomImage(englishImage().bytes)};
    // The record starts on the last byte of the image, so +0 can be read while the offered
    // species, the dialog byte and the name cannot.
    const rom::Offset outside = game.image().size() - 1; // only its first byte inside
    const rom::TradeView shown = rom::viewTrade(game.image(), *game.release(), outside);
    // The third argument is the trade as stored, the fourth as now chosen. Passing the same view
    // twice means nothing has been edited.
    const rom::TradeScene scene = rom::composeTradeScene(game, outside, shown, shown);
    EXPECT_EQ(scene.given.code, game.image().readByte(outside)); // +0 lies inside
    EXPECT_FALSE(scene.offered.code);
    // A missing byte leaves the code, row and list name empty, while the name and picture carry
    // the reason, which is what the window's text is then made from.
    EXPECT_FALSE(scene.offered.row);
    EXPECT_FALSE(scene.offered.listName);
    EXPECT_EQ(scene.offered.gameName.problem(), ReadProblem::OutsideImage);
    EXPECT_EQ(scene.offered.picture.problem(), ReadProblem::OutsideImage);
    EXPECT_EQ(rom::gameNameText(scene.offered), rom::problemText(ReadProblem::OutsideImage));
    // No stored byte and no set chosen: no option is current, no words.
    EXPECT_EQ(scene.dialog.options.size(), 3U);
    EXPECT_FALSE(scene.dialog.current);
    for (const rom::SceneText& text : scene.texts) {
        EXPECT_EQ(text.words.problem(), ReadProblem::OutsideImage);
        EXPECT_EQ(rom::boxesPlaceholder(text), rom::problemText(ReadProblem::OutsideImage));
    }
    // A set chosen there shows its words, naming the species it lacks as unshown.
    rom::TradeView now = shown;
    // Only the chosen view changes; the stored dialog byte is still missing. The choice alone is
    // enough to find the set's texts.
    now.dialog = 1;
    const rom::TradeScene chosen = rom::composeTradeScene(game, outside, shown, now);
    EXPECT_EQ(chosen.dialog.current, 1U);
    ASSERT_TRUE(chosen.texts[0].words);
    EXPECT_NE(chosen.texts[0].words->find(rom::kUnshownStandIn), std::string::npos);
}

TEST(TradeScene, TheCurrentOptionIsTheSetChosenElseTheStoredByte)
{
    const rom::OpenedGame game{rom::RomImage(englishImage().bytes)};
    const rom::Offset record = firstRecord();
    rom::TradeView shown = rom::viewTrade(game.image(), *game.release(), record);
    struct Case {
        std::uint8_t stored;
        std::optional<std::uint8_t> chosen;
        std::size_t current;
        std::size_t options;
    };
    // Stored, chosen, expected current option, expected number of options. With 200 stored a
    // fourth option stands for that value: choosing 2 selects option 2, while choosing 200, or 7,
    // which is neither a set nor the stored value, falls back to option 3.
    const Case cases[] = {
        {0, std::nullopt, 0, 3}, {2, std::nullopt, 2, 3}, {1, 0, 0, 3},
        // A value no save may write counts as none chosen.
        {1, 9, 1, 3}, {200, std::nullopt, 3, 4}, {200, 2, 2, 4}, {200, 200, 3, 4}, {200, 7, 3, 4},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::to_string(each.stored) + " stored");
        // The image keeps its own dialog byte. The scene has to take the stored value from the
        // view, or these cases would all show the same one.
        shown.dialog = each.stored;
        rom::TradeView now = shown;
        now.dialog = each.chosen;
        const rom::TradeScene scene = rom::composeTradeScene(game, record, shown, now);
        EXPECT_EQ(scene.dialog.options.size(), each.options);
        EXPECT_EQ(scene.dialog.current, each.current);
        for (std::size_t at = 0; at < scene.dialog.options.size(); ++at) {
            // Options 0 to 2 are the sets a save may write. The fourth can only be kept as it is.
            EXPECT_EQ(scene.dialog.options[at].writable, at < 3);
        }
        if (each.options == 4) {
            EXPECT_EQ(scene.dialog.options[3].name, "Stored value 200 (0xC8), kept");
        }
    }
}

TEST(TradeScene, AnOptionWhoseWordsHaveNoSentenceIsNamedByItsSet)
{
    // Set 0's Asks: a text of nothing but its end.
    std::vector<std::uint8_t> bytes = englishImage().bytes;
    const rom::Offset table = englishImage().layout.tradeTextPointers;
    const auto at = [&](rom::Offset offset) { return bytes.at(std::size_t(offset)); };
    // The table holds two-byte addresses, low byte first, in the window 0x4000 to 0x7FFF. The
    // start of the table's bank plus the address less 0x4000 gives the image offset of set 0's own
    // list, whose first entry is its Asks text.
    const rom::Offset list = table / 0x4000 * 0x4000 + (at(table) | at(table + 1) << 8) - 0x4000;
    // The new text must lie in the same bank as the table, since the address written below carries
    // no bank number.
    const rom::Offset empty = table + 0x300;
    // 0x00 opens a string and 0x57 ends the text at once.
    bytes.at(std::size_t(empty)) = 0x00;
    bytes.at(std::size_t(empty + 1)) = 0x57;
    // The reverse of the step above: a text 0x1234 bytes into its bank has the address 0x5234,
    // stored as 0x34 and then 0x52.
    bytes.at(std::size_t(list)) = static_cast<std::uint8_t>(empty % 0x4000);
    bytes.at(std::size_t(list + 1)) = static_cast<std::uint8_t>(0x40 + empty % 0x4000 / 0x100);
    const rom::OpenedGame game{rom::RomImage(bytes)};
    const rom::TradeView shown = rom::viewTrade(game.image(), *game.release(), firstRecord());
    const rom::TradeScene scene = rom::composeTradeScene(game, firstRecord(), shown, shown);
    EXPECT_EQ(scene.dialog.options[0].name, "Set 0");
    ASSERT_TRUE(scene.texts[0].words);
    // Empty words are a successful read, not a problem, so the scene has a text with one empty box
    // and only the option's name needs a substitute.
    EXPECT_EQ(*scene.texts[0].words, "");
    ASSERT_TRUE(scene.texts[0].boxes);
    EXPECT_EQ(scene.texts[0].boxes->boxes.size(), 1U);
}

TEST(TradeScene, EveryTextHasItsCaption)
{
    const rom::OpenedGame game{rom::RomImage(englishImage().bytes)};
    const rom::TradeView shown = rom::viewTrade(game.image(), *game.release(), firstRecord());
    const rom::TradeScene scene = rom::composeTradeScene(game, firstRecord(), shown, shown);
    // In the order of the kinds' numbers. The index serves as the kind, as the position in the
    // scene and as the position here, so reordering one of them fails the test.
    const std::string captions[] = {"Asks", "Declined", "Wrong Pok\u00e9mon", "Thanks", "After the trade"};
    for (std::size_t kind = 0; kind < 5; ++kind) {
        EXPECT_EQ(scene.texts[kind].kind, rom::TradeTextKind(kind));
        EXPECT_EQ(scene.texts[kind].caption, captions[kind]);
    }
}

TEST(TradeScene, ARefusedImageHasNoScene)
{
    std::vector<std::uint8_t> bytes = englishImage().bytes;
    // The header survives the cut, so the refusal names the missing records and not an unknown
    // release.
    bytes.resize(std::size_t(firstRecord()) + 2); // cut short in its first record
    const rom::OpenedGame game{rom::RomImage(bytes)};
    EXPECT_FALSE(game.release());
    EXPECT_EQ(game.refusal(), rom::OpenRefusal::EndsBeforeTradeRecords);
    // Without a release there are no tables to hand out, and asking for them is the caller's
    // error: check release() or refusal() first. Composing a scene fails in the same way.
    EXPECT_THROW((void)game.tables(), std::logic_error);
    EXPECT_THROW((void)rom::composeTradeScene(game, firstRecord(), {}, {}), std::logic_error);
}

TEST(TradeScene, APictureIsPlacedInItsBoxAsTheGameDrawsIt)
{
    // pictures.md: 7 - h tile rows above, (8 - w) / 2 tile columns to the left.
    for (int width = 1; width <= 7; ++width) {
        for (int height = 1; height <= 7; ++height) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            // A tile is 8 by 8 pixels with one shade each, hence 64 entries per tile.
            rom::Picture picture{width, height, std::vector<std::uint8_t>(std::size_t(width * height * 64))};
            // The shades run 1, 2, 3 and repeat, so neighbours in a row differ and a picture
            // shifted by one pixel sideways does not match.
            for (std::size_t at = 0; at < picture.shades.size(); ++at) picture.shades[at] = std::uint8_t(1 + at % 3);
            const rom::Picture box = rom::pictureInBox(picture);
            ASSERT_EQ(box.widthTiles, 7);
            ASSERT_EQ(box.heightTiles, 7);
            ASSERT_EQ(box.shades.size(), 56U * 56U);
            // The picture stands on the bottom edge of the box. At 5 x 5 tiles there are 2 rows
            // above it, so top is 16.
            const int top = (7 - height) * 8;
            // The halving is done in whole tiles before the step to pixels: a width of 5 gives 3 /
            // 2 = 1 tile, so left is 8 and not 12. A width of 6 also gives 8 and leaves nothing
            // free on the right.
            const int left = (8 - width) / 2 * 8;
            for (int y = 0; y < 56; ++y) {
                for (int x = 0; x < 56; ++x) {
                    const bool inside = x >= left && x < left + width * 8 && y >= top && y < top + height * 8;
                    ASSERT_EQ(box.shade(x, y), inside ? picture.shade(x - left, y - top) : rom::kWhite) << x << "," << y;
                }
            }
        }
    }
}

TEST(OpenedGame, TheGamesNamesAreTheImagesReadOnce)
{
    const facts::GameImage& built = englishImage();
    rom::OpenedGame game{rom::RomImage(built.bytes)};
    // Compares addresses: the opened game must point at the shared release entry, not at an equal
    // copy.
    ASSERT_EQ(game.release(), &facts::release("en red 1.0"));
    EXPECT_FALSE(game.refusal());
    EXPECT_EQ(game.tables().monsterNames, built.layout.monsterNames);
    // All 256 codes are asked for, so those without a species must answer with the problem instead
    // of whatever bytes lie at their place.
    for (int code = 0; code < 256; ++code) {
        const auto& name = game.gameName(std::uint8_t(code));
        const auto known = built.names.find(code);
        if (known == built.names.end()) {
            EXPECT_EQ(name.problem(), ReadProblem::NoSuchSpecies) << code;
        } else {
            EXPECT_EQ(name.value(), known->second) << code;
        }
    }
    // The same value each time: read once.
    EXPECT_EQ(&game.gameName(0x15), &game.gameName(0x15));

    // An edit goes into the image, and nowhere else.
    const rom::Offset record = firstRecord();
    const rom::TradeView shown = rom::viewTrade(game.image(), *game.release(), record);
    rom::TradeView now = shown;
    // A row of the species list, not the game's own code. The edit turns row 25 into 0x54 before
    // writing.
    now.givenRow = 25;
    now.dialog = 2;
    game.apply(rom::TradeEdit(*game.release(), game.image(), record, shown, now));
    std::vector<std::uint8_t> expected = built.bytes;
    expected.at(std::size_t(record)) = 0x54; // Pikachu
    expected.at(std::size_t(record + 2)) = 2;
    // The whole image is compared, so the edit changes these two bytes alone; the nickname and the
    // header stay as they were.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), game.image().bytes().begin(), game.image().bytes().end()));
    // The names read earlier are still valid after an edit has been applied.
    EXPECT_EQ(game.gameName(0x15).value(), "MEW");
}

TEST(OpenedGame, AnImageNoReleaseNamesIsRefused)
{
    // Two banks of zeros: there is a header area to look at, but nothing in it matches a release.
    // Asking for a name is then an error of the caller, as asking for the tables is.
    const rom::OpenedGame game{rom::RomImage(std::vector<std::uint8_t>(0x8000, 0))};
    EXPECT_FALSE(game.release());
    EXPECT_EQ(game.refusal(), rom::OpenRefusal::NoRelease);
    EXPECT_THROW((void)game.gameName(1), std::logic_error);
}
