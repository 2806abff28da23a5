// The edits' JSON reader (nlohmann/json, and the refusals it adds): what it
// reads, the place and reason of what it refuses, and the path named for a
// value of the wrong kind.
#include "cli/StrictJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// `depth` objects, each the value of the key "a" of the one around it
// ({"a": {"a": ... }}), the innermost holding `inside` or nothing.
std::string nestedObjects(int depth, const std::string& inside = "")
{
    std::string text;
    for (int i = 0; i < depth; ++i) text += i + 1 < depth || !inside.empty() ? "{\"a\": " : "{";
    text += inside;
    return text + std::string(static_cast<std::size_t>(depth), '}');
}

using namespace std::string_literals;

// What a NUL byte anywhere in the text is refused with.
const std::string kNulReason = "a NUL byte, which JSON text holds nowhere (a string writes it \\u0000)";

std::string refusal(const std::string& text)
{
    try {
        cli::readJson(text);
    } catch (const cli::JsonError& error) {
        return error.what();
    }
    return "(read)";
}

TEST(StrictJson, readsEveryKindWithItsKeysInOrder)
{
    const nlohmann::ordered_json value =
        cli::readJson(" {\"b\": [1, -2.5e+3, true, false, null],\n \"\\u00e9\\ud83d\\ude00\\\"\\\\\\/\\n\": \"ü\", \"a\": 1}");
    ASSERT_TRUE(value.is_object());
    ASSERT_EQ(value.size(), 3u);
    const auto& array = value["b"];
    ASSERT_EQ(array.size(), 5u);
    EXPECT_EQ(array[0], 1);
    EXPECT_EQ(array[1].get<double>(), -2500.0);
    EXPECT_EQ(array[2], true);
    EXPECT_EQ(array[3], false);
    EXPECT_TRUE(array[4].is_null());
    std::vector<std::string> keys;
    for (const auto& member : value.items()) keys.push_back(member.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "é😀\"\\/\n", "a"}));
    EXPECT_EQ(value["é😀\"\\/\n"], "ü");
    // A byte order mark before the value is passed over.
    EXPECT_EQ(cli::readJson("\xEF\xBB\xBF{\"a\": 1}"), nlohmann::ordered_json({{"a", 1}}));
}

