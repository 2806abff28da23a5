#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace rom {

// The first offset from `from` at which `a` and `b` hold different bytes, or
// the end of the shorter when they agree up to it. Equal stretches are
// passed over a block at a time: an edit changes a few bytes of megabytes.
std::size_t nextDifference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::size_t from);

} // namespace rom
