// The core's values as the page sees them. Thin: every rule stays in core/;
// this only turns the core's values into JavaScript ones and back.
#include "core/BpsPatch.h"
#include "core/FrontPicture.h"
#include "core/GameTables.h"
#include "core/NameBox.h"
#include "core/OpenDecision.h"
#include "core/Release.h"
#include "core/RomImage.h"
#include "core/SpeciesNames.h"
#include "core/SpeciesTable.h"
#include "core/Texts.h"
#include "core/TradeEdit.h"
#include "core/TradeRecords.h"
#include "core/TradeTexts.h"
#include "core/Version.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using emscripten::val;

namespace {

val optionalRow(std::optional<int> row) { return row ? val(*row) : val::null(); }

val stringArray(const auto& strings)
{
    val array = val::array();
    for (const auto& text : strings) array.call<void>("push", std::string(text));
    return array;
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

// The release the page edits the image as, or -1 when the core's open
// decision refuses it.
int editableRelease(const rom::RomImage& image)
{
    const rom::Release* release = rom::decideOpen(image).release;
    if (!release) return -1;
    return static_cast<int>(release - rom::knownReleases().data());
}

// What the page shows for a release: its name and its location list.
val releaseView(int index)
{
    const rom::Release& release = releaseAt(index);
    val view = val::object();
    view.set("name", rom::releaseName(release));
    view.set("locations", stringArray(rom::locationNames(release.game)));
    return view;
}

val speciesNames()
{
    val names = val::array();
    for (const auto& species : rom::speciesTable()) names.call<void>("push", std::string(species.name));
    return names;
}

// The trade of a row of the release's location list, as the window shows
// it: the record's offset and the status panel's text of it, the species
// rows (null for a code no row has) and the stored name as the name box
// shows it.
val tradeView(const rom::RomImage& image, int release, int row)
{
    const rom::Offset offset = rom::selectLocation(releaseAt(release), row, 0);
    const rom::TradeView trade = rom::viewTrade(image, releaseAt(release), offset);
    val view = val::object();
    view.set("offset", offset);
    view.set("offsetStatus", rom::offsetStatusText(offset));
    view.set("given", optionalRow(trade.givenRow));
    view.set("offered", optionalRow(trade.offeredRow));
    view.set("name", trade.name);
    view.set("dialog", trade.dialog ? val(*trade.dialog) : val::null());
    return view;
}

std::optional<int> rowOf(const val& row)
{
    if (row.isNull() || row.isUndefined()) return std::nullopt;
    return row.as<int>();
}

rom::TradeView tradeOf(const val& view)
{
    const std::optional<int> dialog = rowOf(view["dialog"]);
    return {rowOf(view["given"]), rowOf(view["offered"]), view["name"].as<std::string>(),
            dialog ? std::optional(static_cast<std::uint8_t>(*dialog)) : std::nullopt};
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

// Where the opened image keeps the game's tables, found once per image and
// handed back to the readers below.
rom::GameTables gameTablesOf(const rom::RomImage& image, int release)
{
    return rom::findGameTables(image, releaseAt(release));
}

// The code the ROM stores for a species row; 0, which names no species,
// for none.
std::uint8_t codeOfRow(const val& row)
{
    const std::optional<int> index = rowOf(row);
    return index ? rom::speciesTable()[static_cast<std::size_t>(*index)].code : 0;
}

// The names the game gives the species, by row; null where one cannot be read.
val gameSpeciesNames(const rom::RomImage& image, const rom::GameTables& tables)
{
    val names = val::array();
    for (const auto& species : rom::speciesTable()) {
        const auto name = rom::speciesName(image, tables, species.code);
        names.call<void>("push", name ? val(*name) : val::null());
    }
    return names;
}

// The front picture of a species row as the game draws it in its box: the
// box's side and the picture's place in it, in pixels, its width, height
// and shades (0 white ... 3 black, row by row); null when it cannot be read.
val frontPictureOf(const rom::RomImage& image, const rom::GameTables& tables, const val& row)
{
    if (!rowOf(row)) return val::null();
    const auto picture = rom::frontPicture(image, tables, codeOfRow(row));
    if (!picture) return val::null();
    const rom::BoxPlacement place = rom::placeInBox(picture->widthTiles, picture->heightTiles);
    val view = val::object();
    view.set("box", rom::kPictureBoxTiles * rom::kTilePixels);
    view.set("left", place.columnsLeft * rom::kTilePixels);
    view.set("top", place.rowsAbove * rom::kTilePixels);
    view.set("width", picture->width());
    view.set("height", picture->height());
    view.set("shades", val::global("Uint8Array").new_(
                           val(emscripten::typed_memory_view(picture->shades.size(), picture->shades.data()))));
    return view;
}

// What the trader of dialog set `set` says, the five texts in the game's
// order, naming the species rows given and received (null: as unknown);
// null for a text that cannot be read.
val tradeTextsOf(const rom::RomImage& image, const rom::GameTables& tables, int set, const val& given,
                 const val& received)
{
    val texts = val::array();
    for (int kind = 0; kind < rom::kTradeTextKinds; ++kind) {
        const auto text = rom::readTradeText(image, tables, static_cast<std::uint8_t>(set),
                                             static_cast<rom::TradeTextKind>(kind), codeOfRow(given),
                                             codeOfRow(received));
        texts.call<void>("push", text ? val(rom::textOf(tables.release, *text)) : val::null());
    }
    return texts;
}

// A BPS patch from the bytes as opened to the image as edited.
val patchOf(const val& opened, const rom::RomImage& image)
{
    const auto source = emscripten::convertJSArrayToNumberVector<std::uint8_t>(opened);
    const auto patch = rom::makeBpsPatch(source, image.bytes());
    return val::global("Uint8Array").new_(val(emscripten::typed_memory_view(patch.size(), patch.data())));
}

// The name box's rule after a keystroke or a paste, on the text before and
// after the cursor: what the box then holds, [head, tail], or null when the
// edit is refused.
val editNameBox(int release, const std::string& shown, const std::string& head, const std::string& tail)
{
    const rom::NameBoxEdit edit = rom::editNameBox(releaseAt(release), shown, {head, tail});
    if (!edit.accepted) return val::null();
    val box = val::array();
    box.call<void>("push", edit.accepted->head);
    box.call<void>("push", edit.accepted->tail);
    return box;
}

// The words the page shares with the window and the file layer, by name; a
// message as [caption, text].
val texts()
{
    const std::pair<const char*, std::string_view> words[] = {
        {"credit", rom::kCreditText},
        {"noRom", rom::kNoRomText},
        {"invalidRom", rom::kInvalidRomText},
        {"romFilesDescription", rom::kRomFilesDescription},
        {"tooLargeReason", rom::kTooLargeReason},
    };
    const std::pair<const char*, rom::Message> messages[] = {
        {"invalidRomMessage", rom::kInvalidRomMessage},
        {"unwritableNameMessage", rom::kUnwritableNameMessage},
        {"savedMessage", rom::kSavedMessage},
    };
    val all = val::object();
    for (const auto& [name, text] : words) all.set(name, std::string(text));
    for (const auto& [name, message] : messages) all.set(name, stringArray(std::array{message.caption, message.text}));
    all.set("romFileEndings", stringArray(rom::kRomFileEndings));
    return all;
}

// "Cannot read file NAME:\nREASON.", as the window says it.
std::string readErrorText(const std::string& file, const std::string& reason)
{
    return rom::fileErrorText("read", file, reason);
}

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
    emscripten::function("editNameBox", &editNameBox);
    emscripten::function("texts", &texts);
    emscripten::function("readErrorText", &readErrorText);
    emscripten::function("editTrade", &editTrade);
    emscripten::function("patchOf", &patchOf);
    emscripten::class_<rom::GameTables>("GameTables");
    emscripten::function("gameTablesOf", &gameTablesOf);
    emscripten::function("gameSpeciesNames", &gameSpeciesNames);
    emscripten::function("frontPictureOf", &frontPictureOf);
    emscripten::function("tradeTextsOf", &tradeTextsOf);
    emscripten::function("namesDialogSet", &rom::namesDialogSet);
    emscripten::function("firstSentence", +[](const std::string& text) { return rom::firstSentence(text); });
}
