#pragma once

#include <cstdint>
#include <span>

namespace rom {

// The CRC-32 that zip, PNG and BPS patches use (reflected polynomial
// 0xEDB88320, starting and ending inverted).
std::uint32_t crc32(std::span<const std::uint8_t> bytes);

} // namespace rom
