#pragma once

#include "core/GameRead.h"
#include "core/GameTables.h"
#include "core/OpenDecision.h"
#include "core/Release.h"
#include "core/RomImage.h"
#include "core/TradeEdit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rom {

// A game as every face holds it once opened: the image, the release it is
// edited as by the open decision (or why it is not), and what is read from
// it for the game's view, each read once and only when first asked for, so
// that an open that never shows the game's view pays for none of it. One
// face's value, used on that face's thread: what it reads on demand it keeps.
class OpenedGame {
public:
    explicit OpenedGame(RomImage image);

    const RomImage& image() const { return image_; }
    // The release the image is edited as; none where the open decision
    // refused it, which refusal() tells.
    const Release* release() const { return decision_.release; }
    std::optional<OpenRefusal> refusal() const { return decision_.refusal; }

    // Where the image keeps the game's tables (findGameTables): a search of
    // the image where the release does not say. Throws std::logic_error for
    // a refused image.
    const GameTables& tables() const;

    // The name the game gives species code `code` (speciesName); every
    // code's read at the first call.
    const GameRead<std::string>& gameName(std::uint8_t code) const;

    // Writes the edit into the image (TradeEdit::apply). The names are read
    // again when next asked for, as a hostile image may keep them in a trade
    // record; the tables stay where they were found.
    void apply(const TradeEdit& edit);

private:
    RomImage image_;
    OpenDecision decision_;
    mutable std::optional<GameTables> tables_;
    mutable std::vector<GameRead<std::string>> gameNames_; // by code; empty until asked for
};

} // namespace rom
