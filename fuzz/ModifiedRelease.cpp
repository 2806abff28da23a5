/*
 * Alters a release's image the way a hack would and checks that identification still names the
 * same release. Eight choice bytes pick the image and the edits. The images are shared by every
 * call, so each edit goes through one helper that records the old bytes, and all are put back
 * before the result is checked.
 */
#include "fuzz/ModifiedRelease.h"

#include "core/TradeRecords.h"
#include "fuzz/Check.h"
#include "tests/support/ReleaseFacts.h"

#include <memory>
#include <vector>

namespace fuzzmodified {

namespace {

// Each release's image, built once; a check changes a few bytes of it and
// puts them back.
struct BuiltRelease {
    const facts::ReleaseFacts* facts;
    rom::RomImage image;
};

std::vector<BuiltRelease>& builtReleases()
{
    static std::vector<BuiltRelease> built = [] {
        std::vector<BuiltRelease> releases;
        for (const auto& release : facts::releases()) {
            // Releases without records are left out, since slots are later picked modulo the
            // record count, which must not be zero.
            if (!release.records.empty()) releases.push_back({&release, rom::RomImage(facts::makeImage(release))});
        }
        return releases;
    }();
    return built;
}

// Writes `bytes` at `at`, returning what was there.
std::vector<std::uint8_t> swapIn(rom::RomImage& image, rom::Offset at, std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> old;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const rom::Offset offset = at + rom::Offset(i);
        // The byte is dereferenced unchecked, so the whole range must lie inside the image.
        old.push_back(*image.readByte(offset));
        image.writeByte(offset, bytes[i]);
    }
    return old;
}

} // namespace

void checkModifiedReleaseIsItself(std::span<const std::uint8_t, 8> choices)
{
    auto& releases = builtReleases();
    BuiltRelease& built = releases[choices[0] % releases.size()];
    const auto& records = built.facts->records;
    const auto slots = records.size();

    // Every change is undone at the end, newest first, so the image stays the
    // release's for the next input.
    std::vector<std::pair<rom::Offset, std::vector<std::uint8_t>>> undo;
    const auto change = [&](rom::Offset at, std::span<const std::uint8_t> bytes) {
        undo.emplace_back(at, swapIn(built.image, at, bytes));
    };

    if (choices[1] & 1) {
        // The complement differs from any stored byte, so the checksum really changes.
        const std::uint8_t other[] = {std::uint8_t(~*built.image.readByte(rom::kGlobalChecksumByte))};
        change(rom::kGlobalChecksumByte, other);
    }
    std::size_t longest = 0;
    for (std::size_t slot = 0; slot < slots; ++slot) {
        if (records[slot].name.size() > records[longest].name.size()) longest = slot;
    }
    // A choice byte of 5 sets bit 0 and gives 5 >> 1 = 2, so the checksum changes and every record
    // gets the longest name.
    const int names = (choices[1] >> 1) % 3;
    for (std::size_t slot = 0; names != 0 && slot < slots; ++slot) {
        // Names come from the facts, not the image, so rotation never copies a name already
        // overwritten.
        const auto& source = records[names == 1 ? (slot + 1) % slots : longest].bytes;
        change(records[slot].offset + rom::kNicknameByte,
               std::span(source).subspan(std::size_t(rom::kNicknameByte)));
    }
    for (const std::size_t first : {std::size_t(2), std::size_t(5)}) {
        const std::uint8_t species[] = {choices[first + 1], choices[first + 2]};
        change(records[choices[first] % slots].offset + rom::kGivenSpeciesByte, species);
    }

    const rom::Release* release = rom::identifyRelease(built.image);
    // Newest first matters when both picks hit one slot: the second saved the first's species, not
    // the original.
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) swapIn(built.image, it->first, it->second);
    fuzzcheck::check(release == &facts::release(*built.facts), "a modified release is still identified as itself");
}

} // namespace fuzzmodified
