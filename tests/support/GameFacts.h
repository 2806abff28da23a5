#pragma once

#include "core/RomImage.h"
#include "tests/support/ReleaseFacts.h"

#include <optional>
#include <string>
#include <vector>

// The game data of every official release (tests/data/gamedata.tsv): where
// the species' data, names, pictures, font and trader's words lie. A value
// the facts predict ('~') is taken as it stands; one they do not know ('?')
// is empty.
namespace facts {

struct PictureBankFact {
    char test; // '=' the code, '<' below the code, '*' any other
    int code;
    int bank;
};

struct GameDataFacts {
    std::string language, game, revision;
    bool built = false;
    std::optional<rom::Offset> baseStats;
    int baseStatsCount = 0;
    int baseStatsSize = 0;
    bool mewApart = false;                   // mew_base_stats is not '-'
    std::optional<rom::Offset> mewBaseStats; // where known
    int dexPos = 0, dimsPos = 0, frontPos = 0, backPos = 0;
    std::vector<PictureBankFact> pictureBanks;
    std::optional<rom::Offset> monsterNames;
    int monsterNameLength = 0;
    int monsterNamesCount = 0;
    std::optional<rom::Offset> font;
    std::string fontFormat;
    int fontTiles = 0;
    int fontFirstCode = 0;
    std::optional<rom::Offset> tradeTextPointers;
    int giveNameWram = 0, getNameWram = 0, nickWram = 0;
    std::optional<rom::Offset> pokedexOrder;
};

const std::vector<GameDataFacts>& gameData();

// The game data of the release; throws std::invalid_argument for one the
// facts do not have.
const GameDataFacts& gameData(const ReleaseFacts& release);

// The bank of species code `code`'s pictures, by the facts' rules.
int pictureBank(const GameDataFacts& data, int code);

} // namespace facts
