// The trader's words: small scripts built here from tests/data/textcodes.md
// (strings, far texts, the two species' names, line, paragraph and
// continue, done, prompt and the script's end), what stops a hostile one,
// and the way from a dialog set to its texts.
#include "core/TradeTexts.h"
#include "tests/support/GameImages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;
using rom::ReadProblem;

// Bank number times 0x4000 plus the place in the bank gives the image offset, here 0x70100. The
// game's own address for that place is 0x4000 higher than the place in the bank.
constexpr rom::Offset kMain = 0x1C * 0x4000 + 0x100; // bank 0x1C, address 0x4100
constexpr rom::Offset kFar = 0x2A * 0x4000 + 0x200;  // bank 0x2A, address 0x4200

// The English letters (charsets.md): "HI" is 0x87 0x88.
Bytes latin(std::string_view text)
{
    // Takes only capital letters and spaces. Letters follow each other from 0x80, and the space
    // has a code of its own, 0x7F; other characters would turn into unrelated codes.
    Bytes codes;
    for (const char c : text) codes.push_back(static_cast<std::uint8_t>(c == ' ' ? 0x7F : 0x80 + (c - 'A')));
    return codes;
}

// Joins pieces of a script. The left side is taken by value, so the operands themselves stay
// unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Command 0x17, then the address low byte first, then the bank. For kFar, at 0xA8200, this gives
// 0x17 0x00 0x42 0x2A.
Bytes farText(rom::Offset target)
{
    return {0x17, static_cast<std::uint8_t>(target % 0x4000), static_cast<std::uint8_t>(0x40 + target % 0x4000 / 0x100),
            static_cast<std::uint8_t>(target / 0x4000)};
}

// Command 0x01 prints the name found at a RAM address, which follows low byte first.
Bytes ramName(std::uint16_t address)
{
    return {0x01, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8)};
}

// An image of one mebibyte in which only the scripts under test are set. The rest is 0xFF, which
// is no known command, so a reader that strays past a script does not find a tidy end there.
struct Script {
    const rom::Release& release;
    Bytes bytes = Bytes(std::size_t{1} << 20, 0xFF);

    explicit Script(const std::string& label) : release(facts::release(label)) {}
    // Overwrites in place and does not grow the image, so the code must fit before its end. What
    // an earlier put left beyond the new code stays.
    Script& put(rom::Offset at, const Bytes& code)
    {
        std::copy(code.begin(), code.end(), bytes.begin() + at);
        return *this;
    }
    // Makes the image from the current bytes on each call, so a script can be changed with put and
    // run again.
    rom::TradeText run(rom::Offset at = kMain) const
    {
        // The given species' name comes first, then the received one. They stand in for what the
        // game would have in RAM, since the script only holds addresses.
        const rom::TextNames names{latin("ABRA"), latin("MR MIME")};
        return rom::runTextScript(rom::RomImage(bytes), release.gameData, at, names);
    }
    std::string text(rom::Offset at = kMain) const { return rom::textOf(release, run(at)); }
    std::uint16_t given() const { return release.gameData.givenNameRam; }
    std::uint16_t received() const { return release.gameData.receivedNameRam; }
};

} // namespace

TEST(TradeTexts, AFarTextWithBothNamesLinesAndBoxesReadsAsTheGameShowsIt)
{
    Script script("en red 1.0");
    // The stub of the European releases: the text lies in another bank.
    script.put(kMain, farText(kFar) + Bytes{0x50});
    // 0x50 closes a string so that a name command can follow, and 0x00 opens the next one. Within
    // strings 0x4F, 0x55 and 0x4E each start a new line, 0x51 starts a new box and 0x57 ends the
    // text.
    script.put(kFar, Bytes{0x00} + latin("HI") + Bytes{0x4F} + latin("A ") + Bytes{0x50} + ramName(script.given()) +
                         Bytes{0x00, 0x51, 0x50} + ramName(script.received()) + Bytes{0x00, 0x55} + latin("B") +
                         Bytes{0x4E} + latin("C") + Bytes{0x57});
    const rom::TradeText read = script.run();
    EXPECT_FALSE(read.cutShort);
    EXPECT_EQ(rom::textOf(script.release, read), "HI\nA ABRA\n\nMR MIME\nB\nC");
    // The three line codes become one and the same mark, so a reader of the result cannot tell a
    // scrolled line from a plain one.
    EXPECT_EQ(read.codes, latin("HI") + Bytes{rom::kNewLineMark} + latin("A ABRA") + Bytes{rom::kNewBoxMark} +
                              latin("MR MIME") + Bytes{rom::kNewLineMark} + latin("B") + Bytes{rom::kNewLineMark} +
                              latin("C"));
}

