#pragma once

#include "files/FileIdentity.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace cli {

enum class PatchFormat { Ips, Bps };

// Where an edited image goes: by default over the ROM it was read from;
// otherwise to another file (--output), as a patch from the ROM as read to
// the result (--patch, IPS or BPS by the name's extension or --format), both,
// or nowhere (--dry-run). Only the default writes the ROM.
struct Destination {
    std::optional<std::filesystem::path> output = {};
    std::optional<std::filesystem::path> patch = {};
    std::optional<PatchFormat> format = {};
    bool dryRun = false;
};

// The format --format names: "ips" or "bps", in any case. Throws UsageError.
PatchFormat parsePatchFormat(std::string_view name);

// Throws UsageError for a destination that asks for two things at once or
// leaves one open: --format without --patch, --dry-run beside a file to
// write, a patch whose format neither --format nor its extension tells.
void checkDestination(const Destination& destination);

// Writes `result`, made from `original` as it was read from `rom` (which
// then led to `opened`), where `destination` says. The ROM is written
// through the core's safe save, which refuses a file replaced since it was
// read; an --output that is the ROM itself is that same save; a patch that
// would be written over the ROM is refused before anything is written.
// Throws rom::FileError.
void deliver(const Destination& destination, const std::filesystem::path& rom, const rom::FileIdentity& opened,
             std::span<const std::uint8_t> original, std::span<const std::uint8_t> result);

} // namespace cli
