#include "cli/Destination.h"

#include "cli/CommandLine.h"
#include "cli/Shown.h"
#include "core/BpsPatch.h"
#include "core/IpsPatch.h"
#include "files/CreatedFile.h"
#include "files/FileError.h"
#include "files/FileLoad.h"
#include "files/FileSave.h"
#include "files/SameFile.h"
#include "files/WritableFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

namespace cli {

namespace {

std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

std::optional<PatchFormat> formatOfName(std::string_view name)
{
    const std::string lower = lowerCase(name);
    if (lower == "ips") return PatchFormat::Ips;
    if (lower == "bps") return PatchFormat::Bps;
    return std::nullopt;
}

// --format first; else the patch's extension.
std::optional<PatchFormat> patchFormat(const Destination& destination)
{
    if (destination.format) return destination.format;
    if (!destination.patch) return std::nullopt;
    const std::string extension = destination.patch->extension().string();
    return extension.empty() ? std::nullopt : formatOfName(std::string_view(extension).substr(1));
}

// A file that --patch or --output names, and what its name leads to.
struct Named {
    std::string_view option;
    const std::filesystem::path* file;
    rom::FileLocation location;
};

std::vector<Named> namedFiles(const Destination& destination)
{
    std::vector<Named> files;
    if (destination.patch) files.push_back({"--patch", &*destination.patch, rom::locate(*destination.patch)});
    if (destination.output) files.push_back({"--output", &*destination.output, rom::locate(*destination.output)});
    return files;
}

std::string optionText(const Named& named) { return std::string(named.option) + " " + shown(named.file->string()); }

void requireWritable(const std::filesystem::path& file)
{
    const auto reason = rom::whyNotWritable(file);
    if (!reason) return;
    std::string message = std::string(rom::kNotWritableCaption) + ": " + shown(file.string()) + ": " + *reason;
    if (*reason == rom::kReadOnlyReason) message += " Give --allow-read-only to write it all the same.";
    throw NotWritable(message);
}

// The largest earlier content kept to give a file back: more than any patch
// or image of a cartridge.
constexpr std::size_t kLargestKept = 2 * rom::kLargestRomSize;

// The whole of a regular file's content, when it is small enough to keep.
std::optional<std::vector<std::uint8_t>> contentToKeep(const std::filesystem::path& file)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || size > kLargestKept) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        in.peek() != std::ifstream::traits_type::eof()) {
        return std::nullopt;
    }
    return bytes;
}

// A file --patch or --output names, on its way to being written.
struct Target {
    std::filesystem::path file;
    std::vector<std::uint8_t> bytes;
    std::optional<rom::FileIdentity> created = {}; // made empty by this run
    std::optional<std::vector<std::uint8_t>> before = {}; // what an existing one held, to give it back
    std::optional<rom::FileIdentity> written = {};
};

// What a write of `target` expects to find there: the empty file this run
// made, or whatever the name leads to.
rom::ExpectedFile expectedAt(const Target& target)
{
    return target.created ? rom::ExpectedFile::asRead(*target.created, {}) : rom::ExpectedFile{};
}

// Takes back what was done to `target`; the reason it could not, if so.
std::optional<std::string> takeBack(const Target& target)
{
    if (target.created) {
        if (rom::removeWrittenFile(target.written.value_or(*target.created))) return std::nullopt;
        return shown(target.file.string()) + (target.written ? " was written" : " was created empty") +
               " and could not be removed";
    }
    if (!target.written) return std::nullopt;
    if (!target.before) return shown(target.file.string()) + " was written and stays: its old content was too large to keep";
    try {
        rom::saveFile(target.file, *target.before, rom::ExpectedFile::asRead(*target.written, target.bytes));
        return std::nullopt;
    } catch (const rom::FileError& error) {
        return shown(target.file.string()) + " was written and stays: its old content could not be written back (" +
               error.reason() + ")";
    }
}

