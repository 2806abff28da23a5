#include "core/IpsPatch.h"

#include "core/ByteCompare.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace rom {

namespace {

constexpr std::size_t kAddressable = std::size_t{1} << 24;
constexpr std::size_t kLongestRecord = 0xFFFF;
// A record at this offset would read as the end marker "EOF".
constexpr std::size_t kEofOffset = 0x454F46;
// Equal bytes between two changes cost less written as data than a new
// record's offset and length would.
constexpr std::size_t kRecordHeader = 5;

void append(std::vector<std::uint8_t>& patch, std::string_view text) { patch.insert(patch.end(), text.begin(), text.end()); }

void appendRecord(std::vector<std::uint8_t>& patch, std::span<const std::uint8_t> target, std::size_t offset,
                  std::size_t length)
{
    patch.push_back(static_cast<std::uint8_t>(offset >> 16));
    patch.push_back(static_cast<std::uint8_t>(offset >> 8));
    patch.push_back(static_cast<std::uint8_t>(offset));
    patch.push_back(static_cast<std::uint8_t>(length >> 8));
    patch.push_back(static_cast<std::uint8_t>(length));
    patch.insert(patch.end(), target.begin() + static_cast<std::ptrdiff_t>(offset),
                 target.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

} // namespace

std::vector<std::uint8_t> makeIpsPatch(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
{
    if (target.size() < source.size()) throw std::invalid_argument("An IPS patch cannot make a file shorter.");
    if (target.size() > kAddressable) throw std::invalid_argument("An IPS patch cannot reach past 16 MiB.");
    const auto differs = [&](std::size_t at) { return at >= source.size() || source[at] != target[at]; };

    std::vector<std::uint8_t> patch;
    append(patch, "PATCH");
    std::size_t at = 0;
    while (at < target.size()) {
        if (!differs(at)) {
            at = nextDifference(source, target, at);
            continue;
        }
        // The changed stretch, joined with the next one across a short gap.
        std::size_t end = at;
        for (std::size_t equal = 0; end < target.size() && equal < kRecordHeader; ++end) {
            equal = differs(end) ? 0 : equal + 1;
        }
        while (!differs(end - 1)) --end;
        // Cut into records no longer than a length can say.
        for (std::size_t start = at; start < end;) {
            if (start == kEofOffset) --start; // the byte before is written again, as the target has it
            const std::size_t length = std::min(end - start, kLongestRecord);
            appendRecord(patch, target, start, length);
            start += length;
        }
        at = end;
    }
    append(patch, "EOF");
    return patch;
}

} // namespace rom
