#pragma once

#include "core/Release.h"
#include "core/RomImage.h"
#include "core/TradeRecords.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

// One trade as a command asks to change it; a part left empty keeps what
// the trade shows.
struct TradeChange {
    rom::TradeLocation location;
    std::optional<int> givenRow = {};
    std::optional<int> offeredRow = {};
    std::optional<std::string> name = {};
    std::optional<std::uint8_t> dialog = {};
};

// An edit the core will not make: the message names the location and why.
class EditRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The image with every change made by the core's edit of a trade
// (rom::TradeEdit): a part as shown writes
// nothing, a name loses its leading blanks and is cut to what the game
// shows. Throws EditRefused, naming the characters the release cannot
// write, before anything is changed.
rom::RomImage applyChanges(const rom::Release& release, const rom::RomImage& image,
                           std::span<const TradeChange> changes);

// The changes an edits document asks for, in the shape `list --json` prints
// (see kelvane-trades(1)). Throws JsonError naming the path of the value it
// refuses ("trades[2].slot").
std::vector<TradeChange> readEdits(const nlohmann::ordered_json& document, const rom::Release& release,
                                   const rom::RomImage& image);

} // namespace cli
