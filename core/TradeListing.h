#pragma once

#include "core/Release.h"
#include "core/RomImage.h"
#include "core/TradeRecords.h"

#include <string>
#include <vector>

namespace rom {

// A record's offset as the status bar writes it: "$71B89".
std::string offsetText(Offset offset);

// One trade of the location list as the window shows it.
struct ShownTrade {
    TradeLocation location;
    Offset offset;
    TradeSpecies species;
    std::string nickname; // the stored name, cut to the characters the game shows
    std::uint8_t dialog = 0; // the stored dialog byte, whatever it names
};

// Every trade of the release's location list, in list order. The image must
// hold every record (holdsEveryTradeRecord).
std::vector<ShownTrade> showTrades(const RomImage& image, const Release& release);

// What differs between two images of one release: the listed trades whose
// species, dialog or name bytes (the bytes a trade's save writes) differ, in list
// order, and whether any other byte differs or the sizes do. Both images
// must hold every record.
struct TradeDifferences {
    std::vector<TradeLocation> trades;
    bool otherBytes = false;
};
TradeDifferences compareTrades(const RomImage& original, const RomImage& modified, const Release& release);

} // namespace rom
