/*
 * Keeps one image beside its open decision and fills two caches from it on demand; names are
 * looked up through the tables, and an edit drops only the names.
 */
#include "core/OpenedGame.h"

#include "core/SpeciesNames.h"

#include <stdexcept>
#include <utility>

namespace rom {

namespace {

// One entry for each std::uint8_t value, so gameNames_[code] stays in range.
constexpr int kSpeciesCodes = 256;

} // namespace

OpenedGame::OpenedGame(RomImage image)
    : image_(std::move(image))
    , decision_(decideOpen(image_))
{
}

const GameTables& OpenedGame::tables() const
{
    if (!decision_.release) throw std::logic_error("a refused image has no game tables");
    if (!tables_) tables_ = findGameTables(image_, *decision_.release);
    return *tables_;
}

const GameRead<std::string>& OpenedGame::gameName(std::uint8_t code) const
{
    if (gameNames_.empty()) {
        const GameTables& where = tables();
        // Filled aside: a throw midway leaves gameNames_ empty, and the next call starts over.
        std::vector<GameRead<std::string>> names;
        names.reserve(kSpeciesCodes);
        for (int each = 0; each < kSpeciesCodes; ++each) {
            names.push_back(speciesName(image_, where, static_cast<std::uint8_t>(each)));
        }
        gameNames_ = std::move(names);
    }
    return gameNames_[code];
}

void OpenedGame::apply(const TradeEdit& edit)
{
    edit.apply(image_);
    // References that gameName() returned earlier dangle from here.
    gameNames_.clear();
}

} // namespace rom
