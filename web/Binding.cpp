// The core's values as the page sees them. Thin: every rule stays in core/;
// this only turns the core's values into JavaScript ones and back.
#include "core/BpsPatch.h"
#include "core/NicknameCodec.h"
#include "core/Release.h"
#include "core/RomImage.h"
#include "core/SpeciesTable.h"
#include "core/TradeEdit.h"
#include "core/TradeListing.h"
#include "core/TradeRecords.h"
#include "core/Version.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using emscripten::val;

namespace {

val optionalRow(std::optional<std::uint8_t> code)
{
    if (!code) return val::null();
    const auto row = rom::codeToSpeciesIndex(*code);
    return row ? val(*row) : val::null();
}

// The page holds releases by their place in the core's table.
const rom::Release& releaseAt(int index) { return rom::knownReleases()[static_cast<std::size_t>(index)]; }

rom::RomImage imageOf(const val& bytes)
{
    return rom::RomImage(emscripten::convertJSArrayToNumberVector<std::uint8_t>(bytes));
}

// A view of the image's bytes; the page copies it before the image changes.
val bytesOf(const rom::RomImage& image)
{
    return val(emscripten::typed_memory_view(image.bytes().size(), image.bytes().data()));
}

// The release the page edits the image as, or -1 when the image is no
// Red, Blue or Yellow ROM it can edit (none named, or cut short before one
// of its trade records), as the window decides.
int editableRelease(const rom::RomImage& image)
{
    const rom::Release* release = rom::identifyRelease(image);
    if (!release || !rom::holdsEveryTradeRecord(image, *release)) return -1;
    return static_cast<int>(release - rom::knownReleases().data());
}

// What the page shows for a release: its name, the longest name the game
// shows and its location list.
val releaseView(int index)
{
    const rom::Release& release = releaseAt(index);
    val locations = val::array();
    for (const auto name : rom::locationNames(release.game)) locations.call<void>("push", std::string(name));
    val view = val::object();
    view.set("name", rom::releaseName(release));
    view.set("nameChars", static_cast<int>(release.layout.nameChars));
    view.set("locations", locations);
    return view;
}

val speciesNames()
{
    val names = val::array();
    for (const auto& species : rom::speciesTable()) names.call<void>("push", std::string(species.name));
    return names;
}

// The trade of a row of the release's location list, as the window shows
// it: the record's offset and its text, the species rows (null for a code
// no row has) and the stored name as the name box shows it.
val tradeView(const rom::RomImage& image, int release, int row)
{
    const auto trades = rom::showTrades(image, releaseAt(release));
    const rom::ShownTrade& trade = trades.at(static_cast<std::size_t>(row));
    val view = val::object();
    view.set("offset", trade.offset);
    view.set("offsetText", rom::offsetText(trade.offset));
    view.set("given", optionalRow(trade.species.given));
    view.set("offered", optionalRow(trade.species.offered));
    view.set("name", trade.nickname);
    return view;
}

std::optional<int> rowOf(const val& row)
{
    if (row.isNull() || row.isUndefined()) return std::nullopt;
    return row.as<int>();
}

rom::TradeView tradeOf(const val& view)
{
    return {rowOf(view["given"]), rowOf(view["offered"]), view["name"].as<std::string>()};
}

// The edit of the trade shown (a tradeView) to what the controls now hold,
// as the window's save makes it: the image takes the core's writes unless
// the name is refused. Tells the name box's new text (null: as it is) and
// whether the name was refused.
val editTrade(rom::RomImage& image, int release, const val& shown, const val& now)
{
    const rom::TradeEdit edit(releaseAt(release), image, shown["offset"].as<rom::Offset>(), tradeOf(shown),
                              tradeOf(now));
    if (!edit.refusal()) edit.apply(image);
    val result = val::object();
    result.set("boxText", edit.boxText() ? val(*edit.boxText()) : val::null());
    result.set("refused", edit.refusal().has_value());
    return result;
}

// A BPS patch from the bytes as opened to the image as edited.
val patchOf(const val& opened, const rom::RomImage& image)
{
    const auto source = emscripten::convertJSArrayToNumberVector<std::uint8_t>(opened);
    const auto patch = rom::makeBpsPatch(source, image.bytes());
    return val::global("Uint8Array").new_(val(emscripten::typed_memory_view(patch.size(), patch.data())));
}

bool canWrite(int release, const std::string& character) { return rom::canWriteCharacter(releaseAt(release), character); }

} // namespace

EMSCRIPTEN_BINDINGS(kelvane)
{
    emscripten::class_<rom::RomImage>("RomImage").function("size", &rom::RomImage::size);
    // The largest Game Boy cartridge: the page reads no larger file.
    emscripten::constant("largestRomSize", static_cast<double>(rom::kLargestRomSize));
    emscripten::constant("version", std::string(kelvane::kVersion));
    emscripten::constant("homepage", std::string(kelvane::kHomepageUrl));
    emscripten::function("imageOf", &imageOf);
    emscripten::function("bytesOf", &bytesOf);
    emscripten::function("editableRelease", &editableRelease);
    emscripten::function("releaseView", &releaseView);
    emscripten::function("speciesNames", &speciesNames);
    emscripten::function("tradeView", &tradeView);
    emscripten::function("canWrite", &canWrite);
    emscripten::function("editTrade", &editTrade);
    emscripten::function("patchOf", &patchOf);
}
