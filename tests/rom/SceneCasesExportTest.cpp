// The table of scene cases as the page's and the command line's tests read
// it: each case's image and its JSON, read back with a JSON library and
// compared with the table itself.
#include "tests/support/GameImages.h"
#include "tests/support/SceneCases.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace {

using Json = nlohmann::json;
using scenecases::ExpectedCell;

// An absent optional becomes an explicit null. Callers compare the result with `json.at(key)`,
// which throws on a missing key, so a field left out of the JSON fails the test just as a wrong
// value does.
template <class T>
Json orNull(const std::optional<T>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// Serves both the given and the offered species. The picture is checked last because a species
// without one returns early: a comparison added below that return would be skipped for it.
void expectSpecies(const Json& json, const scenecases::ExpectedSpecies& expected)
{
    EXPECT_EQ(json.at("code"), expected.code);
    EXPECT_EQ(json.at("row"), orNull(expected.row));
    EXPECT_EQ(json.at("list_name"), orNull(expected.listName));
    EXPECT_EQ(json.at("game_name"), expected.gameName);
    EXPECT_EQ(json.at("picture_placeholder"), expected.picturePlaceholder);
    if (!expected.picture) {
        EXPECT_TRUE(json.at("picture").is_null());
        return;
    }
    // One digit for each entry of `boxed()`, in its order: shades 0, 3, 1 give "031". A shade
    // stays one digit only up to 9.
    std::string shades;
    for (const std::uint8_t shade : expected.boxed()) shades += char('0' + shade);
    EXPECT_EQ(json.at("picture"), shades);
}

} // namespace

TEST(SceneCasesExport, EveryCaseIsWrittenWithItsImageAndWhatEveryFaceMustShow)
{
    testimages::TempFolder folder;
    scenecases::writeSceneCases(folder / "cases");
    std::ifstream in(folder / "cases" / "cases.json");
    // Parsing throws if the file could not be opened or is not valid JSON, which ends the test
    // here.
    const Json written = Json::parse(in);
    const auto& cases = scenecases::sceneCases();
    // The loop runs over the table, so without this check surplus cases in the JSON would go
    // unnoticed.
    ASSERT_EQ(written.at("cases").size(), cases.size());
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const scenecases::SceneCase& expected = cases[index];
        const Json& json = written.at("cases").at(index);
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(json.at("name"), expected.name);
        // The name comes from the position in the table, so the first case is "case-0.gb". It is
        // asserted because the next check opens the file by it.
        ASSERT_EQ(json.at("file"), "case-" + std::to_string(index) + ".gb");
        EXPECT_EQ(testimages::readFile(folder / "cases" / json.at("file").get<std::string>()),
                  scenecases::caseImage(expected));
        EXPECT_EQ(json.at("release"), expected.recipe.release);
        EXPECT_EQ(json.at("location"), expected.recipe.location);
        EXPECT_EQ(json.at("slot"), expected.recipe.slot);
        EXPECT_EQ(json.at("offset"), expected.recipe.record);
        EXPECT_EQ(json.at("user").at("given_row"), orNull(expected.user.givenRow));
        EXPECT_EQ(json.at("user").at("offered_row"), orNull(expected.user.offeredRow));
        EXPECT_EQ(json.at("user").at("chosen_set"), orNull(expected.user.chosenSet));
        expectSpecies(json.at("given"), expected.given);
        expectSpecies(json.at("offered"), expected.offered);
        EXPECT_EQ(json.at("dialog").at("current"), expected.current);
        const Json& options = json.at("dialog").at("options");
        // Both lists are indexed by the same `at`, unchecked on the table's side, so unequal
        // lengths must stop the test before the loop.
        ASSERT_EQ(options.size(), expected.options.size());
        for (std::size_t at = 0; at < options.size(); ++at) {
            EXPECT_EQ(options[at].at("value"), expected.options[at].value);
            EXPECT_EQ(options[at].at("name"), expected.options[at].name);
            EXPECT_EQ(options[at].at("writable"), expected.options[at].writable);
        }
        const Json& texts = json.at("texts");
        // Texts are paired with the table by position alone, so their order in the JSON matters.
        ASSERT_EQ(texts.size(), 5U);
        for (std::size_t kind = 0; kind < 5; ++kind) {
            const scenecases::ExpectedText& text = expected.texts[kind];
            EXPECT_EQ(texts[kind].at("words"), orNull(text.words));
            EXPECT_EQ(texts[kind].at("boxes"), text.boxes);
            EXPECT_EQ(texts[kind].at("placeholder"), text.placeholder);
            const Json& cells = texts[kind].at("cells");
            ASSERT_EQ(cells.size(), text.cells.size());
            for (std::size_t at = 0; at < cells.size(); ++at) {
                const ExpectedCell& cell = text.cells[at];
                EXPECT_EQ(cells[at].at("box"), cell.box);
                EXPECT_EQ(cells[at].at("row"), cell.row);
                EXPECT_EQ(cells[at].at("column"), cell.column);
                // Whatever is neither Tile nor StandIn is expected as "nothing", so a new kind of
                // cell needs its own branch here.
                const char* shows = cell.shows == ExpectedCell::Shows::Tile      ? "tile"
                                    : cell.shows == ExpectedCell::Shows::StandIn ? "stand-in"
                                                                                 : "nothing";
                EXPECT_EQ(cells[at].at("shows"), shows);
                // For other cells, "code" and "tile" are not looked at, present or not.
                if (cell.shows != ExpectedCell::Shows::Tile) continue;
                EXPECT_EQ(cells[at].at("code"), cell.code);
                // Rows 0 to 7 are compared with the font byte for the code; fewer than eight
                // entries make `at(row)` throw.
                for (int row = 0; row < 8; ++row) EXPECT_EQ(cells[at].at("tile").at(row), facts::fontByte(cell.code, row));
            }
        }
    }
}
