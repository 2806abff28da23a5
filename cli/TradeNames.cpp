#include "cli/TradeNames.h"

#include "cli/Shown.h"
#include "core/SpeciesTable.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace cli {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCase(std::string_view text)
{
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), lower);
    return lowered;
}

// A species name as it is compared: lower-case letters and digits, ♀ and ♂
// as "f" and "m" (the list writes "Nidoran (f)"), every other ASCII character
// dropped; other characters stay, so that they match nothing.
std::string speciesForm(std::string_view text)
{
    std::string form;
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at).starts_with("\u2640") || text.substr(at).starts_with("\u2642")) {
            form += text.substr(at).starts_with("\u2640") ? 'f' : 'm';
            at += 3;
            continue;
        }
        const char c = lower(text[at++]);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80) form += c;
    }
    return form;
}

std::size_t editDistance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The names nearest to `wanted` (at most three, each a few edits away, the
// nearest first), compared in the forms `form` gives, as a message's end.
template <typename Names, typename Form>
std::string nearest(std::string_view wanted, const Names& names, Form form)
{
    const std::string typed = form(wanted);
    const std::size_t most = std::max<std::size_t>(2, typed.size() / 3);
    std::vector<std::pair<std::size_t, std::string_view>> near;
    for (const std::string_view name : names) {
        const std::size_t distance = editDistance(typed, form(name));
        if (distance <= most) near.emplace_back(distance, name);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    if (near.empty()) return "";
    std::string text = " (nearest: ";
    for (std::size_t i = 0; i < std::min<std::size_t>(near.size(), 3); ++i) {
        text += (i ? ", " : "") + std::string(near[i].second);
    }
    return text + ")";
}

// The number of characters of `text`, a byte that is not UTF-8 counted as one.
std::size_t characters(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) at += std::max<std::size_t>(1, utf8Length(text.substr(at)));
    return count;
}

// Every name matched is short; a longer one is refused before any matching,
// whose suggestions cost time with the square of its length.
void requireShortName(std::string_view what, std::string_view text)
{
    const std::size_t length = characters(text);
    if (length > kLongestName) {
        throw UnknownName(std::string(what) + " of " + std::to_string(length) + " characters is refused: names are at most " +
                          std::to_string(kLongestName) + " characters long");
    }
}

} // namespace

rom::TradeLocation locationOfSlot(const rom::Release& release, int slot)
{
    for (const auto& location : rom::tradeLocations(release.game)) {
        if (location.slot == slot) return location;
    }
    throw UnknownName("no trade location of " + rom::releaseName(release) + " has slot " + std::to_string(slot));
}

rom::TradeLocation findLocation(const rom::Release& release, std::string_view text)
{
    requireShortName("a location name", text);
    if (text.starts_with("slot:")) {
        // Digits only: no sign, not even "-0".
        const std::string_view digits = text.substr(5);
        int slot = -1;
        const bool onlyDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
            return c >= '0' && c <= '9';
        });
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), slot);
        if (!onlyDigits || error != std::errc() || end != digits.data() + digits.size()) {
            throw UnknownName("'" + shown(text) + "' is no slot: slot: takes the number of a record of the trade table, 0 to " +
                              std::to_string(rom::kTradeSlots - 1));
        }
        return locationOfSlot(release, slot);
    }
    const std::string wanted = lowerCase(text);
    for (const auto& location : rom::tradeLocations(release.game)) {
        if (lowerCase(location.name) == wanted) return location;
    }
    throw UnknownName("no trade location of " + rom::releaseName(release) + " is named '" + shown(text) + "'" +
                      nearest(text, rom::locationNames(release.game), lowerCase));
}

int findSpecies(std::string_view text)
{
    requireShortName("a species name", text);
    const std::string wanted = speciesForm(text);
    const auto& table = rom::speciesTable();
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (!wanted.empty() && speciesForm(table[row].name) == wanted) return static_cast<int>(row);
    }
    std::vector<std::string_view> names;
    for (const auto& species : table) names.push_back(species.name);
    throw UnknownName("no species is named '" + shown(text) + "'" + nearest(text, names, speciesForm));
}

} // namespace cli