// Each refusal of text that is not JSON: the place where the reading stopped
// (columns in characters), then the parser's reason.
TEST(StrictJson, refusesWithThePlaceAndTheReason)
{
    struct Refused {
        std::string text, place, reason;
    };
    const Refused refused[] = {
        {"", "line 1, column 1", "unexpected end of input"},
        {"{\"a\": 1} x", "line 1, column 10", "expected end of input"},
        {"[1,\n 2,]", "line 2, column 4", "unexpected ']'"},
        {"{\"a\" 1}", "line 1, column 6", "expected ':'"},
        {"[01]", "line 1, column 3", "unexpected number literal"},
        {"[1.]", "line 1, column 4", "expected digit after '.'"},
        {"[tru]", "line 1, column 5", "invalid literal"},
        {"[1 /* a comment */]", "line 1, column 4", "invalid literal"},
        {"[NaN]", "line 1, column 2", "invalid literal"},
        {"\"ab", "line 1, column 4", "missing closing quote"},
        {"\"a\tb\"", "line 1, column 3", "control character U+0009 (HT) must be escaped"},
        {"\"\\x\"", "line 1, column 3", "forbidden character after backslash"},
        {"\"\\u12G4\"", "line 1, column 6", "'\\u' must be followed by 4 hex digits"},
        // Lone surrogates, at the low ones' first and last and the high
        // ones' edges: where the reading stopped, at the character that
        // should have been the other half.
        {"\"\\ud83d\"", "line 1, column 8", "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
        {"\"\\ud83d\\u0041\"", "line 1, column 13", "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
        {"\"\\ude00\"", "line 1, column 7", "surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF"},
        {"\"\\uDC00\"", "line 1, column 7", "surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF"},
        {"\"a\\udfff\"", "line 1, column 8", "surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF"},
        {"\"\\udbff\"", "line 1, column 8", "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
        {"\"\\uD800\"", "line 1, column 8", "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
        {"\"\\ud800\\ue000\"", "line 1, column 13", "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
        // Text that is not UTF-8, in a string and outside one.
        {"\"\xC3\"", "line 1, column 3", "ill-formed UTF-8 byte"},
        {"\"\xC0\xAF\"", "line 1, column 2", "ill-formed UTF-8 byte"},
        {"\"\xED\xA0\x80\"", "line 1, column 3", "ill-formed UTF-8 byte"},
        {"[\xFF]", "line 1, column 2", "invalid literal"},
        // Columns count characters: "é" and "😀" are one each.
        {"[\"é\", \"😀\", x]", "line 1, column 12", "invalid literal"},
        {"[1,\n \"ü\",\n\t\"ちゅう\" 1]", "line 3, column 8", "unexpected number literal"},
        {"[1e400]", "line 1, column 7", "number overflow parsing '1e400'"},
        // Anything after the document but white space, a NUL byte too: the
        // parser alone takes a NUL for the end of the text.
        {"{\"a\": 1}\n{}", "line 2, column 1", "expected end of input"},
        {"{\"a\": 1}\0 garbage {{{{"s, "line 1, column 9", kNulReason},
        {"{\"a\": 1}\0"s, "line 1, column 9", kNulReason},
        {"{\"a\": 1} \n \0\0"s, "line 2, column 2", kNulReason},
        {"\0{\"a\": 1}"s, "line 1, column 1", kNulReason},
        // Before the end, where the parser would have said the text ended.
        {"[1,\0 2]"s, "line 1, column 4", kNulReason},
        {"[1\0]"s, "line 1, column 3", kNulReason},
        {"[tr\0ue]"s, "line 1, column 4", kNulReason},
        {"[\"é\0\"]"s, "line 1, column 4", kNulReason},
    };
    for (const auto& [text, place, reason] : refused) {
        SCOPED_TRACE(text);
        const std::string message = refusal(text);
        EXPECT_TRUE(message.starts_with(place + ": ")) << message;
        EXPECT_NE(message.find(reason), std::string::npos) << message;
        // The parser's own place, which counts bytes, is left out.
        EXPECT_EQ(message.find("[json.exception"), std::string::npos) << message;
        EXPECT_EQ(message.find("parse error at"), std::string::npos) << message;
    }
}

// The refusals the parser does not make by itself: a key twice in one object
// (at the key's first character), objects and arrays nested past the bound
// (at the first that goes deeper).
TEST(StrictJson, refusesAKeyTwiceAndNestingPastTheBound)
{
    const std::pair<std::string, std::string> refused[] = {
        {"{\"a\": 1, \"a\": 2}", "line 1, column 10: the key \"a\" appears twice in one object"},
        {"{\"x\": {\"a\": 1},\n \"y\": {\"b\": 1, \"a\": 2, \"b\": 3}}",
         "line 2, column 24: the key \"b\" appears twice in one object"},
        // An object inside an array inside the object does not hide the
        // outer object's keys.
        {"{\"a\": [{\"a\": 1}], \"a\": 2}", "line 1, column 19: the key \"a\" appears twice in one object"},
        // Written differently, one key: escapes are read first; the place
        // is the second key's opening quote, past escaped quotes and
        // backslashes.
        {"{\"a\\u0022b\": 1, \"a\\\"b\": 2}", "line 1, column 17: the key \"a\"b\" appears twice in one object"},
        {"{\"a\\\\\": 1, \"a\\\\\": 2}", "line 1, column 12: the key \"a\\\" appears twice in one object"},
        {"{\"\\u001b[2J\": 1, \"\\u001b[2J\": 2}", "line 1, column 18: the key \"\\x1b[2J\" appears twice in one object"},
        {std::string(65, '[') + std::string(65, ']'), "line 1, column 65: objects and arrays nest deeper than 64"},
        // Objects, each {"a": six characters wide, and the two kinds mixed.
        {nestedObjects(65), "line 1, column 385: objects and arrays nest deeper than 64"},
        {"[" + nestedObjects(64) + "]", "line 1, column 380: objects and arrays nest deeper than 64"},
        {nestedObjects(32, std::string(33, '[') + std::string(33, ']')),
         "line 1, column 225: objects and arrays nest deeper than 64"},
    };
    for (const auto& [text, message] : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(refusal(text), message);
    }
    // One key in each of several objects, at one depth or at several.
    EXPECT_NO_THROW(cli::readJson("[{\"a\": 1}, {\"a\": 2}]"));
    EXPECT_NO_THROW(cli::readJson("{\"a\": {\"a\": 1, \"b\": {\"a\": 2}}, \"b\": {\"b\": [{\"b\": 3}]}}"));
    EXPECT_NO_THROW(cli::readJson("{\"a\": [1, {\"a\": 2}], \"b\": 3}"));
    // At the bound, exactly.
    EXPECT_NO_THROW(cli::readJson(std::string(64, '[') + std::string(64, ']')));
    EXPECT_NO_THROW(cli::readJson(nestedObjects(64)));
    EXPECT_NO_THROW(cli::readJson("[" + nestedObjects(63) + "]"));
    EXPECT_NO_THROW(cli::readJson(nestedObjects(32, std::string(32, '[') + std::string(32, ']'))));
}

// The parser quotes what it read: a long string is cut in the message.
TEST(StrictJson, aLongReasonIsCut)
{
    const std::string message = refusal("[\"" + std::string(100000, 'x'));
    EXPECT_TRUE(message.starts_with("line 1, column 100003: ")) << message;
    EXPECT_LT(message.size(), 300u);
    EXPECT_TRUE(message.ends_with("...")) << message;
}

// The surrogates' edges that are whole characters.
TEST(StrictJson, readsTheSurrogatePairsAtTheEdges)
{
    EXPECT_EQ(cli::readJson("\"\\ud800\\udc00\""), "\U00010000");
    EXPECT_EQ(cli::readJson("\"\\uDBFF\\uDFFF\""), "\U0010FFFF");
    EXPECT_EQ(cli::readJson("\"\\ud7ff\\ue000\""), "\uD7FF\uE000");
}

TEST(StrictJson, wholeNumbersInTheirRangeWithTheirPath)
{
    const nlohmann::ordered_json document = cli::readJson(
        R"({"n": [255, 0, 256, -1, 1.0, 1e2, "1", 18446744073709551615, -9223372036854775808]})");
    const cli::JsonAt numbers = *cli::JsonAt(document).find("n");
    EXPECT_EQ(numbers.item(0).integer(0, 255), 255);
    EXPECT_EQ(numbers.item(1).integer(0, 255), 0);
    const std::string refused[] = {
        "n[2]: expected a whole number from 0 to 255, found 256",
        "n[3]: expected a whole number from 0 to 255, found -1",
        "n[4]: expected a whole number from 0 to 255, found 1.0",
        "n[5]: expected a whole number from 0 to 255, found 100.0",
        "n[6]: expected a number from 0 to 255, found a string",
        "n[7]: expected a whole number from 0 to 255, found 18446744073709551615",
        "n[8]: expected a whole number from 0 to 255, found -9223372036854775808",
    };
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(refused[i]);
        try {
            numbers.item(i + 2).integer(0, 255);
            ADD_FAILURE() << "read";
        } catch (const cli::JsonError& error) {
            EXPECT_EQ(error.what(), refused[i]);
        }
    }
}

TEST(StrictJson, aValueOfTheWrongKindNamesItsPath)
{
    const nlohmann::ordered_json document = cli::readJson(R"({"trades": [{"slot": 1}, {"nickname": 5}]})");
    const cli::JsonAt edits(document);
    EXPECT_FALSE(edits.find("release"));
    const cli::JsonAt nickname = *edits.find("trades")->item(1).find("nickname");
    EXPECT_EQ(nickname.path(), "trades[1].nickname");
    try {
        nickname.string("a nickname (a string)");
        ADD_FAILURE() << "read";
    } catch (const cli::JsonError& error) {
        EXPECT_STREQ(error.what(), "trades[1].nickname: expected a nickname (a string), found a number");
    }
    // The document itself has no path.
    EXPECT_THROW(edits.requireArray("an array"), cli::JsonError);
    try {
        edits.requireArray("an array");
    } catch (const cli::JsonError& error) {
        EXPECT_STREQ(error.what(), "expected an array, found an object");
    }
}

} // namespace
