#pragma once

#include "files/FileIdentity.h"
#include "files/SameFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class PatchFormat { Ips, Bps };

// A file a run reads besides the ROM (apply's edits), which --output and
// --patch must leave as it is: how a message names it, and the file it was
// read from, found again by its name when it has one.
struct ReadFile {
    std::string leadsTo;                            // the words after "--output NAME leads to "
    std::optional<std::filesystem::path> name = {}; // none for the standard input
    std::optional<rom::FileLocation> read = {};     // the regular file read, if it was one
};

// Where an edited image goes: by default over the ROM it was read from;
// otherwise to another file (--output), as a patch from the ROM as read to
// the result (--patch, IPS or BPS by the name's extension or --format), both,
// or nowhere (--dry-run). Only the default writes the ROM.
struct Destination {
    std::optional<std::filesystem::path> output = {};
    std::optional<std::filesystem::path> patch = {};
    std::optional<PatchFormat> format = {};
    bool dryRun = false;
    // Write over a file marked read-only (the ROM, --output or --patch),
    // which is otherwise refused.
    bool allowReadOnly = false;
    // The files the run reads besides the ROM, which no file written may be.
    std::vector<ReadFile> readFiles = {};
};

// A file a run would write over that the file layer calls not writable
// (rom::whyNotWritable): its caption and reason, and how to write it all
// the same.
class NotWritable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file was written, then the next could not be, and the first could not
// be taken back: the message says both.
class WrittenInPart : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The format --format names: "ips" or "bps", in any case. Throws UsageError.
PatchFormat parsePatchFormat(std::string_view name);

// Throws UsageError for a destination that asks for two things at once or
// leaves one open: --format without --patch, --dry-run beside a file to
// write, a patch whose format neither --format nor its extension tells.
void checkDestination(const Destination& destination);

// Checks, writing nothing, the files a delivery to `destination` would
// write, by the files their names lead to (links, /proc/self/fd/N and hard
// links followed), for the ROM `rom` read as `opened`. Throws UsageError
// when --output or --patch leads to the ROM (the file read, or what its name
// leads to now) or to one of the readFiles (the same two ways), or both lead
// to one file; rom::FileError when one leads
// nowhere a file can be written or to something else than a regular file;
// NotWritable for a file that is not writable (rom::whyNotWritable), unless
// allowReadOnly.
void checkTargets(const Destination& destination, const std::filesystem::path& rom, const rom::FileIdentity& opened);

// Writes `result`, made from `original` as it was read from `rom` (which
// then led to `opened`), where `destination` says, after checkTargets. The
// ROM is written through the core's safe save, which refuses a file replaced
// since it was read. --patch and --output are written in that order, each
// missing one created empty before either is written; when the second fails,
// the first is taken back (a file this run created removed, an earlier one
// given its old content back). Throws rom::FileError with nothing written,
// or WrittenInPart when the first file could not be taken back.
void deliver(const Destination& destination, const std::filesystem::path& rom, const rom::FileIdentity& opened,
             std::span<const std::uint8_t> original, std::span<const std::uint8_t> result);

} // namespace cli
