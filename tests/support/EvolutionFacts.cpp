/*
 * Parses evolution.tsv into one EvolutionFacts per row and finds the row of a given release.
 * load() takes the cells by position, so the column order of the table is part of this code, and
 * rule() turns the trade evolution cell into a kind with its prefixes or codes. The table is
 * parsed at the first call of evolution() and kept until the program ends, so the references
 * handed out stay good; a number that does not parse throws out of that call.
 */
#include "tests/support/EvolutionFacts.h"

#include <sstream>
#include <stdexcept>

namespace facts {

namespace {

int hex(const std::string& text) { return static_cast<int>(std::stol(text, nullptr, 16)); }

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::stringstream list(text);
    for (std::string part; std::getline(list, part, separator);) parts.push_back(part);
    return parts;
}

// "none", "?", "name:86|928F", "species:26,27,29,93", any of them after '~'.
TradeEvolutionFacts rule(std::string cell)
{
    TradeEvolutionFacts facts;
    facts.predicted = !cell.empty() && cell[0] == '~';
    // The mark goes before the comparisons, so "~none" is read as "none" with predicted set.
    if (facts.predicted) cell.erase(0, 1);
    using Kind = TradeEvolutionFacts::Kind;
    if (cell == "none") {
        facts.kind = Kind::None;
    } else if (cell == "?") {
        facts.kind = Kind::Unknown;
    } else if (cell.starts_with("name:")) {
        facts.kind = Kind::Name;
        for (const std::string& prefix : split(cell.substr(5), '|')) {
            std::vector<std::uint8_t> codes;
            // Two hex digits make a byte: "928F" gives 0x92, then 0x8F.
            for (std::size_t i = 0; i + 1 < prefix.size(); i += 2) {
                codes.push_back(static_cast<std::uint8_t>(hex(prefix.substr(i, 2))));
            }
            facts.namePrefixes.push_back(codes);
        }
    } else if (cell.starts_with("species:")) {
        facts.kind = Kind::Species;
        for (const std::string& code : split(cell.substr(8), ',')) {
            // Hex without a prefix: "26" is 0x26, which is 38.
            facts.speciesCodes.push_back(static_cast<std::uint8_t>(hex(code)));
        }
    } else {
        // An unfamiliar form stops the load instead of passing for Unknown, which is kept for "?".
        throw std::runtime_error("evolution.tsv: a trade evolution rule the tests do not read: " + cell);
    }
    return facts;
}

std::vector<EvolutionFacts> load()
{
    std::vector<EvolutionFacts> all;
    for (const auto& row : readTable("evolution.tsv")) {
        EvolutionFacts facts;
        facts.language = row.at(0);
        facts.game = row.at(1);
        facts.revision = row.at(2);
        if (row.at(3) != "?") facts.pointers = static_cast<rom::Offset>(hex(row.at(3)));
        // Decimal, unlike the offset before it.
        facts.count = std::stoi(row.at(4));
        facts.tradeEvolution = rule(row.at(5));
        facts.built = row.at(6) == "built";
        all.push_back(facts);
    }
    return all;
}

} // namespace

const std::vector<EvolutionFacts>& evolution()
{
    static const std::vector<EvolutionFacts> all = load();
    return all;
}

const EvolutionFacts& evolution(const ReleaseFacts& release)
{
    for (const EvolutionFacts& facts : evolution()) {
        if (facts.language == release.language && facts.game == release.game && facts.revision == release.revision) {
            return facts;
        }
    }
    throw std::invalid_argument("no evolution facts for " + label(release));
}

} // namespace facts
