#include "core/NameBox.h"
#include "tests/support/ReleaseFacts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* what;
    const char* release; // a label of the facts
    const char* shown;   // the stored name as the box showed it
    rom::NameBox edited; // the box as the keystroke or paste left it, split at the cursor
    std::optional<rom::NameBox> accepted;
    std::vector<std::string> refused;
};

} // namespace

// The window's validator and the page both show what this gives, so the
// cases are the ones a user meets in either.
TEST(NameBox, AKeystrokeOrPasteIsCutBeforeTheCursorOrRefusedWhole)
{
    using Box = rom::NameBox;
    const Case cases[] = {
        {"a tenth letter", "en red 1.0", "", {"ABCDEFGHIJ", ""}, Box{"ABCDEFGHIJ", ""}, {}},
        {"an eleventh letter", "en red 1.0", "", {"ABCDEFGHIJK", ""}, Box{"ABCDEFGHIJ", ""}, {}},
        {"typing at the start of a full box", "en red 1.0", "", {"X", "ABCDEFGHIJ"}, Box{"", "ABCDEFGHIJ"}, {}},
        {"typing in the middle of a full box", "en red 1.0", "", {"ABCX", "DEFGHIJ"}, Box{"ABC", "DEFGHIJ"}, {}},
        {"a paste cut to fit", "en red 1.0", "", {"ABCDEFGHIJKLMNOP", ""}, Box{"ABCDEFGHIJ", ""}, {}},
        {"a paste over a selection", "en red 1.0", "", {"ABXYZW", "FGHIJ"}, Box{"ABXYZ", "FGHIJ"}, {}},
        {"a paste longer than what stands before the cursor", "en red 1.0", "", {"XY", "ABCDEFGHIJ"},
         Box{"", "ABCDEFGHIJ"}, {}},
        // Eleven in the box with the cursor after the first: one goes from
        // before the cursor, the rest from the end.
        {"more over than before the cursor", "en red 1.0", "", {"X", "ABCDEFGHIJK"}, Box{"", "ABCDEFGHIJ"}, {}},
        {"eleven accented letters, counted as characters", "en red 1.0", "",
         {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", ""},
         Box{"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", ""}, {}},
        {"the game's signs", "en red 1.0", "", {"$5 NIDO\u2642!", ""}, Box{"$5 NIDO\u2642!", ""}, {}},
        {"an emoji", "en red 1.0", "", {"ABCDEFGHI\U0001F600", ""}, std::nullopt, {"\U0001F600"}},
        {"an emoji as the eleventh", "en red 1.0", "", {"ABCDEFGHIJ\U0001F600", ""}, std::nullopt, {"\U0001F600"}},
        {"kana in an English game", "en red 1.0", "", {"\u30a2", ""}, std::nullopt, {"\u30a2"}},
        {"\u00df in an English game", "en red 1.0", "", {"Stra\u00df", "e"}, std::nullopt, {"\u00df"}},
        {"each refused character once, in order", "en red 1.0", "", {"\u00f1a\u00df\u00f1", ""}, std::nullopt,
         {"\u00f1", "\u00df"}},
        {"\u00fc in a German game", "de red 1.0", "", {"J\u00fcrgen", ""}, Box{"J\u00fcrgen", ""}, {}},
        {"\u00f1 in a German game", "de red 1.0", "", {"Ni\u00f1", "o"}, std::nullopt, {"\u00f1"}},
        {"\u00f1 in a Spanish game", "es red 1.0", "", {"Ni\u00f1", "o"}, Box{"Ni\u00f1", "o"}, {}},
        {"a sixth kana", "jp red 1.0", "", {"\u30d4\u30ab\u30c1\u30e5\u30a6\u3060", ""},
         Box{"\u30d4\u30ab\u30c1\u30e5\u30a6", ""}, {}},
        {"a fifth kana in Blue", "jp blue 1.0", "", {"\u30d4\u30ab\u30c1\u30e5\u30a6", ""},
         Box{"\u30d4\u30ab\u30c1\u30e5", ""}, {}},
        {"a fifth kana in Yellow, which shows four", "jp yellow 1.0", "", {"\u30d4\u30ab\u30c1\u30e5", "\u30a6"},
         Box{"\u30d4\u30ab\u30c1", "\u30a6"}, {}},
        {"a half-width digit in a kana game", "jp red 1.0", "", {"\u30d4\u30ab1", ""}, Box{"\u30d4\u30ab1", ""}, {}},
        {"a Latin letter in a kana game", "jp green 1.0", "", {"\u30d4A", "\u30ab"}, std::nullopt, {"A"}},
        // A code with no character shows as "#", which French cannot write:
        // it may stay, but no second one may come.
        {"a stored # kept", "fr red 1.0", "#ARCEL", {"#ARCELS", ""}, Box{"#ARCELS", ""}, {}},
        {"a stored # deleted", "fr red 1.0", "#ARCEL", {"", "ARCEL"}, Box{"", "ARCEL"}, {}},
        {"a second # typed", "fr red 1.0", "#ARCEL", {"#ARCEL#", ""}, std::nullopt, {"#"}},
        {"an \u00f1 beside the stored #", "fr red 1.0", "#ARCEL", {"#ARCEL\u00f1", ""}, std::nullopt, {"\u00f1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rom::NameBoxEdit edit = rom::editNameBox(facts::release(c.release), c.shown, c.edited);
        EXPECT_EQ(edit.accepted, c.accepted);
        EXPECT_EQ(edit.refused, c.refused);
    }
}
