// The edits' JSON reader: what it reads, and the place and reason of what it
// refuses.
#include "cli/JsonReader.h"

#include <gtest/gtest.h>

namespace {

// `depth` objects, each the value of the key "a" of the one around it
// ({"a": {"a": ... }}), the innermost holding `inside` or nothing.
std::string nestedObjects(int depth, const std::string& inside = "")
{
    std::string text;
    // Each level but the innermost opens with its key. The innermost does so only when `inside`
    // gives that key a value, so depth 2 makes {"a": {}}, and with `inside` "[]" it makes {"a":
    // {"a": []}}. An object with a key and no value would be refused for that instead of for its
    // depth.
    for (int i = 0; i < depth; ++i) text += i + 1 < depth || !inside.empty() ? "{\"a\": " : "{";
    text += inside;
    return text + std::string(static_cast<std::size_t>(depth), '}');
}

TEST(JsonReader, readsEveryKindWithItsPlace)
{
    const cli::JsonValue value =
        cli::readJson(" {\"a\": [1, -2.5e+3, true, false, null],\n \"\\u00e9\\ud83d\\ude00\\\"\\\\\\/\\n\": \"ü\", \"b\": 1}");
    ASSERT_EQ(value.kind, cli::JsonValue::Kind::Object);
    // Fatal, because members are indexed up to 2 below. They stay in the order of the text, which
    // is why members[1] is the escaped key.
    ASSERT_EQ(value.members.size(), 3u);
    const cli::JsonValue& array = *value.find("a");
    ASSERT_EQ(array.items.size(), 5u);
    EXPECT_EQ(array.items[0].integer(0, 9), 1);
    // A number keeps the spelling it had in the text, so sign, fraction and exponent are compared
    // as characters, with no rounding.
    EXPECT_EQ(array.items[1].text, "-2.5e+3");
    EXPECT_TRUE(array.items[2].boolean);
    EXPECT_EQ(array.items[3].kind, cli::JsonValue::Kind::Boolean);
    EXPECT_EQ(array.items[4].kind, cli::JsonValue::Kind::Null);
    EXPECT_EQ(value.members[1].first, "é😀\"\\/\n");
    EXPECT_EQ(value.members[1].second.text, "ü");
    // Columns count characters: "ü" is one.
    EXPECT_EQ(value.members[2].second.place.text(), "line 2, column 42");
}

TEST(JsonReader, refusesWithThePlaceAndTheReason)
{
    // The column is that of the character that breaks the rule: the second "a" of a repeated key,
    // the digit after a leading 0, the u of a surrogate escape without its partner. For depth it
    // is the bracket that opens level 65: 64 objects of six characters put it at 64 * 6 + 1 = 385,
    // and 32 objects with 33 arrays inside at 32 * 6 + 33 = 225.
    const std::pair<std::string, std::string> refused[] = {
        {"", "line 1, column 1: expected a value, found the end of the text"},
        {"{\"a\": 1} x", "line 1, column 10: expected the end of the text after the value, found 'x'"},
        {"[1,\n 2,]", "line 2, column 4: expected a value, found ']'"},
        {"{\"a\" 1}", "line 1, column 6: expected ':' after a key, found '1'"},
        {"{\"a\": 1, \"a\": 2}", "line 1, column 10: the key \"a\" appears twice in one object"},
        {"[01]", "line 1, column 3: a number does not start with 0 followed by digits"},
        {"[1.]", "line 1, column 4: expected a digit, found ']'"},
        {"[tru]", "line 1, column 2: expected a value, found 't'"},
        {"\"ab", "line 1, column 4: a string is not closed before the end of the text"},
        {"\"a\tb\"", "line 1, column 3: a control character (byte 0x09) in a string: write it as an escape"},
        {"\"\\x\"", "line 1, column 3: expected an escape (\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u), found 'x'"},
        {"\"\\u12G4\"", "line 1, column 6: expected four hexadecimal digits after \\u, found 'G'"},
        {"\"\\ud83d\"", "line 1, column 3: a high surrogate \\u escape without a low one"},
        {"\"\\ud83d\\u0041\"", "line 1, column 3: a high surrogate \\u escape without a low one"},
        {"\"\\ude00\"", "line 1, column 3: a low surrogate \\u escape without a high one"},
        // The low surrogates' first and last.
        {"\"\\uDC00\"", "line 1, column 3: a low surrogate \\u escape without a high one"},
        {"\"a\\udfff\"", "line 1, column 4: a low surrogate \\u escape without a high one"},
        {"\"\\udbff\"", "line 1, column 3: a high surrogate \\u escape without a low one"},
        {"\"\\ud800\\ue000\"", "line 1, column 3: a high surrogate \\u escape without a low one"},
        {"\"\xC3\"", "line 1, column 2: the text is not UTF-8 (byte 0xC3)"},
        {"\"\xC0\xAF\"", "line 1, column 2: the text is not UTF-8 (byte 0xC0)"},
        {"\"\xED\xA0\x80\"", "line 1, column 2: the text is not UTF-8 (byte 0xED)"},
        {std::string(65, '[') + std::string(65, ']'), "line 1, column 65: objects and arrays nest deeper than 64"},
        // Objects, each {"a": six characters wide, and the two kinds mixed.
        {nestedObjects(65), "line 1, column 385: objects and arrays nest deeper than 64"},
        {"[" + nestedObjects(64) + "]", "line 1, column 380: objects and arrays nest deeper than 64"},
        {nestedObjects(32, std::string(33, '[') + std::string(33, ']')),
         "line 1, column 225: objects and arrays nest deeper than 64"},
    };
    for (const auto& [text, message] : refused) {
        SCOPED_TRACE(text);
        try {
            cli::readJson(text);
            // Reached only when nothing was thrown. It does not end the test, so the rows after it
            // still run.
            ADD_FAILURE() << "read";
        } catch (const cli::JsonError& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    // Exactly 64 levels are read, in each of the shapes refused above at 65. The mixed ones, 1 +
    // 63 and 32 + 32, show that arrays and objects count towards one limit.
    EXPECT_NO_THROW(cli::readJson(std::string(64, '[') + std::string(64, ']')));
    EXPECT_NO_THROW(cli::readJson(nestedObjects(64)));
    EXPECT_NO_THROW(cli::readJson("[" + nestedObjects(63) + "]"));
    EXPECT_NO_THROW(cli::readJson(nestedObjects(32, std::string(32, '[') + std::string(32, ']'))));
}

// The surrogates' edges that are whole characters.
TEST(JsonReader, readsTheSurrogatePairsAtTheEdges)
{
    // The lowest pair adds nothing to 0x10000, and the highest below adds 0xFFFFF, which gives
    // 0x10FFFF, the last code point.
    EXPECT_EQ(cli::readJson("\"\\ud800\\udc00\"").text, "\U00010000");
    EXPECT_EQ(cli::readJson("\"\\uDBFF\\uDFFF\"").text, "\U0010FFFF");
    // D7FF and E000 lie just outside the surrogates D800 to DFFF, so each escape is a character by
    // itself and they are not joined.
    EXPECT_EQ(cli::readJson("\"\\ud7ff\\ue000\"").text, "\uD7FF\uE000");
}

TEST(JsonReader, wholeNumbersInTheirRange)
{
    const cli::JsonValue array = cli::readJson("[255, 256, 1.0, -1, \"1\"]");
    EXPECT_EQ(array.items[0].integer(0, 255), 255);
    // Item 0 sits on the upper bound, which is included. The others fail for different reasons:
    // above the range, written with a fraction though its value is whole, below the range, and a
    // string instead of a number.
    for (std::size_t i = 1; i < array.items.size(); ++i) {
        EXPECT_THROW(array.items[i].integer(0, 255), cli::JsonError) << array.items[i].text;
    }
}

} // namespace
