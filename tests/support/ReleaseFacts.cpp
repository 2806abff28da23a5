/*
 * Parses the tab-separated fact files and serves them as release and species facts, then turns a
 * release's facts into bytes of a synthetic image. The release list joins two tables on language,
 * game and revision; the species tables come from a third file. Both are built on first use and
 * kept in function-local statics, so references handed out stay valid for the rest of the run. A
 * missing file, a missing column or an unknown name ends in an exception, not in a default value.
 */
#include "tests/support/ReleaseFacts.h"

#include "tests/support/TestImages.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace facts {

std::vector<std::vector<std::string>> readTable(const std::string& name)
{
    std::ifstream in(std::string(KELVANE_FACTS_DIR) + "/" + name);
    if (!in) throw std::runtime_error("test could not read the facts file " + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        // Skipped before the header test, so comment lines may stand above the column names; the
        // first line left over counts as the header whatever it holds.
        if (line.empty() || line[0] == '#') continue;
        if (header) { // the column names
            header = false;
            continue;
        }
        std::vector<std::string> cells;
        std::stringstream fields(line);
        // An empty cell between two tabs is kept, but std::getline yields nothing after a trailing
        // tab. Such a row comes back one cell short, and row.at on that column throws
        // std::out_of_range.
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

namespace {

// "0x71BFC?" and "~504f..." mark values not read from a build; the value
// itself is what the tests use.
std::string plain(std::string text)
{
    std::erase(text, '?');
    std::erase(text, '~');
    return text;
}

std::vector<std::uint8_t> hexBytes(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::vector<ReleaseFacts> load()
{
    std::vector<ReleaseFacts> releases;
    for (const auto& row : readTable("releases.tsv")) {
        ReleaseFacts release;
        release.language = row.at(0);
        release.game = row.at(1);
        release.revision = row.at(2);
        release.title = hexBytes(plain(row.at(5)));
        release.destination = static_cast<std::uint8_t>(std::stoi(row.at(6), nullptr, 16));
        release.version = static_cast<std::uint8_t>(std::stoi(row.at(7), nullptr, 16));
        // A "?" leaves the field at -1, which makeImage takes as a sign not to write a checksum.
        if (row.at(8) != "?") release.globalChecksum = std::stoi(row.at(8), nullptr, 16);
        release.size = std::stoul(row.at(9));
        release.tableOffset = static_cast<rom::Offset>(std::stol(row.at(10), nullptr, 16));
        releases.push_back(release);
    }
    for (const auto& row : readTable("records.tsv")) {
        // A record belongs to the release whose three key cells equal its own. Records keep the
        // order of the file, which matters to callers that take records.front().
        for (auto& release : releases) {
            if (release.language != row.at(0) || release.game != row.at(1) || release.revision != row.at(2)) continue;
            release.records.push_back({std::stoi(row.at(3)),
                                       static_cast<rom::Offset>(std::stol(plain(row.at(4)), nullptr, 16)),
                                       hexBytes(row.at(5)), row.at(6), row.at(7), row.at(9)});
        }
    }
    return releases;
}

} // namespace

const std::vector<ReleaseFacts>& releases()
{
    static const std::vector<ReleaseFacts> all = load();
    return all;
}

namespace {

// species.tsv, read once: (dex, code) in dex order, and dex by constant name.
struct SpeciesFacts {
    std::vector<std::pair<int, std::uint8_t>> codes;
    std::map<std::string, int> dexByName;
};

const SpeciesFacts& species()
{
    // One pass fills both lookups, so speciesCodes and dexNumber cannot disagree about a row.
    static const SpeciesFacts all = [] {
        SpeciesFacts facts;
        for (const auto& row : readTable("species.tsv")) {
            const int dex = std::stoi(row.at(0));
            facts.codes.emplace_back(dex, static_cast<std::uint8_t>(std::stoi(row.at(2), nullptr, 16)));
            facts.dexByName[row.at(1)] = dex;
        }
        return facts;
    }();
    return all;
}

} // namespace

const std::vector<std::pair<int, std::uint8_t>>& speciesCodes() { return species().codes; }

int dexNumber(const std::string& constant) { return species().dexByName.at(constant); }

rom::Language language(const ReleaseFacts& release)
{
    static const std::map<std::string, rom::Language> languages{
        {"en", rom::Language::English}, {"fr", rom::Language::French},  {"de", rom::Language::German},
        {"es", rom::Language::Spanish}, {"it", rom::Language::Italian}, {"jp", rom::Language::Japanese}};
    return languages.at(release.language);
}

rom::Game game(const ReleaseFacts& release)
{
    static const std::map<std::string, rom::Game> games{
        {"red", rom::Game::Red}, {"green", rom::Game::Green}, {"blue", rom::Game::Blue}, {"yellow", rom::Game::Yellow}};
    return games.at(release.game);
}

const ReleaseFacts& find(const std::string& label)
{
    for (const auto& release : releases()) {
        // The qualified name is needed: the parameter `label` hides the function of the same name.
        if (facts::label(release) == label) return release;
    }
    throw std::invalid_argument("no release \"" + label + "\" in the facts");
}

const rom::Release& release(const ReleaseFacts& facts)
{
    for (const rom::Release& release : rom::knownReleases()) {
        if (release.language == language(facts) && release.game == game(facts) && release.revision == facts.revision) {
            return release;
        }
    }
    throw std::invalid_argument("the core knows no release " + label(facts));
}

const rom::Release& release(const std::string& label) { return release(find(label)); }

std::vector<std::uint8_t> makeImage(const ReleaseFacts& release, std::size_t size, std::optional<std::uint8_t> fill)
{
    // The copies below are unchecked, so a size given by the caller must reach past the header and
    // the end of the last record.
    if (size == 0) size = release.size;
    // The pattern of the other synthetic images, without a letter of its own:
    // the title supplies it.
    std::vector<std::uint8_t> bytes = fill ? std::vector<std::uint8_t>(size, *fill) : testimages::makeBytes('\0', size);
    std::copy(release.title.begin(), release.title.end(), bytes.begin() + rom::kTitleByte);
    bytes[rom::kDestinationByte] = release.destination;
    bytes[rom::kVersionByte] = release.version;
    if (release.globalChecksum >= 0) {
        // High byte first, unlike the pointers in the image: a checksum of 0x1234 is stored as
        // 0x12, 0x34.
        bytes[rom::kGlobalChecksumByte] = static_cast<std::uint8_t>(release.globalChecksum >> 8);
        bytes[rom::kGlobalChecksumByte + 1] = static_cast<std::uint8_t>(release.globalChecksum);
    }
    for (const auto& record : release.records) {
        std::copy(record.bytes.begin(), record.bytes.end(), bytes.begin() + record.offset);
    }
    return bytes;
}

std::string label(const ReleaseFacts& release)
{
    return release.language + " " + release.game + " " + release.revision;
}

} // namespace facts
