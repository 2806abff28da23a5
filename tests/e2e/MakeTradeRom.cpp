// Writes a synthetic trade ROM for the end-to-end test and the screenshot:
//   make_trade_rom FILE LETTER     (LETTER is R, B or Y)
#include "TestImages.h"
#include "TradeRoms.h"

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    if (argc != 3 || argv[2][0] == '\0' || argv[2][1] != '\0') {
        std::fprintf(stderr, "usage: make_trade_rom FILE R|B|Y\n");
        return 2;
    }
    try {
        testimages::writeFile(argv[1], traderoms::makeTradeRom(argv[2][0]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_trade_rom: %s\n", error.what());
        return 1;
    }
    return 0;
}
