#include "core/GameTables.h"

#include "core/CharacterSets.h"
#include "core/FrontPicture.h"
#include "core/SpeciesTable.h"
#include "core/TradeEvolution.h"
#include "core/TradeRecords.h"
#include "core/TradeTexts.h"

#include <algorithm>

namespace rom {

namespace {

constexpr int kMewNumber = kSpeciesCount - 1;

// The bytes a search looks at: the image, up to the largest cartridge.
std::span<const std::uint8_t> searched(const RomImage& image)
{
    const auto bytes = image.bytes();
    return bytes.first(std::min(bytes.size(), static_cast<std::size_t>(kSearchedBytes)));
}

bool validSize(std::uint8_t sizeByte)
{
    const int width = sizeByte >> 4;
    const int height = sizeByte & 0x0F;
    return width >= 1 && width <= kPictureBoxTiles && height >= 1 && height <= kPictureBoxTiles;
}

// A search's byte comparisons, at most a few per byte searched: no image
// makes a search slower than that.
class SearchBudget {
public:
    explicit SearchBudget(std::span<const std::uint8_t> bytes)
        : left_(kSearchStepsPerByte * static_cast<long long>(bytes.size()))
    {
    }
    bool spend() { return left_-- > 0; }

private:
    long long left_;
};

std::uint16_t addressAt(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at + 1] << 8 | bytes[at]);
}

// Entries whose number bytes count 1, 2, ... and whose picture sizes are
// sizes. Only a byte 1 starts a candidate, and a candidate's bytes 2, 3, ...
// start none, so the search reads each byte a bounded number of times.
std::optional<Offset> findBaseStats(std::span<const std::uint8_t> bytes, const GameData& data)
{
    const auto entry = static_cast<std::size_t>(data.baseStatsSize);
    const std::size_t length = entry * static_cast<std::size_t>(data.baseStatsCount);
    SearchBudget budget(bytes);
    for (std::size_t start = 0; start + length <= bytes.size(); ++start) {
        bool holds = true;
        for (int i = 0; holds && i < data.baseStatsCount; ++i) {
            if (!budget.spend()) return std::nullopt;
            const std::size_t at = start + static_cast<std::size_t>(i) * entry;
            holds = bytes[at + static_cast<std::size_t>(data.dexByte)] == i + 1 &&
                    validSize(bytes[at + static_cast<std::size_t>(data.sizeByte)]);
        }
        if (holds) return static_cast<Offset>(start);
    }
    return std::nullopt;
}

// Each species' Pokédex number at its code.
std::optional<Offset> findPokedexOrder(std::span<const std::uint8_t> bytes, const GameData& data)
{
    const auto length = static_cast<std::size_t>(data.monsterNamesCount);
    const auto& species = speciesTable();
    SearchBudget budget(bytes);
    for (std::size_t start = 0; start + length <= bytes.size(); ++start) {
        bool holds = true;
        for (int number = 1; holds && number < kSpeciesCount; ++number) {
            if (!budget.spend()) return std::nullopt;
            const std::uint8_t code = species[static_cast<std::size_t>(number)].code;
            holds = code >= 1 && code <= length && bytes[start + code - 1] == number;
        }
        if (holds) return static_cast<Offset>(start);
    }
    return std::nullopt;
}

// A name field: at least one character of the set, then only padding.
bool isNameField(std::span<const std::uint8_t> field, const CharacterTable& characters)
{
    std::size_t length = 0;
    while (length < field.size() && field[length] != kTerminator) {
        if (characters[field[length]].empty()) return false;
        ++length;
    }
    return length > 0 && std::all_of(field.begin() + static_cast<std::ptrdiff_t>(length), field.end(),
                                     [](std::uint8_t byte) { return byte == kTerminator; });
}

// Mew's name at Mew's code, and a name in every field.
std::optional<Offset> findMonsterNames(std::span<const std::uint8_t> bytes, const Release& release)
{
    const GameData& data = release.gameData;
    const auto field = static_cast<std::size_t>(data.monsterNameLength);
    const std::size_t length = field * static_cast<std::size_t>(data.monsterNamesCount);
    const std::size_t before = field * (data.anchorNameCode - 1U);
    std::vector<std::uint8_t> anchor(data.anchorName.begin(), data.anchorName.end());
    anchor.resize(field, kTerminator);
    const CharacterTable& characters = decodeTable(release.characterSet);
    SearchBudget budget(bytes);
    for (std::size_t start = 0; start + length <= bytes.size(); ++start) {
        if (!budget.spend()) return std::nullopt;
        if (!std::equal(anchor.begin(), anchor.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start + before))) {
            continue;
        }
        bool holds = true;
        for (std::size_t at = start; holds && at < start + length; at += field) {
            if (!budget.spend()) return std::nullopt;
            holds = isNameField(bytes.subspan(at, field), characters);
        }
        if (holds) return static_cast<Offset>(start);
    }
    return std::nullopt;
}

