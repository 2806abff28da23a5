/*
 * Pairs an image with a release or a refusal; the release comes first because the record check
 * needs its table offset.
 */
#include "core/OpenDecision.h"

#include "core/TradeRecords.h"

namespace rom {

OpenDecision decideOpen(const RomImage& image)
{
    const Release* release = identifyRelease(image);
    if (!release) return {nullptr, OpenRefusal::NoRelease};
    // identifyRelease can return a candidate that scored 0, so an image cut short gets this far.
    if (!holdsEveryTradeRecord(image, *release)) return {nullptr, OpenRefusal::EndsBeforeTradeRecords};
    return {release, std::nullopt};
}

std::string_view refusalReason(OpenRefusal refusal)
{
    switch (refusal) {
    case OpenRefusal::NoRelease: return "It is no Pok\u00e9mon Red, Blue or Yellow ROM";
    case OpenRefusal::EndsBeforeTradeRecords: return "It ends before its trade records";
    }
    return {};
}

} // namespace rom
