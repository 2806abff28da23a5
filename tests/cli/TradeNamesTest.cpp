// Names typed for species and locations: each spelling against the species'
// codes in the facts, and what is refused before any matching.
#include "cli/TradeNames.h"
#include "tests/support/ReleaseFacts.h"

#include "core/SpeciesTable.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The code the facts give the species of constant name `constant`.
std::uint8_t factsCode(const std::string& constant)
{
    // Goes from constant name to dex number, then to the first row of the codes with that number;
    // a missing row throws, so a mistyped constant ends the test instead of reading past the
    // table.
    const int dex = facts::dexNumber(constant);
    const auto& codes = facts::speciesCodes();
    const auto found = std::find_if(codes.begin(), codes.end(), [&](const auto& row) { return row.first == dex; });
    if (found == codes.end()) throw std::invalid_argument("no code for " + constant);
    return found->second;
}

TEST(TradeNames, eachSpellingNamesItsSpecies)
{
    // Case, spaces, full stops and the apostrophe may vary, and the two Nidoran are told apart by
    // sign, by letter or by letter in brackets. Nidorina and Nidorino differ only in their last
    // letter, so a match on the beginning alone would fail here.
    const std::pair<const char*, const char*> spellings[] = {
        {"Nidoran\u2640", "NIDORAN_F"},   {"nidoran \u2640", "NIDORAN_F"}, {"Nidoran (f)", "NIDORAN_F"},
        {"NIDORAN F", "NIDORAN_F"},       {"Nidoran\u2642", "NIDORAN_M"}, {"nidoran (m)", "NIDORAN_M"},
        {"NidoranM", "NIDORAN_M"},        {"mr mime", "MR_MIME"},          {"MR.MIME", "MR_MIME"},
        {"farfetchd", "FARFETCHD"},       {"Farfetch'd", "FARFETCHD"},     {"  jynx  ", "JYNX"},
        {"nidorina", "NIDORINA"},         {"nidorino", "NIDORINO"},
    };
    for (const auto& [typed, constant] : spellings) {
        SCOPED_TRACE(typed);
        // findSpecies gives an index, not a code, so it is converted before it is compared with
        // the code the facts hold.
        EXPECT_EQ(rom::speciesIndexToCode(cli::findSpecies(typed)), factsCode(constant));
    }
}

// A name is bounded in characters, not bytes, before any matching: at the
// bound it is matched (and may match nothing), past it refused at once.
TEST(TradeNames, aNamePastTheBoundIsRefusedBeforeMatching)
{
    const auto repeat = [](const std::string& text, std::size_t times) {
        std::string repeated;
        for (std::size_t i = 0; i < times; ++i) repeated += text;
        return repeated;
    };
    const rom::Release& release = facts::release("en red 1.0");
    // Gives the refusal's text, or "found" when nothing is thrown, which equals none of the
    // messages expected below. An exception of another type passes through and fails the test.
    const auto messageOf = [](const auto& find) {
        try {
            find();
        } catch (const cli::UnknownName& unknown) {
            return std::string(unknown.what());
        }
        return std::string("found");
    };
    // In UTF-8 this letter takes two bytes: 64 of them are 128 bytes, so a bound counted in bytes
    // would wrongly refuse atBound.
    const std::string atBound = repeat("\u00e9", cli::kLongestName), pastBound = atBound + "\u00e9";
    EXPECT_EQ(messageOf([&] { return cli::findSpecies(atBound); }), "no species is named '" + atBound + "'");
    EXPECT_EQ(messageOf([&] { return cli::findSpecies(pastBound); }),
              "a species name of 65 characters is refused: names are at most 64 characters long");
    EXPECT_EQ(messageOf([&] { return cli::findLocation(release, pastBound); }),
              "a location name of 65 characters is refused: names are at most 64 characters long");
    // 1 << 20 is 1048576 one-byte letters; the message gives their count and does not repeat the
    // name.
    EXPECT_EQ(messageOf([&] { return cli::findSpecies(repeat("a", 1 << 20)); }),
              "a species name of 1048576 characters is refused: names are at most 64 characters long");
}

TEST(TradeNames, aSlotIsDigitsOnly)
{
    const rom::Release& release = facts::release("en red 1.0");
    // A leading zero changes nothing, and the location's name in either case leads to the same
    // record as its number.
    for (const char* named : {"slot:1", "slot:01", "Route 2", "ROUTE 2"}) {
        SCOPED_TRACE(named);
        EXPECT_EQ(cli::findLocation(release, named).slot, 1);
    }
    // Signs, no digits, a space on either side and a hexadecimal prefix are refused, and so is a
    // number of digits alone that is far past 9, all with one message.
    for (const char* refused : {"slot:-0", "slot:-1", "slot:+1", "slot:", "slot: 1", "slot:1 ", "slot:0x1",
                                "slot:99999999999"}) {
        SCOPED_TRACE(refused);
        try {
            cli::findLocation(release, refused);
            ADD_FAILURE() << "found";
        } catch (const cli::UnknownName& unknown) {
            EXPECT_EQ(unknown.what(), "'" + std::string(refused) +
                                          "' is no slot: slot: takes the number of a record of the trade table, 0 to 9");
        }
    }
}

} // namespace
