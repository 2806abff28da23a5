// The table of cases every face is held to (tests/support/SceneCases), run
// through the core's scene of a trade: what the game's view shows of each
// case's image, from what the image builder wrote.
#include "core/OpenedGame.h"
#include "core/Shades.h"
#include "core/TradeScene.h"
#include "tests/support/GameImages.h"
#include "tests/support/ReleaseFacts.h"
#include "tests/support/SceneCases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using scenecases::ExpectedCell;
using scenecases::SceneCase;

// The parameter is an index into scenecases::sceneCases(), not a case itself, so the fixture and
// caseName look up the same entry. at() throws on an index past the table instead of reading
// beyond it.
class SceneCases : public testing::TestWithParam<std::size_t> {
protected:
    const SceneCase& scene() const { return scenecases::sceneCases().at(GetParam()); }
};

// gtest takes only letters, digits and underscores in the name of a parameterized test. Each run
// of other characters becomes one underscore, and none stays at the start or the end: "en red:
// (x)" gives "en_red_x". Two cases whose names differ only in punctuation would get the same name,
// which gtest does not accept.
std::string caseName(const testing::TestParamInfo<std::size_t>& info)
{
    std::string name;
    for (const char c : scenecases::sceneCases().at(info.param).name) {
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        else if (!name.empty() && name.back() != '_') name += '_';
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

void expectSpecies(const rom::SceneSpecies& shown, const scenecases::ExpectedSpecies& expected)
{
    EXPECT_EQ(shown.code, expected.code);
    EXPECT_EQ(shown.row, expected.row);
    EXPECT_EQ(shown.listName, expected.listName ? std::optional<std::string_view>(*expected.listName) : std::nullopt);
    EXPECT_EQ(rom::gameNameText(shown), expected.gameName);
    EXPECT_EQ(rom::picturePlaceholder(shown), expected.picturePlaceholder);
    // Both must have a picture or both lack one before either is dereferenced. The ASSERT leaves
    // only this function, so the calling test goes on with its other checks.
    ASSERT_EQ(shown.picture.has_value(), expected.picture.has_value());
    if (!expected.picture) return;
    EXPECT_EQ(shown.picture->widthTiles, 7);
    EXPECT_EQ(shown.picture->heightTiles, 7);
    EXPECT_EQ(shown.picture->shades, expected.boxed());
}

// The cell in the layout and in its picture: a font tile's ink black on
// white, a stand-in's hollow dark square, or white.
void expectCell(const rom::LaidOutText& laid, const ExpectedCell& expected)
{
    SCOPED_TRACE("box " + std::to_string(expected.box) + ", row " + std::to_string(expected.row) + ", column " +
                 std::to_string(expected.column));
    // Guards the index on the next line. A failure ends the check of this cell only, and the
    // caller's loop goes on to the next one.
    ASSERT_LT(std::size_t(expected.box), laid.boxes.size());
    const rom::TextCell& cell = laid.boxes[std::size_t(expected.box)].at(expected.row, expected.column);
    const int left = expected.column * 8;
    // The picture stacks the boxes from top to bottom, 8 pixels to a tile. With 6 rows to a box,
    // row 2 of box 1 starts at pixel (1 * 6 + 2) * 8 = 64.
    const int top = (expected.box * rom::kTextBoxRows + expected.row) * 8;
    const auto pixel = [&](int x, int y) { return laid.picture.shade(left + x, top + y); };
    switch (expected.shows) {
    case ExpectedCell::Shows::Nothing:
        EXPECT_EQ(cell.shows, rom::TextCell::Shows::Nothing);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(x, y), rom::kWhite) << x << "," << y;
        }
        break;
    case ExpectedCell::Shows::Tile:
        EXPECT_EQ(cell.shows, rom::TextCell::Shows::Tile);
        EXPECT_EQ(cell.code, expected.code);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // One font byte is one row of the tile, its highest bit leftmost: a byte of 0x81
                // inks x = 0 and x = 7.
                const bool ink = facts::fontByte(expected.code, y) & (0x80 >> x);
                EXPECT_EQ(pixel(x, y), ink ? rom::kBlack : rom::kWhite) << x << "," << y;
            }
        }
        break;
    case ExpectedCell::Shows::StandIn:
        EXPECT_EQ(cell.shows, rom::TextCell::Shows::StandIn);
        EXPECT_EQ(cell.code, expected.code);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The range checks keep the four lines from running on to the tile's edge: (1, 0)
                // has x == 1 but lies outside the square, so it must be white.
                const bool edge = (x == 1 || x == 6 || y == 1 || y == 6) && x >= 1 && x <= 6 && y >= 1 && y <= 6;
                EXPECT_EQ(pixel(x, y), edge ? rom::kDarkGrey : rom::kWhite) << x << "," << y;
            }
        }
        break;
    }
}

} // namespace

