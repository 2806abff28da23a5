#include "core/TradeListing.h"

#include "core/ByteCompare.h"
#include "core/NicknameCodec.h"

#include <algorithm>

namespace rom {

namespace {

// The bytes a trade's save writes, relative to its record: the two species,
// the dialog byte and the name.
bool isTradeByte(Offset relative, const RecordLayout& layout)
{
    return relative == kGivenSpeciesByte || relative == kOfferedSpeciesByte || relative == kDialogByte ||
           (relative >= kNicknameByte && relative < kNicknameByte + layout.nameWritten);
}

} // namespace

std::string offsetText(Offset offset)
{
    // Written digit by digit rather than by printf, which would be most of
    // what the page's core downloads.
    constexpr char kDigits[] = "0123456789ABCDEF";
    auto value = static_cast<unsigned>(offset);
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "$" + digits;
}

std::vector<ShownTrade> showTrades(const RomImage& image, const Release& release)
{
    std::vector<ShownTrade> trades;
    for (const TradeLocation& location : tradeLocations(release.game)) {
        const Offset offset = recordOffset(release, location);
        trades.push_back({location, offset, readTradeSpecies(image, offset), shownNickname(image, release, offset),
                          image.bytes()[static_cast<std::size_t>(offset + kDialogByte)]});
    }
    return trades;
}

TradeDifferences compareTrades(const RomImage& original, const RomImage& modified, const Release& release)
{
    TradeDifferences differences;
    differences.otherBytes = original.size() != modified.size();
    const auto a = original.bytes();
    const auto b = modified.bytes();
    const std::size_t common = std::min(a.size(), b.size());

    // Which listed record, if any, holds each byte that differs.
    const auto locations = tradeLocations(release.game);
    std::vector<bool> differs(locations.size(), false);
    for (std::size_t at = nextDifference(a, b, 0); at < common; at = nextDifference(a, b, at + 1)) {
        bool inTrade = false;
        for (std::size_t i = 0; i < locations.size() && !inTrade; ++i) {
            const Offset relative = static_cast<Offset>(at) - recordOffset(release, locations[i]);
            inTrade = isTradeByte(relative, release.layout);
            if (inTrade) differs[i] = true;
        }
        differences.otherBytes = differences.otherBytes || !inTrade;
    }
    for (std::size_t i = 0; i < locations.size(); ++i) {
        if (differs[i]) differences.trades.push_back(locations[i]);
    }
    return differences;
}

} // namespace rom
