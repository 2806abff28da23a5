#pragma once

#include "cli/CommandLine.h"
#include "core/Release.h"
#include "core/RomImage.h"
#include "core/TradeEdit.h"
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
    // Where the name was given, for a message about it: "--nickname",
    // "trades[2].nickname".
    std::string nameFrom = "--nickname";
};

// An edit the core will not make: the message names the location and why.
class EditRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A name longer than the release holds, refused as a usage error: the
// command line decides it, since --cut-nickname takes the same name. The
// message names where the name was given, the core's count of its
// characters and the most the release holds.
class NameTooLong : public UsageError {
public:
    using UsageError::UsageError;
};

// The image with every change made by the core's edit of a trade
// (rom::TradeEdit): a part as shown writes nothing, a name loses its leading
// blanks, and one longer than the release holds is cut there or refused,
// as `longName` says. Throws EditRefused, naming the characters the release
// cannot write, or NameTooLong, before anything is changed.
rom::RomImage applyChanges(const rom::Release& release, const rom::RomImage& image,
                           std::span<const TradeChange> changes, rom::LongName longName);

// The changes an edits document asks for, in the shape `list --json` prints
// (see kelvane-trades(1)). Throws JsonError naming the path of the value it
// refuses ("trades[2].slot").
std::vector<TradeChange> readEdits(const nlohmann::ordered_json& document, const rom::Release& release,
                                   const rom::RomImage& image);

} // namespace cli