TEST(TradeTexts, DonePromptAndTheScriptsEndEachEndTheText)
{
    // 0x57 and 0x58 end the text from inside a string. 0x50 means two things: in a string it
    // closes the string, and as a command it ends the script, which is why the third case needs it
    // twice before "CD" is out of reach. The waits and sounds print nothing and take no bytes
    // after them.
    const std::pair<std::string, Bytes> cases[] = {
        {"done", Bytes{0x00} + latin("AB") + Bytes{0x57} + latin("CD") + Bytes{0x50}},
        {"prompt", Bytes{0x00} + latin("AB") + Bytes{0x58} + latin("CD") + Bytes{0x50}},
        {"the script's end", Bytes{0x00} + latin("AB") + Bytes{0x50, 0x50, 0x00} + latin("CD") + Bytes{0x50}},
        {"waits and sounds", Bytes{0x06, 0x0A, 0x0D, 0x0B, 0x0E, 0x16, 0x00} + latin("AB") + Bytes{0x50, 0x50}},
    };
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        Script script("en blue 1.0");
        script.put(kMain, code);
        const rom::TradeText read = script.run();
        EXPECT_FALSE(read.cutShort);
        EXPECT_EQ(rom::textOf(script.release, read), "AB");
    }
}

TEST(TradeTexts, AFarTextsEndReturnsToTheTextThatRanIt)
{
    // In a far text 0x57 and 0x58 end only that text. The caller goes on after its four-byte
    // command, so "Z" still follows.
    for (const std::uint8_t end : {0x57, 0x58}) {
        Script script("fr red 1.0");
        script.put(kMain, farText(kFar) + Bytes{0x00} + latin("Z") + Bytes{0x57});
        script.put(kFar, Bytes{0x00} + latin("Y") + Bytes{end});
        EXPECT_EQ(script.text(), "YZ");
        // The first 0x50 closes the string and the second ends the far script.
        script.put(kFar, Bytes{0x00} + latin("Y") + Bytes{0x50, 0x50}); // the far script's own end
        EXPECT_EQ(script.text(), "YZ");
    }
}

TEST(TradeTexts, WordsCodesPrintTheReleasesWords)
{
    Script english("en red 1.0");
    english.put(kMain, Bytes{0x00, 0x54, 0x7F, 0x56, 0x4A, 0x7F, 0x52, 0x7F, 0x53, 0x57});
    EXPECT_EQ(english.text(), "POK\u00e9 \u2026\u2026PKMN <PLAYER> <RIVAL>");
    // Codes that stand for words are replaced by the letters they print, so 0x54 becomes four
    // codes and 0x4A becomes two. The player and the rival stay as marks, which are spelled out
    // only when the codes are turned into text.
    EXPECT_EQ(english.run().codes, (Bytes{0x8F, 0x8E, 0x8A, 0xBA, 0x7F, 0x75, 0x75, 0xE1, 0xE2, 0x7F, rom::kPlayerMark,
                                          0x7F, rom::kRivalMark}));

    Script spanish("es red 1.0");
    spanish.put(kMain, Bytes{0x00, 0x54, 0xCA, 0x57}); // Ñ
    EXPECT_EQ(spanish.text(), "POK\u00e9\u00d1");

    // Japanese: ポケモン, ⋯⋯, voiced kana, the full-width space; 0x4A
    // "が　" in Blue and Yellow.
    Script blue("jp blue 1.0");
    // The same codes give other words here: 0x54 prints four kana, and 0x4A prints one kana and a
    // space instead of two signs.
    blue.put(kMain, Bytes{0x00, 0x54, 0x56, 0x7F, 0x0F, 0x97, 0x4A, 0x57});
    EXPECT_EQ(blue.text(), "ポケモン⋯⋯\u3000ダネが\u3000");
    Script green("jp green 1.0");
    green.put(kMain, Bytes{0x00, 0x85, 0x4A, 0x57});
    const rom::TradeText read = green.run();
    EXPECT_EQ(read.cutShort, ReadProblem::UnknownTextCommand);
    EXPECT_EQ(rom::textOf(green.release, read), "カ" + std::string(rom::kUnshownStandIn));
}