// An entry of Pokédex number 151 whose front picture, in the bank of Mew's
// pictures, decodes to the size the entry gives.
std::optional<Offset> findMewBaseStats(const RomImage& image, const GameData& data)
{
    const auto bytes = searched(image);
    const std::uint8_t mew = speciesIndexToCode(kMewNumber);
    const auto bank = pictureBank(data, mew);
    if (!bank) return std::nullopt;
    const auto entry = static_cast<std::size_t>(data.baseStatsSize);
    int checked = 0;
    for (std::size_t start = 0; start + entry <= bytes.size() && checked < kMostCandidates; ++start) {
        const std::uint8_t sizeByte = bytes[start + static_cast<std::size_t>(data.sizeByte)];
        if (bytes[start + static_cast<std::size_t>(data.dexByte)] != kMewNumber || !validSize(sizeByte)) continue;
        const auto picture =
            bankOffset(*bank, addressAt(bytes, start + static_cast<std::size_t>(data.frontPictureByte)));
        if (!picture || image.readByte(*picture) != sizeByte) continue;
        ++checked;
        if (unpackPicture(image, *picture)) return static_cast<Offset>(start);
    }
    return std::nullopt;
}

// In the bank of the trade records: three addresses of five addresses of
// texts that each end within the bound.
std::optional<Offset> findTradeTextPointers(const RomImage& image, const Release& release)
{
    const int bank = bankOf(release.tableOffset);
    const Offset bankStart = bank * kBankSize;
    const Offset bankEnd = std::min(bankStart + kBankSize, static_cast<Offset>(searched(image).size()));
    const auto inBank = [&](Offset at) -> std::optional<Offset> {
        const auto address = readAddress(image, at);
        const auto offset = address ? bankOffset(bank, *address) : std::nullopt;
        if (!offset || !image.holds(*offset, 1)) return std::nullopt;
        return offset;
    };
    const TextNames names{std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{}};
    int checked = 0;
    for (Offset start = bankStart; start + kDialogSets * kAddressBytes <= bankEnd && checked < kMostCandidates;
         ++start) {
        std::vector<Offset> texts;
        for (int set = 0; set < kDialogSets; ++set) {
            const auto list = inBank(start + set * kAddressBytes);
            for (int kind = 0; list && kind < kTradeTextKinds; ++kind) {
                if (const auto text = inBank(*list + kind * kAddressBytes)) texts.push_back(*text);
            }
        }
        if (texts.size() != std::size_t{kDialogSets} * kTradeTextKinds) continue;
        ++checked;
        const bool allRead = std::all_of(texts.begin(), texts.end(), [&](Offset text) {
            const TradeText read = runTextScript(image, release.gameData, text, names);
            return !read.cutShort && !read.codes.empty();
        });
        if (allRead) return start;
    }
    return std::nullopt;
}

bool inBankWindow(std::uint16_t address) { return address >= kBankWindowStart && address <= kBankWindowEnd; }

// Every species' evolution entries read through the table at `start`, and
// at least one species evolves: a table of addresses that all lead to
// nothing is some other table.
bool holdsEvolutionEntries(const RomImage& image, std::span<const std::uint8_t> bytes, std::size_t start,
                           std::size_t count)
{
    const int bank = bankOf(static_cast<Offset>(start));
    bool evolves = false;
    for (std::size_t i = 0; i < count; ++i) {
        const auto at = bankOffset(bank, addressAt(bytes, start + i * kAddressBytes));
        if (!at) return false;
        const auto entries = readEvolutionEntries(image, *at);
        if (!entries) return false;
        evolves = evolves || !entries->empty();
    }
    return evolves;
}

// In one bank other than the first (the game reads the table with its bank
// in the window), an address per species code into the bank window; such a
// run is a candidate, checked in depth by its entries.
std::optional<Offset> findEvolutionPointers(const RomImage& image, const GameData& data)
{
    const auto bytes = searched(image);
    const auto count = static_cast<std::size_t>(data.evolutionPointersCount);
    const std::size_t length = count * static_cast<std::size_t>(kAddressBytes);
    if (count == 0) return std::nullopt;
    SearchBudget budget(bytes);
    int checked = 0;
    for (auto start = static_cast<std::size_t>(kBankSize); start + length <= bytes.size() && checked < kMostCandidates;
         ++start) {
        if (bankOf(static_cast<Offset>(start)) != bankOf(static_cast<Offset>(start + length - 1))) continue;
        bool addresses = true;
        for (std::size_t i = 0; addresses && i < count; ++i) {
            if (!budget.spend()) return std::nullopt;
            addresses = inBankWindow(addressAt(bytes, start + i * kAddressBytes));
        }
        if (!addresses) continue;
        ++checked;
        if (holdsEvolutionEntries(image, bytes, start, count)) return static_cast<Offset>(start);
    }
    return std::nullopt;
}

} // namespace

GameTables findGameTables(const RomImage& image, const Release& release)
{
    const GameData& data = release.gameData;
    const auto bytes = searched(image);
    GameTables tables{.release = release};
    tables.baseStats = data.baseStats ? data.baseStats : findBaseStats(bytes, data);
    if (data.mewApart) tables.mewBaseStats = data.mewBaseStats ? data.mewBaseStats : findMewBaseStats(image, data);
    tables.monsterNames = data.monsterNames ? data.monsterNames : findMonsterNames(bytes, release);
    tables.font = data.font;
    tables.tradeTextPointers = data.tradeTextPointers ? data.tradeTextPointers : findTradeTextPointers(image, release);
    tables.pokedexOrder = data.pokedexOrder ? data.pokedexOrder : findPokedexOrder(bytes, data);
    tables.evolutionPointers = data.evolutionPointers ? data.evolutionPointers : findEvolutionPointers(image, data);
    return tables;
}

} // namespace rom
