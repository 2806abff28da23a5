#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rom {

// A BPS patch that turns `source` into `target`: "BPS1", the source, target
// and metadata sizes (no metadata), the actions that write the target from
// its first byte to its last, then the CRC-32 of the source, of the target
// and of the patch up to there, little-endian. Bytes the source holds at the
// same offset are read from it; a run of one repeated byte is copied from the
// target as it is written; every other byte is in the patch.
std::vector<std::uint8_t> makeBpsPatch(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target);

} // namespace rom