TEST(TradeTexts, JapaneseTextsHaveNoFarText)
{
    Script script("jp yellow 1.0");
    script.put(kMain, Bytes{0x00, 0x85, 0x50} + farText(kFar));
    // The target is a well-formed text. If 0x17 were followed, 0x86 would show up among the codes,
    // so its absence proves that the command itself was refused.
    script.put(kFar, Bytes{0x00, 0x86, 0x57});
    const rom::TradeText read = script.run();
    EXPECT_EQ(read.cutShort, ReadProblem::UnknownTextCommand);
    EXPECT_EQ(read.codes, (Bytes{0x85, rom::kUnshownMark}));
}

TEST(TradeTexts, AFarTextThatRunsAnotherIsRefused)
{
    Script script("en yellow 1.0");
    // A far text that runs a far text; one that runs itself; one that runs
    // the text that ran it.
    const std::pair<std::string, Bytes> cases[] = {
        {"another", Bytes{0x00} + latin("B") + Bytes{0x50} + farText(kFar + 0x100) + Bytes{0x50}},
        {"itself", Bytes{0x00} + latin("B") + Bytes{0x50} + farText(kFar) + Bytes{0x50}},
        {"its caller", Bytes{0x00} + latin("B") + Bytes{0x50} + farText(kMain) + Bytes{0x50}},
    };
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        script.put(kMain, Bytes{0x00} + latin("A") + Bytes{0x50} + farText(kFar) + Bytes{0x50});
        script.put(kFar, code);
        // Gives the first case a proper text to run, so the refusal there comes from the nesting
        // and not from bad bytes. "C" must not appear in any case.
        script.put(kFar + 0x100, Bytes{0x00} + latin("C") + Bytes{0x57});
        const rom::TradeText read = script.run();
        EXPECT_EQ(read.cutShort, ReadProblem::FarTextInFarText);
        EXPECT_EQ(rom::textOf(script.release, read), "AB" + std::string(rom::kUnshownStandIn));
    }
}

TEST(TradeTexts, ATextWithoutAnEndStopsAtTheBound)
{
    // The bound counts bytes read, not letters shown: waits print nothing, and the short strings
    // each end properly, yet both must stop.
    const std::pair<std::string, Bytes> cases[] = {
        {"one long string", Bytes{0x00} + Bytes(std::size_t{rom::kLongestTextScript} + 10, 0x80)},
        {"waits only", Bytes(std::size_t{rom::kLongestTextScript} + 10, 0x06)},
        {"strings without end",
         [] {
             // Adds three bytes at a time until the script is longer than the bound.
             Bytes many;
             while (many.size() <= std::size_t{rom::kLongestTextScript}) many = many + Bytes{0x00, 0x80, 0x50};
             return many;
         }()},
    };
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        Script script("de red 1.0");
        script.put(kMain, code);
        const rom::TradeText read = script.run();
        EXPECT_EQ(read.cutShort, ReadProblem::NoTextEnd);
        // At most one code for each byte read, plus the mark for the cut.
        EXPECT_LE(read.codes.size(), std::size_t{rom::kLongestTextScript} + 1);
        EXPECT_EQ(read.codes.back(), rom::kUnshownMark);
    }
    // A text of exactly the bound's bytes ends; one byte more is cut short.
    Script script("de red 1.0");
    // One byte to open the string, the bound less 2 letters and one byte to end it make exactly
    // the bound.
    script.put(kMain, Bytes{0x00} + Bytes(std::size_t{rom::kLongestTextScript} - 2, 0x80) + Bytes{0x57});
    EXPECT_FALSE(script.run().cutShort);
    script.put(kMain, Bytes{0x00} + Bytes(std::size_t{rom::kLongestTextScript} - 1, 0x80) + Bytes{0x57});
    const rom::TradeText read = script.run();
    EXPECT_EQ(read.cutShort, ReadProblem::NoTextEnd);
    // The opening byte uses up one of the bytes allowed, which leaves the bound less 1 letters;
    // the mark brings the count back to the bound.
    EXPECT_EQ(read.codes.size(), std::size_t{rom::kLongestTextScript}); // every letter read, and the mark
}

