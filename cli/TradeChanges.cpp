#include "cli/TradeChanges.h"

#include "cli/Shown.h"
#include "cli/TradeNames.h"
#include "core/NicknameCodec.h"
#include "core/SpeciesTable.h"
#include "core/TradeEdit.h"

#include <algorithm>
#include <cstdio>

namespace cli {

namespace {

// The characters of `name` the release cannot write, each once, quoted.
std::string unwritable(const rom::Release& release, const std::string& name)
{
    std::vector<std::string> found;
    for (std::size_t at = 0; at < name.size();) {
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

constexpr std::string_view kTradeKeys[] = {"location", "slot",         "offset",  "given",
                                           "given_code", "offered", "offered_code", "nickname"};

std::string tradeKeys()
{
    std::string text;
    for (const auto key : kTradeKeys) text += (text.empty() ? "" : ", ") + std::string(key);
    return text;
}

const JsonValue& requireKind(const JsonValue& value, JsonValue::Kind kind, const char* what)
{
    if (value.kind != kind) {
        throw JsonError(value.place, std::string("expected ") + what + ", found " + std::string(value.kindName()));
    }
    return value;
}

// "given" or "offered": a species by its list name, or null for the stored
// code kept; "given_code" beside it must be the code the record holds.
std::optional<int> readSpecies(const JsonValue& trade, const std::string& key, std::optional<std::uint8_t> stored)
{
    if (const JsonValue* code = trade.find(key + "_code")) {
        const auto value = code->integer(0, 255);
        if (!stored || value != *stored) {
            char holds[8];
            std::snprintf(holds, sizeof holds, "0x%02X", stored.value_or(0));
            throw JsonError(code->place, key + "_code " + std::to_string(value) + " is not the code the trade holds (" +
                                             holds + "); a species is written by its name");
        }
    }
    const JsonValue* name = trade.find(key);
    if (!name || name->kind == JsonValue::Kind::Null) return std::nullopt;
    requireKind(*name, JsonValue::Kind::String, "a species name or null");
    try {
        return findSpecies(name->text);
    } catch (const UnknownName& unknown) {
        throw JsonError(name->place, unknown.what());
    }
}

rom::TradeLocation readLocation(const JsonValue& trade, const rom::Release& release)
{
    const JsonValue* name = trade.find("location");
    const JsonValue* slot = trade.find("slot");
    if (!name && !slot) throw JsonError(trade.place, "a trade needs a \"location\" or a \"slot\"");
    try {
        std::optional<rom::TradeLocation> bySlot;
        if (slot) bySlot = locationOfSlot(release, static_cast<int>(slot->integer(0, rom::kTradeSlots - 1)));
        if (!name) return *bySlot;
        const rom::TradeLocation named =
            findLocation(release, requireKind(*name, JsonValue::Kind::String, "a location name").text);
        if (bySlot && bySlot->slot != named.slot) {
            throw JsonError(slot->place, "slot " + std::to_string(bySlot->slot) + " is " + std::string(bySlot->name) +
                                             ", not " + std::string(named.name));
        }
        return named;
    } catch (const UnknownName& unknown) {
        throw JsonError(name ? name->place : slot->place, unknown.what());
    }
}

TradeChange readTrade(const JsonValue& trade, const rom::Release& release, const rom::RomImage& image)
{
    requireKind(trade, JsonValue::Kind::Object, "a trade (an object)");
    for (const auto& [key, value] : trade.members) {
        if (std::find(std::begin(kTradeKeys), std::end(kTradeKeys), key) == std::end(kTradeKeys)) {
            throw JsonError(value.place, "a trade has no key \"" + shown(key, kLongestKeyShown) + "\" (it takes " + tradeKeys() + ")");
        }
    }
    TradeChange change{readLocation(trade, release)};
    const rom::Offset record = rom::recordOffset(release, change.location);
    if (const JsonValue* offset = trade.find("offset"); offset && offset->integer(0, INT32_MAX) != record) {
        throw JsonError(offset->place, std::string(change.location.name) + " of " + rom::releaseName(release) +
                                           " is at offset " + std::to_string(record) + ", not " + offset->text);
    }
    const rom::TradeSpecies stored = rom::readTradeSpecies(image, record);
    change.givenRow = readSpecies(trade, "given", stored.given);
    change.offeredRow = readSpecies(trade, "offered", stored.offered);
    if (const JsonValue* name = trade.find("nickname")) {
        change.name = requireKind(*name, JsonValue::Kind::String, "a nickname (a string)").text;
    }
    return change;
}

} // namespace

rom::RomImage applyChanges(const rom::Release& release, const rom::RomImage& image,
                           std::span<const TradeChange> changes)
{
    std::vector<rom::TradeEdit> edits;
    for (const TradeChange& change : changes) {
        const rom::Offset record = rom::recordOffset(release, change.location);
        const rom::TradeView shown = rom::viewTrade(image, release, record);
        rom::TradeView now = shown;
        if (change.givenRow) now.givenRow = change.givenRow;
        if (change.offeredRow) now.offeredRow = change.offeredRow;
        if (change.name) now.name = *change.name;
        const rom::TradeEdit& edit = edits.emplace_back(release, image, record, shown, now);
        if (edit.refusal()) {
            throw EditRefused(std::string(change.location.name) + ": " + rom::releaseName(release) + " cannot write " +
                              unwritable(release, edit.boxText().value_or(now.name)) + " in a nickname");
        }
    }
    rom::RomImage result = image;
    for (const rom::TradeEdit& edit : edits) edit.apply(result);
    return result;
}

std::vector<TradeChange> readEdits(const JsonValue& document, const rom::Release& release,
                                   const rom::RomImage& image)
{
    requireKind(document, JsonValue::Kind::Object, "an object with \"trades\", as list --json prints");
    for (const auto& [key, value] : document.members) {
        if (key != "file" && key != "release" && key != "trades") {
            throw JsonError(value.place, "unknown key \"" + shown(key, kLongestKeyShown) + "\" (the edits take file, release, trades)");
        }
    }
    if (const JsonValue* listed = document.find("release")) {
        const JsonValue* name = requireKind(*listed, JsonValue::Kind::Object, "a release (an object)").find("name");
        if (name && requireKind(*name, JsonValue::Kind::String, "a release name").text != rom::releaseName(release)) {
            throw JsonError(name->place, "the edits are for " + shown(name->text, kLongestKeyShown) + ", and the ROM holds " +
                                             rom::releaseName(release));
        }
    }
    const JsonValue* trades = document.find("trades");
    if (!trades) throw JsonError(document.place, "the edits hold no \"trades\"");
    requireKind(*trades, JsonValue::Kind::Array, "an array of trades");

    std::vector<TradeChange> changes;
    for (const JsonValue& trade : trades->items) {
        TradeChange change = readTrade(trade, release, image);
        for (const TradeChange& earlier : changes) {
            if (earlier.location.slot == change.location.slot) {
                throw JsonError(trade.place, std::string(change.location.name) + " is edited twice");
            }
        }
        changes.push_back(std::move(change));
    }
    return changes;
}

} // namespace cli
