#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rom {

// An IPS patch that turns `source` into `target`: "PATCH", then records of a
// 3-byte offset, a 2-byte length and the bytes to write there (big-endian),
// then "EOF". A target longer than the source gets its extra bytes as
// records. Throws std::invalid_argument for a target shorter than the source
// (IPS cannot shorten a file) or larger than 16 MiB (it cannot address past).
std::vector<std::uint8_t> makeIpsPatch(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target);

} // namespace rom