TEST(TradeTexts, ATextLeavingTheImageOrItsBankIsCutShort)
{
    // Bank 0x7F would start at 0x1FC000, beyond the image's 0x100000 bytes. The other two name
    // bank 0x2A, which is inside, so only their addresses, 0x3000 and 0x8000, are at fault.
    const std::pair<std::string, Bytes> cases[] = {
        {"a far text in a bank past the image", Bytes{0x17, 0x00, 0x40, 0x7F}},
        {"a far text below the bank window", Bytes{0x17, 0x00, 0x30, 0x2A}},
        {"a far text above the bank window", Bytes{0x17, 0x00, 0x80, 0x2A}},
    };
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        Script script("en red 1.0");
        script.put(kMain, Bytes{0x00} + latin("A") + Bytes{0x50} + code);
        const rom::TradeText read = script.run();
        EXPECT_EQ(read.cutShort, ReadProblem::OutsideImage);
        EXPECT_EQ(rom::textOf(script.release, read), "A" + std::string(rom::kUnshownStandIn));
    }
    // A string that runs to the end of its bank, then to the end of the image.
    Script script("en red 1.0");
    const rom::Offset bankEnd = 0x1D * 0x4000;
    // The string fills the last three bytes of bank 0x1C, and an end code waits in the first byte
    // of the next. The reader must not cross over to it, although the image goes on.
    script.put(bankEnd - 3, Bytes{0x00, 0x80, 0x81}).put(bankEnd, Bytes{0x57});
    EXPECT_EQ(script.run(bankEnd - 3).cutShort, ReadProblem::OutsideImage);
    const rom::Offset imageEnd = static_cast<rom::Offset>(script.bytes.size());
    script.put(imageEnd - 2, Bytes{0x00, 0x80});
    EXPECT_EQ(script.run(imageEnd - 2).cutShort, ReadProblem::OutsideImage);
    // Here not even the first command can be read; that is reported in the same way and does not
    // throw.
    EXPECT_EQ(script.run(imageEnd).cutShort, ReadProblem::OutsideImage);
}

TEST(TradeTexts, CommandsAndCodesNoTradeTextUsesAreNotShown)
{
    const std::pair<std::string, Bytes> commands[] = {
        {"inline code", Bytes{0x08, 0xC9}},
        {"a number", Bytes{0x02, 0x00, 0xD0, 0x01}},
        {"0x18", Bytes{0x18}},
        {"0xFF", Bytes{0xFF}},
        {"a string's 0x49", Bytes{0x00, 0x49, 0x50}},
        {"a string's 0x1F", Bytes{0x00, 0x1F, 0x50}},
    };
    for (const auto& [name, code] : commands) {
        SCOPED_TRACE(name);
        Script script("en red 1.0");
        // A good string with "B" follows each unknown code. Its absence from the result shows that
        // reading stops at the code instead of skipping it, since the number of bytes belonging to
        // an unknown command cannot be known.
        script.put(kMain, Bytes{0x00} + latin("A") + Bytes{0x50} + code + Bytes{0x00} + latin("B") + Bytes{0x57});
        const rom::TradeText read = script.run();
        EXPECT_EQ(read.cutShort, ReadProblem::UnknownTextCommand);
        EXPECT_EQ(rom::textOf(script.release, read), "A" + std::string(rom::kUnshownStandIn));
    }
    // A RAM address other than the two species' names.
    Script script("en red 1.0");
    // The nickname's address is one the release data knows, yet it is still refused: only the
    // given and the received species have a name to put in. The problem is UnknownName, as the
    // command itself is a valid one.
    script.put(kMain,
               Bytes{0x00} + latin("A") + Bytes{0x50} + ramName(script.release.gameData.nicknameRam) + Bytes{0x50});
    EXPECT_EQ(script.run().cutShort, ReadProblem::UnknownName);
}

