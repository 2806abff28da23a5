/*
 * Parses gamedata.tsv into one GameDataFacts per row, then tells which row belongs to a release
 * and which bank its rules give for a code. The value cells lose their mark in predicted() and are
 * converted by column position. Rows are loaded once, at the first call of gameData(), and stay in
 * place afterwards, so the references returned remain valid.
 */
#include "tests/support/GameFacts.h"

#include <sstream>
#include <stdexcept>

namespace facts {

namespace {

// A value of the file: "~" marks a prediction, taken as it stands.
std::string predicted(std::string cell)
{
    if (!cell.empty() && cell[0] == '~') cell.erase(0, 1);
    return cell;
}

// Base 0 lets the prefix choose: "0x1C" and "28" both give 28, and a leading 0 alone means octal.
// A "?" or "-" holds no number and throws std::invalid_argument.
int number(const std::string& cell) { return static_cast<int>(std::stol(predicted(cell), nullptr, 0)); }

std::optional<rom::Offset> offset(const std::string& cell)
{
    const std::string value = predicted(cell);
    if (value == "?" || value == "-") return std::nullopt;
    // Base 16 with or without the prefix: "4000" is 0x4000.
    return static_cast<rom::Offset>(std::stol(value, nullptr, 16));
}

// "=0x15:0x1;<0x1F:0x9;*:0xD"
std::vector<PictureBankFact> bankRules(const std::string& cell)
{
    std::vector<PictureBankFact> rules;
    std::stringstream list(predicted(cell));
    for (std::string rule; std::getline(list, rule, ';');) {
        const auto colon = rule.find(':');
        const int bank = static_cast<int>(std::stol(rule.substr(colon + 1), nullptr, 16));
        // In "<0x1F:0x9" the colon is at 5, so the four characters after the test are the code,
        // 0x1F, and the rest is bank 9. A "*" rule has no code; its 0 is a filler.
        const int code = rule[0] == '*' ? 0 : static_cast<int>(std::stol(rule.substr(1, colon - 1), nullptr, 16));
        rules.push_back({rule[0], code, bank});
    }
    return rules;
}

std::vector<GameDataFacts> load()
{
    std::vector<GameDataFacts> all;
    for (const auto& row : readTable("gamedata.tsv")) {
        GameDataFacts data;
        data.language = row.at(0);
        data.game = row.at(1);
        data.revision = row.at(2);
        data.baseStats = offset(row.at(3));
        data.baseStatsCount = number(row.at(4));
        data.baseStatsSize = number(row.at(5));
        // A "?" leaves the offset empty just as "-" does, but still sets mewApart, so the two
        // fields together tell unknown from absent.
        data.mewApart = predicted(row.at(6)) != "-";
        data.mewBaseStats = offset(row.at(6));
        data.dexPos = number(row.at(7));
        data.dimsPos = number(row.at(8));
        data.frontPos = number(row.at(9));
        data.backPos = number(row.at(10));
        data.pictureBanks = bankRules(row.at(11));
        data.monsterNames = offset(row.at(12));
        data.monsterNameLength = number(row.at(13));
        data.monsterNamesCount = number(row.at(14));
        data.font = offset(row.at(15));
        data.fontFormat = predicted(row.at(16));
        data.fontTiles = number(row.at(17));
        data.fontFirstCode = number(row.at(18));
        data.tradeTextPointers = offset(row.at(19));
        data.giveNameWram = number(row.at(20));
        data.getNameWram = number(row.at(21));
        data.nickWram = number(row.at(22));
        data.pokedexOrder = offset(row.at(23));
        data.built = row.at(24) == "built";
        all.push_back(data);
    }
    return all;
}

} // namespace

const std::vector<GameDataFacts>& gameData()
{
    static const std::vector<GameDataFacts> all = load();
    return all;
}

const GameDataFacts& gameData(const ReleaseFacts& release)
{
    for (const GameDataFacts& data : gameData()) {
        if (data.language == release.language && data.game == release.game && data.revision == release.revision) {
            return data;
        }
    }
    throw std::invalid_argument("no game data for " + label(release) + " in the facts");
}

int pictureBank(const GameDataFacts& data, int code)
{
    // The first rule that holds wins, so their order matters: with "=0x15:0x1;<0x1F:0x9;*:0xD",
    // code 0x15 gives bank 1 although it is also below 0x1F, 0x14 gives 9, and 0x1F falls through
    // to 0xD.
    for (const PictureBankFact& rule : data.pictureBanks) {
        if ((rule.test == '=' && code == rule.code) || (rule.test == '<' && code < rule.code) || rule.test == '*') {
            return rule.bank;
        }
    }
    throw std::invalid_argument("no picture bank rule for a code");
}

} // namespace facts