TEST_P(SceneCases, TheSceneShowsWhatTheImageHolds)
{
    const SceneCase& expected = scene();
    const rom::OpenedGame game(rom::RomImage(scenecases::caseImage(expected)));
    // Compares addresses: the opened game must have recognised the very release object the facts
    // name. It is an ASSERT because the release is dereferenced below.
    ASSERT_EQ(game.release(), &facts::release(expected.recipe.release));
    const rom::Offset record = expected.recipe.record;
    const rom::TradeView shown = rom::viewTrade(game.image(), *game.release(), record);
    // The scene takes two views: shown is what the image stores, now is the same trade with the
    // user's choices laid over it. A row the case leaves unset keeps its stored value.
    rom::TradeView now = shown;
    if (expected.user.givenRow) now.givenRow = expected.user.givenRow;
    if (expected.user.offeredRow) now.offeredRow = expected.user.offeredRow;
    // Unlike the rows, the dialog is assigned without a condition, so the case alone decides what
    // now holds; the stored value remains in shown.
    now.dialog = expected.user.chosenSet;
    const rom::TradeScene composed = rom::composeTradeScene(game, record, shown, now);

    {
        SCOPED_TRACE("given");
        expectSpecies(composed.given, expected.given);
    }
    {
        SCOPED_TRACE("offered");
        expectSpecies(composed.offered, expected.offered);
    }

    // The sizes must agree first, since the loop uses one index for both lists.
    ASSERT_EQ(composed.dialog.options.size(), expected.options.size());
    for (std::size_t at = 0; at < expected.options.size(); ++at) {
        const rom::DialogOption& option = composed.dialog.options[at];
        SCOPED_TRACE("option " + std::to_string(at));
        EXPECT_EQ(option.value, expected.options[at].value);
        EXPECT_EQ(option.name, expected.options[at].name);
        // An option has to fit on one line, even when its name gives the reason a set could not be
        // read.
        EXPECT_EQ(option.name.find('\n'), std::string::npos);
        EXPECT_EQ(option.writable, expected.options[at].writable);
    }
    EXPECT_EQ(composed.dialog.current, expected.current);

    {
        SCOPED_TRACE("received");
        const scenecases::ExpectedReceived& want = expected.received;
        EXPECT_EQ(rom::receivedText(composed), want.text);
        // Covers the case without a received species too: then both sides must be empty, and only
        // the text above is compared.
        ASSERT_EQ(composed.received.has_value(), want.species.has_value());
        if (want.species) {
            expectSpecies(composed.received->species, *want.species);
            EXPECT_EQ(composed.received->nickname, want.nickname);
            EXPECT_EQ(composed.received->evolved, want.evolves);
        }
    }

    for (std::size_t kind = 0; kind < expected.texts.size(); ++kind) {
        const rom::SceneText& text = composed.texts[kind];
        const scenecases::ExpectedText& want = expected.texts[kind];
        SCOPED_TRACE(std::string(text.caption));
        // The position in the list doubles as the kind, so the scene's texts must stay in the
        // order of the TradeTextKind values.
        EXPECT_EQ(text.kind, rom::TradeTextKind(kind));
        EXPECT_EQ(text.words.value(), want.words);
        EXPECT_EQ(rom::boxesPlaceholder(text), want.placeholder);
        // A case says with 0 boxes that the text cannot be laid out. The scene must then hold no
        // boxes at all, and the placeholder checked above stands in their place.
        ASSERT_EQ(text.boxes.has_value(), want.boxes > 0);
        if (!text.boxes) continue;
        EXPECT_EQ(text.boxes->boxes.size(), std::size_t(want.boxes));
        EXPECT_EQ(text.boxes->picture.heightTiles, rom::kTextBoxRows * want.boxes);
        for (const ExpectedCell& cell : want.cells) expectCell(*text.boxes, cell);
    }
}

// The range leaves out its end, so the indexes run from 0 to size - 1, and a case added to the
// table gets its own test without a change here.
INSTANTIATE_TEST_SUITE_P(EveryFace, SceneCases, testing::Range(std::size_t{0}, scenecases::sceneCases().size()),
                         caseName);
