/*
 * Turns a JSON edits document into a list of trade changes, and such a list into a new ROM image.
 * Reading checks the document's shape, the release it names and then each trade against the record
 * the image holds, and stops at the first mismatch with its JSON path. Applying builds one core
 * edit per change from the trade as shown and the trade as wanted, and writes them to a copy once
 * none is refused. The list is all that passes between the two halves.
 */
#include "cli/TradeChanges.h"

#include "cli/Shown.h"
#include "cli/StrictJson.h"
#include "cli/TradeNames.h"
#include "core/NicknameCodec.h"
#include "core/SpeciesTable.h"
#include "core/TradeEdit.h"
#include "core/TradeTexts.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace cli {

namespace {

// The characters of `name` the release cannot write, each once, quoted.
std::string unwritable(const rom::Release& release, const std::string& name)
{
    // A vector searched by hand keeps the characters in the order they first appear: if the
    // release can write neither x nor y, "xyx" gives 'x', 'y'.
    std::vector<std::string> found;
    for (std::size_t at = 0; at < name.size();) {
        // A multi-byte character cut off at the end of the name would claim more bytes than
        // remain; the cap keeps the step within the string.
        const std::size_t length = std::min(rom::characterLength(static_cast<unsigned char>(name[at])), name.size() - at);
        const std::string character = name.substr(at, length);
        if (!rom::canWriteCharacter(release, character) &&
            std::find(found.begin(), found.end(), character) == found.end()) {
            found.push_back(character);
        }
        at += length;
    }
    std::string text;
    for (const auto& character : found) text += (text.empty() ? "'" : ", '") + shown(character) + "'";
    return text;
}

// A key echoed in a message: enough to find it.
constexpr std::size_t kLongestKeyShown = 64;

constexpr std::string_view kTradeKeys[] = {"location", "slot",         "offset",   "given",  "given_code",
                                           "offered",  "offered_code", "nickname", "dialog"};

// What list --json shows of the game's own view: read from the ROM, never
// written, so an edits file may carry them as listed and they change nothing.
constexpr std::string_view kShownKeys[] = {"given_game_name", "offered_game_name", "dialog_texts"};

bool isTradeKey(const std::string& key)
{
    return std::find(std::begin(kTradeKeys), std::end(kTradeKeys), key) != std::end(kTradeKeys) ||
           std::find(std::begin(kShownKeys), std::end(kShownKeys), key) != std::end(kShownKeys);
}

std::string tradeKeys()
{
    std::string text;
    for (const auto key : kTradeKeys) text += (text.empty() ? "" : ", ") + std::string(key);
    for (const auto key : kShownKeys) text += ", " + std::string(key);
    return text;
}

// "given" or "offered": a species by its list name, or null for the stored
// code kept; "given_code" beside it must be the code the record holds.
std::optional<int> readSpecies(const JsonAt& trade, const std::string& key, std::optional<std::uint8_t> stored)
{
    // The code is checked even when the name is absent or null, and it sets nothing: a record
    // holding 0x15 accepts 21 here and refuses 22.
    if (const auto code = trade.find(key + "_code")) {
        const auto value = code->integer(0, 255);
        if (!stored || value != *stored) {
            char holds[8];
            std::snprintf(holds, sizeof holds, "0x%02X", stored.value_or(0));
            code->fail(key + "_code " + std::to_string(value) + " is not the code the trade holds (" + holds +
                       "); a species is written by its name");
        }
    }
    const auto name = trade.find(key);
    if (!name || name->value().is_null()) return std::nullopt;
    const std::string& text = name->string("a species name or null");
    try {
        // The lookup knows nothing of JSON, so its UnknownName is caught and thrown again as a
        // JsonError with the value's path.
        return findSpecies(text);
    } catch (const UnknownName& unknown) {
        name->fail(unknown.what());
    }
}

rom::TradeLocation readLocation(const JsonAt& trade, const rom::Release& release)
{
    const auto name = trade.find("location");
    const auto slot = trade.find("slot");
    if (!name && !slot) trade.fail("a trade needs a \"location\" or a \"slot\"");
    try {
        std::optional<rom::TradeLocation> bySlot;
        // A number in range may still have no location in the release's list; locationOfSlot then
        // throws UnknownName, caught below.
        if (slot) bySlot = locationOfSlot(release, static_cast<int>(slot->integer(0, rom::kTradeSlots - 1)));
        if (!name) return *bySlot;
        const rom::TradeLocation named = findLocation(release, name->string("a location name"));
        if (bySlot && bySlot->slot != named.slot) {
            slot->fail("slot " + std::to_string(bySlot->slot) + " is " + std::string(bySlot->name) + ", not " +
                       std::string(named.name));
        }
        return named;
    } catch (const UnknownName& unknown) {
        (name ? *name : *slot).fail(unknown.what());
    }
}

TradeChange readTrade(const JsonAt& trade, const rom::Release& release, const rom::RomImage& image)
{
    trade.requireObject("a trade (an object)");
    // Unknown keys are refused before any value is read, so a misspelt "nickame" stops the edit
    // instead of being silently ignored.
    for (const auto& member : trade.value().items()) {
        if (!isTradeKey(member.key())) {
            trade.fail("a trade has no key \"" + shown(member.key(), kLongestKeyShown) + "\" (it takes " + tradeKeys() +
                       ")");
        }
    }
    // The location comes first because the record's offset, and through it every stored value
    // compared below, depends on it.
    TradeChange change{readLocation(trade, release)};
    const rom::Offset record = rom::recordOffset(release, change.location);
    // The offset only confirms the location and is not kept. A number outside 0 to INT32_MAX is
    // refused by integer() before the comparison.
    if (const auto offset = trade.find("offset"); offset && offset->integer(0, INT32_MAX) != record) {
        offset->fail(std::string(change.location.name) + " of " + rom::releaseName(release) + " is at offset " +
                     std::to_string(record) + ", not " + offset->value().dump());
    }
    const rom::TradeSpecies stored = rom::readTradeSpecies(image, record);
    change.givenRow = readSpecies(trade, "given", stored.given);
    change.offeredRow = readSpecies(trade, "offered", stored.offered);
    if (const auto name = trade.find("nickname")) {
        change.name = name->string("a nickname (a string)");
        // Replaces the default "--nickname", so a later NameTooLong points into the document, for
        // example at trades[2].nickname.
        change.nameFrom = name->path();
    }
    // The stored byte as listed keeps it, whatever it is; a new one is a set
    // the game has words for.
    if (const auto dialog = trade.find("dialog")) {
        const auto value = static_cast<std::uint8_t>(dialog->integer(0, 255));
        const std::uint8_t stored = image.bytes()[static_cast<std::size_t>(record + rom::kDialogByte)];
        // A record holding 7 accepts 7 back, but 5 is refused there; 0, 1 and 2 pass whatever is
        // stored.
        if (value != stored && !rom::namesDialogSet(value)) {
            dialog->fail("dialog " + std::to_string(value) + " is no set of the trader's words (0, 1 or 2); the trade holds " +
                         std::to_string(stored));
        }
        change.dialog = value;
    }
    return change;
}

} // namespace

