// Text read from a ROM or the command line as the tool prints it: the one
// escaping of control characters and stray bytes, the cut of messages, and
// the record line whose fields stay fields.
#include "cli/Shown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Shown, escapesControlsAndStrayBytesOnly)
{
    const std::pair<std::string, std::string> cases[] = {
        {"A\r\nB\r\n\r\nC", "A\\r\\nB\\r\\n\\r\\nC"}, // the English games' line-break codes as decoded
        {"\tTAB\t", "\\tTAB\\t"},
        {"\x1b[2J\x07\x7f", "\\x1b[2J\\x07\\x7f"},
        {"\xc2\x85\xc2\x9b\xc2\xa0", "\\u0085\\u009b\xc2\xa0"}, // C1, then a no-break space
        {"\xff\xc3", "\\xff\\xc3"},                             // a stray byte, a character cut short
        {"é♀マイム ぐりお Farfetch'd \\x", "é♀マイム ぐりお Farfetch'd \\x"},
        {std::string(300, 'A'), std::string(300, 'A')}, // never cut
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(cli::escaped(text), expected);
    }
}

TEST(Shown, aMessageCutsLongTextByCharacters)
{
    EXPECT_EQ(cli::shown("abcdef", 3), "abc...");
    EXPECT_EQ(cli::shown("abc", 3), "abc");
    EXPECT_EQ(cli::shown("é\r\nxyz", 3), "é\\r\\n...");
    EXPECT_EQ(cli::shown("\xff\xfe\xfd", 2), "\\xff\\xfe...");
    EXPECT_EQ(cli::messageLine("Cannot read file a\tb:\nIt is a folder."), "Cannot read file a\\tb: It is a folder.");
}

TEST(Shown, aRecordIsOneLineOfItsFields)
{
    const std::vector<std::string> fields = {"Route 2", "$71B89", "-", "", "Mr. Mime", "A\r\n\tB", "0"};
    EXPECT_EQ(cli::recordLine(fields), "Route 2\t$71B89\t-\t\tMr. Mime\tA\\r\\n\\tB\t0\n");
    EXPECT_EQ(cli::recordLine(std::vector<std::string>{"Pokémon Red"}), "Pokémon Red\n");
    EXPECT_EQ(cli::recordLine(std::vector<std::string>{""}), "\n");
}

} // namespace
