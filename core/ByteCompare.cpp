/*
 * Finds where two byte buffers first differ, by whole blocks first and then byte by byte.
 */
#include "core/ByteCompare.h"

#include <algorithm>
#include <cstring>

namespace rom {

std::size_t nextDifference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::size_t from)
{
    constexpr std::size_t kBlock = 4096;
    const std::size_t end = std::min(a.size(), b.size());
    // A start past the shorter buffer's end returns that end.
    std::size_t at = std::min(from, end);
    while (end - at >= kBlock && std::memcmp(a.data() + at, b.data() + at, kBlock) == 0) at += kBlock;
    while (at < end && a[at] == b[at]) ++at;
    return at;
}

} // namespace rom