rom::RomImage applyChanges(const rom::Release& release, const rom::RomImage& image,
                           std::span<const TradeChange> changes, rom::LongName longName)
{
    // Edits are gathered first and applied only after the loop, so a refusal of the last change
    // comes before any earlier one is written.
    std::vector<rom::TradeEdit> edits;
    for (const TradeChange& change : changes) {
        const rom::Offset record = rom::recordOffset(release, change.location);
        // Each change is viewed against the original image, not the result of earlier ones. Both
        // views start equal, and only the parts the change sets can differ.
        const rom::TradeView asShown = rom::viewTrade(image, release, record);
        rom::TradeView now = asShown;
        if (change.givenRow) now.givenRow = change.givenRow;
        if (change.offeredRow) now.offeredRow = change.offeredRow;
        if (change.name) now.name = *change.name;
        if (change.dialog) now.dialog = change.dialog;
        // The reference holds only until the next emplace_back, which may move the vector's
        // elements; it is not used past this iteration.
        const rom::TradeEdit& edit = edits.emplace_back(release, image, record, asShown, now, longName);
        if (!edit.refusal()) continue;
        switch (*edit.refusal()) {
        case rom::NameRefusal::UnwritableCharacter:
            // boxText() may be empty here, and the name as asked for then stands in.
            throw EditRefused(std::string(change.location.name) + ": " + rom::releaseName(release) + " cannot write " +
                              unwritable(release, edit.boxText().value_or(now.name)) + " in a nickname");
        case rom::NameRefusal::TooLong: {
            const std::string longest = std::to_string(rom::longestNickname(release));
            throw NameTooLong(change.nameFrom + " '" + shown(*edit.boxText(), kLongestWordShown) + "' is " +
                              std::to_string(*edit.nameLength()) + " characters; " + rom::releaseName(release) +
                              " names hold at most " + longest + " (--cut-nickname keeps the first " + longest + ")");
        }
        }
    }
    rom::RomImage result = image;
    for (const rom::TradeEdit& edit : edits) edit.apply(result);
    return result;
}

std::vector<TradeChange> readEdits(const nlohmann::ordered_json& document, const rom::Release& release,
                                   const rom::RomImage& image)
{
    const JsonAt edits(document);
    edits.requireObject("an object with \"trades\", as list --json prints");
    for (const auto& member : document.items()) {
        // "file" is accepted but its value is not read, so a listing can be handed back with it in
        // place.
        if (member.key() != "file" && member.key() != "release" && member.key() != "trades") {
            edits.fail("unknown key \"" + shown(member.key(), kLongestKeyShown) +
                       "\" (the edits take file, release, trades)");
        }
    }
    // The release is optional, and so is its name; a name that is there must equal the loaded
    // release's exactly, and this is settled before any trade is read.
    if (const auto listed = edits.find("release")) {
        listed->requireObject("a release (an object)");
        const auto name = listed->find("name");
        if (name && name->string("a release name") != rom::releaseName(release)) {
            name->fail("the edits are for " + shown(name->value().get_ref<const std::string&>(), kLongestKeyShown) +
                       ", and the ROM holds " + rom::releaseName(release));
        }
    }
    const auto trades = edits.find("trades");
    if (!trades) edits.fail("the edits hold no \"trades\"");
    trades->requireArray("an array of trades");

    std::vector<TradeChange> changes;
    for (std::size_t i = 0; i < trades->value().size(); ++i) {
        const JsonAt trade = trades->item(i);
        TradeChange change = readTrade(trade, release, image);
        for (const TradeChange& earlier : changes) {
            // Comparing slots catches a repeat however the two trades are written, say one by
            // location name and the other by slot number.
            if (earlier.location.slot == change.location.slot) {
                trade.fail(std::string(change.location.name) + " is edited twice");
            }
        }
        changes.push_back(std::move(change));
    }
    return changes;
}

} // namespace cli
