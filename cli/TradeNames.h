#pragma once

#include "core/Release.h"
#include "core/TradeRecords.h"

#include <stdexcept>
#include <string_view>

namespace cli {

// The longest location or species name read, in characters: the longest
// listed is 19; a name past this is refused before any matching.
inline constexpr std::size_t kLongestName = 64;

// A name that names nothing: the message says so and offers the nearest.
class UnknownName : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The trade location of the release's list that `text` names as the list
// names it, in any case ("route 2", "CINNABAR ISLAND (1)"), or by its slot in
// the trade table ("slot:1", digits only). Throws UnknownName.
rom::TradeLocation findLocation(const rom::Release& release, std::string_view text);

// The location of the release's list at `slot` of its trade table. Throws
// UnknownName.
rom::TradeLocation locationOfSlot(const rom::Release& release, int slot);

// The species list row that `text` names, ignoring case, spaces and
// punctuation ("mr mime", "MR.MIME", "farfetchd"); "f"/"m" or ♀/♂ for the
// two Nidoran ("nidoran f"). Throws UnknownName.
int findSpecies(std::string_view text);

} // namespace cli
