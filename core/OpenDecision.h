#pragma once

#include "core/Release.h"
#include "core/RomImage.h"

#include <optional>
#include <string_view>

namespace rom {

// Why an opened image is not edited.
enum class OpenRefusal {
    NoRelease,              // no release we know names it
    EndsBeforeTradeRecords, // a known release, cut short before one of its trade records
};

// What an opened image is edited as: exactly one of the two is set.
struct OpenDecision {
    const Release* release = nullptr;
    std::optional<OpenRefusal> refusal;
};

// The one rule every face opens a file by: the image's release, when it is
// one we know and it holds every listed trade record; otherwise why not.
OpenDecision decideOpen(const RomImage& image);

// The refusal as the reason of a file error ("Cannot read file NAME:\n" and
// this): the command-line tool's words. The window and the page show
// kInvalidRomMessage (core/Texts.h) for either.
std::string_view refusalReason(OpenRefusal refusal);

} // namespace rom
