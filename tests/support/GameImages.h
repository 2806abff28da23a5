#pragma once

#include "tests/support/GameFacts.h"
#include "tests/support/PicturePacker.h"
#include "tests/support/ReleaseFacts.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Synthetic images that hold the game's tables where the facts
// (gamedata.tsv, evolution.tsv, pictures.md, textcodes.md) say a release
// keeps them: names, the Pokédex order, base stats with packed front
// pictures, the font, the trader's words and the evolution table. Where the
// facts do not know a table's offset, the image keeps it at an offset of the
// tests' own choosing. No game data is in them: the names are letters, the
// evolutions the tests' own but for the four trade evolutions the games have
// (Kadabra, Graveler, Machoke and Haunter into Alakazam, Golem, Machamp and
// Gengar).
namespace facts {

// Where an image keeps the tables; -1 for none.
struct GameLayout {
    rom::Offset baseStats = -1;
    rom::Offset mewBaseStats = -1;
    rom::Offset monsterNames = -1;
    rom::Offset font = -1;
    rom::Offset tradeTextPointers = -1;
    rom::Offset pokedexOrder = -1;
    rom::Offset evolutionPointers = -1;
};

// What a test chooses in place of the image's own contents, by species code.
struct GameImageChoices {
    // Names of A-Z, or of the kana nameCodes knows.
    std::map<int, std::string> names;
    // Evolution entries, without their end.
    std::map<int, std::vector<std::uint8_t>> evolutions;
};

// The species a trade text names, by code, in every image: the player gives
// a Bulbasaur and gets a Mew.
inline constexpr std::uint8_t kGivenInTexts = 0x99;
inline constexpr std::uint8_t kReceivedInTexts = 0x15;

struct GameImage {
    std::vector<std::uint8_t> bytes;
    GameLayout layout;
    std::map<int, std::vector<std::uint8_t>> nameCodes; // by species code, 1 ... count
    std::map<int, std::string> names;                   // the same, as text
    std::map<int, pictures::Pixels> pictures;           // by species code, every species
    // What the trader of each dialog set says, in order (TradeTextKind),
    // naming kGivenInTexts and kReceivedInTexts.
    std::array<std::array<std::string, 5>, 3> texts;
    // Every species code's evolution entries, without their end, and where
    // they lie (after them a short list of moves, as in the games).
    std::map<int, std::vector<std::uint8_t>> evolutions;
    std::map<int, rom::Offset> evolutionLists;
};

GameImage makeGameImage(const ReleaseFacts& release, const GameImageChoices& choices = {});

// Evolution entries as the games store them: level (3 bytes), item (4), trade (3).
std::vector<std::uint8_t> levelEvolution(int level, std::uint8_t species);
std::vector<std::uint8_t> itemEvolution(int item, int level, std::uint8_t species);
std::vector<std::uint8_t> tradeEvolution(int level, std::uint8_t species);

// The code of a species by its constant name (species.tsv): "GRAVELER" 0x27.
std::uint8_t speciesCode(const std::string& constant);

// The codes of a name written in A-Z, or in the kana ア-コ and ゴ
// (charsets.md); throws std::invalid_argument for another character.
std::vector<std::uint8_t> nameCodes(bool kana, const std::string& text);

// The byte at `row` of the font tile that draws `code` in every image.
std::uint8_t fontByte(int code, int row);

// Name letters in the facts' characters: A-Z at 0x80 in every Latin set,
// ア-コ at 0x80 in kana (charsets.md); "ABC" or "アイウ" from `first` on,
// after the last letter the first again.
std::vector<std::uint8_t> letterCodes(bool kana, int first, int count);
std::string lettersText(bool kana, int first, int count);

} // namespace facts