TEST(TradeTexts, TheDialogByteNamesOneOfThreeSets)
{
    // Goes through every value a byte can have, so 0 to 2 are shown to be the only sets.
    for (int dialog = 0; dialog < 256; ++dialog) {
        EXPECT_EQ(rom::namesDialogSet(static_cast<std::uint8_t>(dialog)), dialog <= 2) << dialog;
    }
    const auto& release = facts::find("en yellow 1.0");
    const rom::RomImage image(facts::makeImage(release));
    for (const auto& record : release.records) {
        EXPECT_EQ(rom::readDialogByte(image, record.offset), record.bytes.at(2));
    }
    // A record starting two bytes before the end has +0 and +1 but not +2, so there is no dialog
    // byte to return.
    EXPECT_FALSE(rom::readDialogByte(image, image.size() - 2));
}

TEST(TradeTexts, ASetsTextsAreReachedThroughTheReleasesTable)
{
    const auto& release = facts::find("en red 1.0");
    const facts::GameImage built = facts::makeGameImage(release);
    const rom::RomImage image(built.bytes);
    const rom::GameTables tables = rom::findGameTables(image, facts::release(release));
    // Each pair of set and kind leads to its own text, so a list or an entry mixed up on the way
    // from table to text gives the wrong words.
    for (int set = 0; set < 3; ++set) {
        for (int kind = 0; kind < rom::kTradeTextKinds; ++kind) {
            const auto read =
                rom::readTradeText(image, tables, static_cast<std::uint8_t>(set), static_cast<rom::TradeTextKind>(kind),
                                   facts::kGivenInTexts, facts::kReceivedInTexts);
            ASSERT_TRUE(read);
            EXPECT_FALSE(read->cutShort);
            EXPECT_EQ(rom::textOf(tables.release, *read), built.texts[std::size_t(set)][std::size_t(kind)]);
        }
    }
    // A species with no name: its place in the text shows so.
    const auto unnamed = rom::readTradeText(image, tables, 0, rom::TradeTextKind::Asks, 0, facts::kReceivedInTexts);
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(rom::textOf(tables.release, *unnamed), "AA\n" + std::string(rom::kUnshownStandIn) + "\n\n" +
                                                         built.names.at(facts::kReceivedInTexts) + "POK\u00e9");

    // Three is the first number past the last set. It is refused before it can be used as an index
    // into the table.
    EXPECT_EQ(rom::readTradeText(image, tables, 3, rom::TradeTextKind::Asks, 1, 1).problem(),
              ReadProblem::NoSuchDialogSet);
    // A set's address outside the bank window.
    auto bytes = built.bytes;
    // The high byte of set 0's address becomes 0x20, which puts it below 0x4000. The tables found
    // earlier are reused on purpose: they say where the table is, while the addresses in it are
    // read from the image passed in.
    bytes.at(static_cast<std::size_t>(*facts::gameData(release).tradeTextPointers + 1)) = 0x20;
    EXPECT_EQ(rom::readTradeText(rom::RomImage(bytes), tables, 0, rom::TradeTextKind::Asks, 1, 1).problem(),
              ReadProblem::OutsideImage);
}

TEST(TradeTexts, ADialogSetIsNamedByTheFirstSentenceOfItsText)
{
    struct Case {
        std::string_view text;
        std::string_view sentence;
    };
    // A run of marks counts as one end, and a Latin one ends the sentence only before a space, a
    // line break or the end of the text. That is why "Wait...what" and "1.5" go on while "Hm..."
    // stops. The Japanese marks end it without a space. Line and box breaks become single spaces,
    // and a text without an end is returned whole.
    constexpr Case cases[] = {
        {"I'm looking for\nNIDORAN! Wanna\ntrade?", "I'm looking for NIDORAN!"},
        {"Hello there.\n\nAnother box.", "Hello there."},
        {"Wait...what?! Yes.", "Wait...what?!"},
        {"Hm... OK.", "Hm..."},
        {"Is a 1.5 kg MEW ok? No.", "Is a 1.5 kg MEW ok?"},
        {"Tu veux échanger ?\nOui", "Tu veux échanger ?"},
        {"ピカチュウ！ほしい", "ピカチュウ！"},
        {"こんにちは。\nポケモン", "こんにちは。"},
        {"AB\nMEW\n\nCDPOKé", "AB MEW CDPOKé"},
        {"", ""},
    };
    for (const auto& [text, sentence] : cases) EXPECT_EQ(rom::firstSentence(text), sentence) << text;
}