// Creates the missing files, then writes each; a failure takes back what
// was done before it.
void writeAll(std::vector<Target>& targets)
{
    try {
        for (Target& target : targets) {
            if (!rom::locate(target.file).exists) target.created = rom::createEmptyFile(target.file);
        }
        for (Target& target : targets) target.written = rom::saveFile(target.file, target.bytes, expectedAt(target));
    } catch (const rom::FileError& error) {
        std::string left;
        for (const Target& target : targets) {
            if (const auto reason = takeBack(target)) left += (left.empty() ? "" : "; ") + *reason;
        }
        if (left.empty()) throw;
        throw WrittenInPart(std::string(error.what()) + " " + left + ".");
    }
}

} // namespace

PatchFormat parsePatchFormat(std::string_view name)
{
    if (const auto format = formatOfName(name)) return *format;
    throw UsageError("unknown patch format '" + shown(name, kLongestWordShown) + "' (ips or bps)");
}

void checkDestination(const Destination& destination)
{
    if (destination.format && !destination.patch) throw UsageError("--format goes with --patch");
    if (destination.dryRun && (destination.output || destination.patch)) {
        throw UsageError("--dry-run writes nothing: leave out --output and --patch");
    }
    if (destination.patch && !patchFormat(destination)) {
        throw UsageError("cannot tell the format of the patch " + shown(destination.patch->string()) +
                         ": name it .ips or .bps, or give --format");
    }
}

void checkTargets(const Destination& destination, const std::filesystem::path& rom, const rom::FileIdentity& opened)
{
    if (destination.dryRun) return;
    const std::vector<Named> files = namedFiles(destination);
    std::optional<rom::FileLocation> romNow;
    try {
        romNow = rom::locate(rom);
    } catch (const rom::FileError&) {
        // The ROM's name leads nowhere now: only the file read can be the ROM.
    }
    for (const Named& named : files) {
        if (rom::isOpenedFile(named.location, opened) || named.location == romNow) {
            throw UsageError(optionText(named) + " leads to the ROM being edited, which " +
                             (named.option == "--patch" ? "a patch" : "--output") + " leaves as it is");
        }
    }
    for (const ReadFile& input : destination.readFiles) {
        std::optional<rom::FileLocation> now;
        try {
            if (input.name) now = rom::locate(*input.name);
        } catch (const rom::FileError&) {
            // Its name leads nowhere now: only the file read can be it.
        }
        for (const Named& named : files) {
            if (named.location.exists && (named.location == input.read || named.location == now)) {
                throw UsageError(optionText(named) + " leads to " + input.leadsTo);
            }
        }
    }
    if (files.size() == 2 && files[0].location == files[1].location) {
        throw UsageError(optionText(files[1]) + " and " + optionText(files[0]) + " lead to one file");
    }
    for (const Named& named : files) {
        if (named.location.exists && !named.location.isRegularFile()) {
            throw rom::FileError("write", *named.file,
                                 "It is " + std::string(rom::kindOfFile(named.location.mode)) + ", not a regular file");
        }
    }
    if (destination.allowReadOnly) return;
    if (files.empty()) requireWritable(rom);
    for (const Named& named : files) requireWritable(*named.file);
}

void deliver(const Destination& destination, const std::filesystem::path& rom, const rom::FileIdentity& opened,
             std::span<const std::uint8_t> original, std::span<const std::uint8_t> result)
{
    checkDestination(destination);
    checkTargets(destination, rom, opened);
    if (destination.dryRun) return;
    if (!destination.output && !destination.patch) {
        rom::saveFile(rom, result, rom::ExpectedFile::asRead(opened, original));
        return;
    }
    // The patch first: it is small, and its old content is kept to give back
    // should the other file fail.
    std::vector<Target> targets;
    if (destination.patch) {
        targets.push_back({*destination.patch, *patchFormat(destination) == PatchFormat::Ips
                                                   ? rom::makeIpsPatch(original, result)
                                                   : rom::makeBpsPatch(original, result)});
        if (destination.output) targets.back().before = contentToKeep(*destination.patch);
    }
    if (destination.output) targets.push_back({*destination.output, {result.begin(), result.end()}});
    writeAll(targets);
}

} // namespace cli
