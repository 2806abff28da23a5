#pragma once

#include "core/GameIdentity.h"
#include "core/TradeRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace traderoms {

// One trade as the window shows it, with the bytes the record stores.
struct Trade {
    int givenSpecies;   // species list row of +0
    int offeredSpecies; // species list row of +1
    std::string nickname;
};

// The trade that a synthetic ROM holds at `row` of the game's location list:
// different species and nickname at every row.
Trade sampleTrade(int row);

// An image of the English game of `letter` ('R', 'B' or 'Y'), built from
// the facts, whose every listed trade record holds sampleTrade(row), its
// nickname ended by the terminator.
std::vector<std::uint8_t> makeTradeRom(char letter);

// The record offset of `row` in `game`'s location list.
rom::Offset recordOffset(rom::Game game, int row);

} // namespace traderoms
