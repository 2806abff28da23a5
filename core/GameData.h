#pragma once

#include "core/RomImage.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rom {

// Game Boy banks: the second half of the address space shows one 16 KiB bank
// of the cartridge at a time.
inline constexpr Offset kBankSize = 0x4000;
inline constexpr std::uint16_t kBankWindowStart = 0x4000;
inline constexpr std::uint16_t kBankWindowEnd = 0x7FFF;

// The file offset of a bank-relative address (0x4000-0x7FFF); nothing for an
// address outside the bank window.
std::optional<Offset> bankOffset(int bank, std::uint16_t address);

// The bank a file offset lies in.
int bankOf(Offset offset);

// A bank-relative address as the game stores it: two bytes, low first.
inline constexpr Offset kAddressBytes = 2;
std::optional<std::uint16_t> readAddress(const RomImage& image, Offset at);

// One rule of the picture banks, tried in order: the bank of a species'
// pictures by its code.
struct PictureBankRule {
    enum class Test { Equal, Below, Otherwise };
    Test test;
    std::uint8_t code; // unused by Otherwise
    std::uint8_t bank;
};

// A run of voiced kana codes, drawn as a plain kana with a mark in the tile
// row above: codes first ... last draw base ... base + (last - first).
struct VoicedKana {
    std::uint8_t first;
    std::uint8_t last;
    std::uint8_t base;
    std::uint8_t mark; // the code of the mark's own tile (゛ or ゜)
};

enum class FontFormat { OneBitPerPixel };

// Whether the game evolves a Pokémon received in an in-game trade at once:
// the game checks the received species by its name as the names table holds
// it, or by its code, before walking its evolution entries.
struct TradeEvolutionRule {
    enum class Kind {
        Never,        // no check: a traded Pokémon stays as it is
        NamePrefixes, // the species' name starts with one of namePrefixes
        SpeciesCodes, // the species' code is one of speciesCodes
        Unknown,      // what the release's game does is not known
    };
    Kind kind;
    std::span<const std::span<const std::uint8_t>> namePrefixes{};
    std::span<const std::uint8_t> speciesCodes{};
};

// The game's data a release keeps for showing species, their names and
// pictures, its font, the trader's words and what a traded Pokémon evolves
// into. An offset left empty is not known for the release: the image is
// searched for what that table holds.
struct GameData {
    // The base stats, one entry per Pokédex number from No. 1.
    std::optional<Offset> baseStats;
    int baseStatsCount;
    Offset baseStatsSize;
    // Red, Green and Blue keep Mew's entry apart from the others.
    bool mewApart;
    std::optional<Offset> mewBaseStats;
    // The bytes of an entry: its Pokédex number, its picture's size (width
    // and height in tiles, a nibble each), its pictures' addresses.
    Offset dexByte;
    Offset sizeByte;
    Offset frontPictureByte;
    Offset backPictureByte;
    std::span<const PictureBankRule> pictureBanks;

    // One name field per species code from 1, padded with the terminator.
    std::optional<Offset> monsterNames;
    Offset monsterNameLength;
    int monsterNamesCount;
    // A name every release's table holds (Mew's), as codes, for finding
    // the table where its offset is not known.
    std::uint8_t anchorNameCode;
    std::span<const std::uint8_t> anchorName;

    // The font: 8 bytes a tile, tile n drawing code fontFirstCode + n.
    std::optional<Offset> font;
    FontFormat fontFormat;
    int fontTiles;
    std::uint8_t fontFirstCode;
    std::span<const VoicedKana> voicedKana;

    // The trader's words: per dialog set the address of its five texts'
    // addresses, all in the bank of this table.
    std::optional<Offset> tradeTextPointers;
    // The RAM addresses a text names the two species by.
    std::uint16_t givenNameRam;
    std::uint16_t receivedNameRam;
    std::uint16_t nicknameRam;
    // Whether a text may run another one in another bank (text_far).
    bool farTexts;
    // What the text codes that print words print, as codes: "POKé" or
    // "ポケモン" (0x54), and 0x4A's word where the release has one.
    std::span<const std::uint8_t> pokemonWord;
    std::span<const std::uint8_t> code4AWord;
    // How the ellipsis tile (0x75) reads as text.
    std::string_view ellipsis;

    // The Pokédex number of each species code from 1 (0: no species).
    std::optional<Offset> pokedexOrder;

    // Each species' evolution entries: per species code from 1 the address
    // of its entries, in the bank of this table.
    std::optional<Offset> evolutionPointers;
    int evolutionPointersCount;
    TradeEvolutionRule tradeEvolution;
};

// The bank of the pictures of species `code`, by the release's rules.
std::optional<std::uint8_t> pictureBank(const GameData& data, std::uint8_t code);

} // namespace rom
