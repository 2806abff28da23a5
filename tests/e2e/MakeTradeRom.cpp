// Writes a synthetic trade ROM for the end-to-end test and the screenshot:
//   make_trade_rom FILE LETTER     (LETTER is R, B or Y: an English-style image)
//   make_trade_rom FILE RELEASE    (a release of the facts, such as "fr red 1.0")
#include "tests/support/ReleaseFacts.h"
#include "tests/support/TestImages.h"
#include "tests/support/TradeRoms.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

std::vector<std::uint8_t> imageOf(const std::string& what)
{
    if (what.size() == 1) return traderoms::makeTradeRom(what[0]);
    return facts::makeImage(facts::find(what));
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3 || argv[2][0] == '\0') {
        std::fprintf(stderr, "usage: make_trade_rom FILE R|B|Y|\"LANGUAGE GAME REVISION\"\n");
        return 2;
    }
    try {
        testimages::writeFile(argv[1], imageOf(argv[2]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_trade_rom: %s\n", error.what());
        return 1;
    }
    return 0;
}
