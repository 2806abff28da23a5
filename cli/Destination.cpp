#include "Destination.h"

#include "BpsPatch.h"
#include "CommandLine.h"
#include "FileError.h"
#include "FileSave.h"
#include "IpsPatch.h"

#include <algorithm>
#include <cctype>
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

// The ROM itself, reached by this name or another.
bool isTheRom(const std::filesystem::path& file, const rom::FileIdentity& opened)
{
    const rom::OnDisk state = rom::compareWithOpened(file, opened);
    return state == rom::OnDisk::Unchanged || state == rom::OnDisk::Changed;
}

} // namespace

PatchFormat parsePatchFormat(std::string_view name)
{
    if (const auto format = formatOfName(name)) return *format;
    throw UsageError("unknown patch format '" + std::string(name) + "' (ips or bps)");
}

void checkDestination(const Destination& destination)
{
    if (destination.format && !destination.patch) throw UsageError("--format goes with --patch");
    if (destination.dryRun && (destination.output || destination.patch)) {
        throw UsageError("--dry-run writes nothing: leave out --output and --patch");
    }
    if (destination.patch && !patchFormat(destination)) {
        throw UsageError("cannot tell the format of the patch " + destination.patch->string() +
                         ": name it .ips or .bps, or give --format");
    }
}

void deliver(const Destination& destination, const std::filesystem::path& rom, const rom::FileIdentity& opened,
             std::span<const std::uint8_t> original, std::span<const std::uint8_t> result)
{
    checkDestination(destination);
    if (destination.dryRun) return;
    if (destination.patch && isTheRom(*destination.patch, opened)) {
        throw rom::FileError("write", *destination.patch, "It is the ROM being edited, which a patch leaves as it is");
    }
    if (destination.patch) {
        const std::vector<std::uint8_t> patch = *patchFormat(destination) == PatchFormat::Ips
                                                    ? rom::makeIpsPatch(original, result)
                                                    : rom::makeBpsPatch(original, result);
        rom::saveFile(*destination.patch, patch, std::nullopt);
    }
    if (destination.output && !isTheRom(*destination.output, opened)) {
        rom::saveFile(*destination.output, result, std::nullopt);
    } else if (destination.output || !destination.patch) {
        rom::saveFile(rom, result, rom::ExpectedFile::asRead(opened, original));
    }
}

} // namespace cli
