#pragma once

#include "core/GameData.h"
#include "core/GameIdentity.h"
#include "core/RomImage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rom {

enum class Language { English, French, German, Spanish, Italian, Japanese };

// The character sets that the releases write names in. French and German
// share one font, Spanish and Italian another.
enum class CharacterSet { English, FrenchGerman, SpanishItalian, Japanese };

// Where a trade record keeps its parts, and how long its name may be.
struct RecordLayout {
    Offset recordSize;     // bytes from one record to the next
    Offset nameField;      // the name's bytes from +3, its terminator included
    Offset nameWritten;    // the name bytes a save writes, from +3
    std::size_t nameChars; // the most characters the game shows
};

// Where the cartridge header keeps the fields that tell releases apart.
inline constexpr Offset kTitleByte = 0x134;          // 16 bytes
inline constexpr Offset kDestinationByte = 0x14A;
inline constexpr Offset kVersionByte = 0x14C;
inline constexpr Offset kGlobalChecksumByte = 0x14E; // 2 bytes, high first

// Every trade table holds ten records; the location lists offer some of them.
inline constexpr int kTradeSlots = 10;

// The cartridge header fields that tell one release from another.
struct CartridgeHeader {
    std::array<std::uint8_t, 16> title;         // 0x134 ... 0x143
    std::uint8_t destination;                   // 0x14A: 0x00 Japan, 0x01 elsewhere
    std::uint8_t version;                       // 0x14C
    std::optional<std::uint16_t> globalChecksum; // 0x14E ... 0x14F; unknown for a few releases
};

// One official release: everything that differs between them.
struct Release {
    Language language;
    Game game;
    std::string_view revision;
    CartridgeHeader header;
    Offset tableOffset; // the record of slot 0
    RecordLayout layout;
    CharacterSet characterSet;
    GameData gameData; // species, names, pictures, font and trader's words
};

// "English", "French", "German", "Spanish", "Italian" or "Japanese".
std::string_view languageName(Language language);

// The game's name, followed by the language for every release but the
// English one: "Pokémon Red", "Pokémon Red (French)".
std::string releaseName(const Release& release);

// Every release we know, English first.
std::span<const Release> knownReleases();

// The English release of `game` (Red, Blue or Yellow), the one every image
// that no other release claims is edited as.
const Release& englishRelease(Game game);

// The release an image holds: the release whose header it carries, whole;
// otherwise, among the releases it may be (the Japanese release of a Japanese
// title, the English release of the game named at 0x13C, that game's other
// languages), the one whose trade table is the most plausible, the first of
// them on a tie. Nothing when the image may be none.
const Release* identifyRelease(const RomImage& image);

// What each part of a record counts for in tablePlausibility. Hacks change
// species, so a species byte weighs least; the dialog byte is rarely changed,
// and a table read at another offset seldom has dialog bytes or names.
inline constexpr int kSpeciesPoints = 1;
inline constexpr int kDialogPoints = 2;
inline constexpr int kNamePoints = 2;

// How much the ten records at the release's table look like its trades: for
// each, points for each species byte with a row in the species lists, for a
// dialog byte that names one of the games' dialog sets, and for a name of at
// least one character of the release's set that ends within its field (or
// fills a field that the game terminates itself). 0 for a table that does
// not fit in the image.
int tablePlausibility(const RomImage& image, const Release& release);

} // namespace rom
