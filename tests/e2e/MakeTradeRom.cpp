// Writes a synthetic trade ROM for the end-to-end test and the screenshots:
//   make_trade_rom FILE LETTER     (LETTER is R, B or Y: an English-style image)
//   make_trade_rom FILE RELEASE    (a release of the facts, such as "fr red 1.0")
//   make_trade_rom FILE RELEASE --game-data
//                                  (the same with the game's tables the Game
//                                  Preview shows: names, pictures, font and
//                                  the trader's words, all synthetic)
#include "tests/support/GameImages.h"
#include "tests/support/ReleaseFacts.h"
#include "tests/support/TestImages.h"
#include "tests/support/TradeRoms.h"

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

namespace {

std::vector<std::uint8_t> imageOf(const std::string& what, bool gameData)
{
    if (gameData) {
        if (what.size() == 1) throw std::invalid_argument("--game-data needs a release of the facts");
        return facts::makeGameImage(facts::find(what)).bytes;
    }
    if (what.size() == 1) return traderoms::makeTradeRom(what[0]);
    return facts::makeImage(facts::find(what));
}

} // namespace

int main(int argc, char* argv[])
{
    const bool gameData = argc == 4 && std::string(argv[3]) == "--game-data";
    if ((argc != 3 && !gameData) || argv[2][0] == '\0') {
        std::fprintf(stderr, "usage: make_trade_rom FILE R|B|Y|\"LANGUAGE GAME REVISION\" [--game-data]\n");
        return 2;
    }
    try {
        testimages::writeFile(argv[1], imageOf(argv[2], gameData));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_trade_rom: %s\n", error.what());
        return 1;
    }
    return 0;
}
