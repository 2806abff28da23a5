#pragma once

#include <cstdint>
#include <span>

// A property of identification, over the official releases' images built
// from their facts: an image as hacks and randomizers leave it (its checksum
// changed, one or two trades given species of any value, names replaced by
// other names of the game) is still identified as its release. Its choices
// come from the input's modification bytes:
//   0      the release, among those whose facts hold their records
//   1      bit 0: checksum changed; (byte >> 1) % 3: names kept, rotated
//          from the next record, or all the longest name
//   2, 5   the two records' slots (the same slot changes one record)
//   3, 4   the species of the first record, 6, 7 those of the second
namespace fuzzmodified {

void checkModifiedReleaseIsItself(std::span<const std::uint8_t, 8> choices);

} // namespace fuzzmodified
