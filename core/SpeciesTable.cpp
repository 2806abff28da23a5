/*
 * Translates between a species' list row, the code the ROM stores and the list name. One constant
 * table holds names and codes by row, and a 256-entry reverse map is built from it at compile
 * time, so finding the row of a code is a single array read. A compile-time check keeps the codes
 * distinct, without which the reverse map would lose a row. Lookups from a code answer nothing
 * when no row matches, while a lookup from a row outside the table throws. The data is constant,
 * so no call depends on an earlier one.
 */
#include "core/SpeciesTable.h"

#include <stdexcept>
#include <string>

namespace rom {

namespace {

// Species in their familiar numbering, with the code the ROM stores.
constexpr std::array<Species, kSpeciesCount> kSpeciesTable{{
    // name            code
    {"Missingno.",    0x00}, // 0
    {"Bulbasaur",     0x99}, // 1
    {"Ivysaur",       0x09}, // 2
    {"Venusaur",      0x9A}, // 3
    {"Charmander",    0xB0}, // 4
    {"Charmeleon",    0xB2}, // 5
    {"Charizard",     0xB4}, // 6
    {"Squirtle",      0xB1}, // 7
    {"Wartortle",     0xB3}, // 8
    {"Blastoise",     0x1C}, // 9
    {"Caterpie",      0x7B}, // 10
    {"Metapod",       0x7C}, // 11
    {"Butterfree",    0x7D}, // 12
    {"Weedle",        0x70}, // 13
    {"Kakuna",        0x71}, // 14
    {"Beedrill",      0x72}, // 15
    {"Pidgey",        0x24}, // 16
    {"Pidgeotto",     0x96}, // 17
    {"Pidgeot",       0x97}, // 18
    {"Rattata",       0xA5}, // 19
    {"Raticate",      0xA6}, // 20
    {"Spearow",       0x05}, // 21
    {"Fearow",        0x23}, // 22
    {"Ekans",         0x6C}, // 23
    {"Arbok",         0x2D}, // 24
    {"Pikachu",       0x54}, // 25
    {"Raichu",        0x55}, // 26
    {"Sandshrew",     0x60}, // 27
    {"Sandslash",     0x61}, // 28
    {"Nidoran (f)",   0x0F}, // 29
    {"Nidorina",      0xA8}, // 30
    {"Nidoqueen",     0x10}, // 31
    {"Nidoran (m)",   0x03}, // 32
    {"Nidorino",      0xA7}, // 33
    {"Nidoking",      0x07}, // 34
    {"Clefairy",      0x04}, // 35
    {"Clefable",      0x8E}, // 36
    {"Vulpix",        0x52}, // 37
    {"Ninetales",     0x53}, // 38
    {"Jigglypuff",    0x64}, // 39
    {"Wigglytuff",    0x65}, // 40
    {"Zubat",         0x6B}, // 41
    {"Golbat",        0x82}, // 42
    {"Oddish",        0xB9}, // 43
    {"Gloom",         0xBA}, // 44
    {"Vileplume",     0xBB}, // 45
    {"Paras",         0x6D}, // 46
    {"Parasect",      0x2E}, // 47
    {"Venonat",       0x41}, // 48
    {"Venomoth",      0x77}, // 49
    {"Diglett",       0x3B}, // 50
    {"Dugtrio",       0x76}, // 51
    {"Meowth",        0x4D}, // 52
    {"Persian",       0x90}, // 53
    {"Psyduck",       0x2F}, // 54
    {"Golduck",       0x80}, // 55
    {"Mankey",        0x39}, // 56
    {"Primeape",      0x75}, // 57
    {"Growlithe",     0x21}, // 58
    {"Arcanine",      0x14}, // 59
    {"Poliwag",       0x47}, // 60
    {"Poliwhirl",     0x6E}, // 61
    {"Poliwrath",     0x6F}, // 62
    {"Abra",          0x94}, // 63
    {"Kadabra",       0x26}, // 64
    {"Alakazam",      0x95}, // 65
    {"Machop",        0x6A}, // 66
    {"Machoke",       0x29}, // 67
    {"Machamp",       0x7E}, // 68
    {"Bellsprout",    0xBC}, // 69
    {"Weepinbell",    0xBD}, // 70
    {"Victreebel",    0xBE}, // 71
    {"Tentacool",     0x18}, // 72
    {"Tentacruel",    0x9B}, // 73
    {"Geodude",       0xA9}, // 74
    {"Graveler",      0x27}, // 75
    {"Golem",         0x31}, // 76
    {"Ponyta",        0xA3}, // 77
    {"Rapidash",      0xA4}, // 78
    {"Slowpoke",      0x25}, // 79
    {"Slowbro",       0x08}, // 80
    {"Magnemite",     0xAD}, // 81
    {"Magneton",      0x36}, // 82
    {"Farfetch'd",    0x40}, // 83
    {"Doduo",         0x46}, // 84
    {"Dodrio",        0x74}, // 85
    {"Seel",          0x3A}, // 86
    {"Dewgong",       0x78}, // 87
    {"Grimer",        0x0D}, // 88
    {"Muk",           0x88}, // 89
    {"Shellder",      0x17}, // 90
    {"Cloyster",      0x8B}, // 91
    {"Gastly",        0x19}, // 92
    {"Haunter",       0x93}, // 93
    {"Gengar",        0x0E}, // 94
    {"Onix",          0x22}, // 95
    {"Drowzee",       0x30}, // 96
    {"Hypno",         0x81}, // 97
    {"Krabby",        0x4E}, // 98
    {"Kingler",       0x8A}, // 99
    {"Voltorb",       0x06}, // 100
    {"Electrode",     0x8D}, // 101
    {"Exeggcute",     0x0C}, // 102
    {"Exeggutor",     0x0A}, // 103
    {"Cubone",        0x11}, // 104
    {"Marowak",       0x91}, // 105
    {"Hitmonlee",     0x2B}, // 106
    {"Hitmonchan",    0x2C}, // 107
    {"Lickitung",     0x0B}, // 108
    {"Koffing",       0x37}, // 109
    {"Weezing",       0x8F}, // 110
    {"Rhyhorn",       0x12}, // 111
    {"Rhydon",        0x01}, // 112
    {"Chansey",       0x28}, // 113
    {"Tangela",       0x1E}, // 114
    {"Kangaskhan",    0x02}, // 115
    {"Horsea",        0x5C}, // 116
    {"Seadra",        0x5D}, // 117
    {"Goldeen",       0x9D}, // 118
    {"Seaking",       0x9E}, // 119
    {"Staryu",        0x1B}, // 120
    {"Starmie",       0x98}, // 121
    {"Mr. Mime",      0x2A}, // 122
    {"Scyther",       0x1A}, // 123
    {"Jynx",          0x48}, // 124
    {"Electabuzz",    0x35}, // 125
    {"Magmar",        0x33}, // 126
    {"Pinsir",        0x1D}, // 127
    {"Tauros",        0x3C}, // 128
    {"Magikarp",      0x85}, // 129
    {"Gyarados",      0x16}, // 130
    {"Lapras",        0x13}, // 131
    {"Ditto",         0x4C}, // 132
    {"Eevee",         0x66}, // 133
    {"Vaporeon",      0x69}, // 134
    {"Jolteon",       0x68}, // 135
    {"Flareon",       0x67}, // 136
    {"Porygon",       0xAA}, // 137
    {"Omanyte",       0x62}, // 138
    {"Omastar",       0x63}, // 139
    {"Kabuto",        0x5A}, // 140
    {"Kabutops",      0x5B}, // 141
    {"Aerodactyl",    0xAB}, // 142
    {"Snorlax",       0x84}, // 143
    {"Articuno",      0x4A}, // 144
    {"Zapdos",        0x4B}, // 145
    {"Moltres",       0x49}, // 146
    {"Dratini",       0x58}, // 147
    {"Dragonair",     0x59}, // 148
    {"Dragonite",     0x42}, // 149
    {"Mewtwo",        0x83}, // 150
    {"Mew",           0x15}, // 151
}};

// Marks each code in a table of flags and fails on the first one already marked. Being constexpr,
// it can run inside the static_assert below.
constexpr bool codesAreDistinct(const std::array<Species, kSpeciesCount>& table)
{
    // One flag for each value a byte can take, so no code can index past the end.
    std::array<bool, 256> seen{};
    for (const auto& species : table) {
        if (seen[species.code]) return false;
        seen[species.code] = true;
    }
    return true;
}
// If two rows shared a code, the map below would keep the later row, and the earlier row's code
// would come back as another species.
static_assert(codesAreDistinct(kSpeciesTable), "a code must name one species only");

// The row of every code, -1 for a code without one: identifying a release
// looks up every species byte of several tables.
constexpr std::array<std::int16_t, 256> kRowOfCode = [] {
    // The entries are 16 bits wide and signed: rows run to 151, past what a signed byte holds, and
    // -1 must fit too.
    std::array<std::int16_t, 256> rows{};
    // Zero cannot mark a code without a row, because row 0 is itself an entry of the table, with
    // code 0x00.
    rows.fill(-1);
    for (std::size_t row = 0; row < kSpeciesTable.size(); ++row) {
        // Row 1 has code 0x99, so entry 0x99 becomes 1; no row has code 0x1F, so that entry stays
        // -1.
        rows[kSpeciesTable[row].code] = static_cast<std::int16_t>(row);
    }
    return rows;
}();

} // namespace

// The reference is to constant static data, so it stays valid for the whole run and nothing is
// copied.
const std::array<Species, kSpeciesCount>& speciesTable() { return kSpeciesTable; }

// Code 0x15 gives 151. Code 0x00 gives 0, which is a real row, so callers must test whether there
// is a value, not whether it is zero.
std::optional<int> codeToSpeciesIndex(std::uint8_t code)
{
    const int row = kRowOfCode[code];
    if (row < 0) return std::nullopt;
    return row;
}

// Undoes codeToSpeciesIndex: since codes are distinct, a row turned into its code and back is the
// same row.
std::uint8_t speciesIndexToCode(int index)
{
    // The range is checked before the cast below, which would turn a negative index into a huge
    // one.
    if (index < 0 || index >= kSpeciesCount) {
        throw std::out_of_range("No species has the list position " + std::to_string(index) + ".");
    }
    return kSpeciesTable[static_cast<std::size_t>(index)].code;
}

// Takes what RomImage::readByte returns as it is. An absent byte and a code without a row give the
// same empty answer, so a caller that must tell them apart has to look at the byte itself.
std::optional<int> speciesRowOf(std::optional<std::uint8_t> code)
{
    return code ? codeToSpeciesIndex(*code) : std::nullopt;
}

// Goes through speciesRowOf, so the name and the selected row agree: 0x54 gives row 25 and so
// "Pikachu".
std::optional<std::string_view> speciesNameOf(std::optional<std::uint8_t> code)
{
    const auto row = speciesRowOf(code);
    if (!row) return std::nullopt;
    // The view points at a string literal, so it outlives the call.
    return kSpeciesTable[static_cast<std::size_t>(*row)].name;
}

} // namespace rom
