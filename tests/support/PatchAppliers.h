#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Patch appliers written from the formats' public descriptions, apart from
// the core's writers, so that a writer and its reader cannot share a mistake.
// Each throws std::runtime_error for a patch that breaks its format.
namespace appliers {

// IPS: "PATCH", records (3-byte big-endian offset, 2-byte length, bytes; a
// length of 0 is a run: 2-byte count, 1 byte), "EOF" and nothing after.
// Writes past the end grow the file.
std::vector<std::uint8_t> applyIps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch);

// BPS: "BPS1", sizes and metadata, SourceRead, TargetRead, SourceCopy and
// TargetCopy, then the checksums of source, target and patch, all checked.
std::vector<std::uint8_t> applyBps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch);

} // namespace appliers
