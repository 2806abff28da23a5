/*
 * Decides whether an edit of the name box stands. The edit is first weighed against the shown name
 * by its count of unwritable characters, and only an edit that passes is measured and cut to the
 * release's length.
 */
#include "core/NameBox.h"

#include "core/NicknameCodec.h"
#include "core/Utf8.h"

#include <algorithm>

namespace rom {

namespace {

std::vector<std::string_view> unwritable(const Release& release, std::string_view text)
{
    // Repeats are kept, since the caller compares how many there are.
    std::vector<std::string_view> found;
    for (const std::string_view character : characters(text)) {
        if (!canWriteCharacter(release, character)) found.push_back(character);
    }
    return found;
}

// The characters of `edited` the release cannot write beyond those `shown`
// already held, each once.
std::vector<std::string> broughtIn(std::vector<std::string_view> edited, const std::vector<std::string_view>& shown)
{
    // Each shown character cancels one equal occurrence: with one "#" shown and three in the edit,
    // two remain, reported below as a single "#".
    for (const std::string_view kept : shown) {
        if (const auto at = std::find(edited.begin(), edited.end(), kept); at != edited.end()) edited.erase(at);
    }
    std::vector<std::string> distinct;
    for (const std::string_view character : edited) {
        if (std::find(distinct.begin(), distinct.end(), character) == distinct.end()) distinct.emplace_back(character);
    }
    return distinct;
}

} // namespace

NameBoxEdit editNameBox(const Release& release, std::string_view shown, const NameBox& edited)
{
    // Held in a named string because the views in unwritableNow point into it.
    const std::string text = edited.head + edited.tail;
    const auto unwritableNow = unwritable(release, text);
    const auto unwritableShown = unwritable(release, shown);
    if (unwritableNow.size() > unwritableShown.size()) return {std::nullopt, broughtIn(unwritableNow, unwritableShown)};

    const std::size_t limit = longestNickname(release);
    const std::size_t headCount = countCharacters(edited.head);
    const std::size_t tailCount = countCharacters(edited.tail);
    if (headCount + tailCount <= limit) return {edited, {}};
    const std::size_t excess = headCount + tailCount - limit;
    // With a limit of 10, a head of 8 and a tail of 5 lose 3 from the head; a head of 2 and a tail
    // of 11 lose the whole head, then 1 from the tail.
    const std::size_t fromHead = std::min(excess, headCount);
    return {NameBox{std::string(firstCharacters(edited.head, headCount - fromHead)),
                    std::string(firstCharacters(edited.tail, tailCount - (excess - fromHead)))},
            {}};
}

} // namespace rom
