#include "core/BpsPatch.h"

#include "core/Crc32.h"

#include <string_view>

namespace rom {

namespace {

enum Action : std::uint64_t { SourceRead = 0, TargetRead = 1, SourceCopy = 2, TargetCopy = 3 };

// A run shorter than this costs less as plain bytes than as a copy.
constexpr std::size_t kShortestRun = 4;

// Seven bits a byte, lowest first, the last byte marked by its top bit; one
// is taken off after each byte so that every number has a single form.
void appendNumber(std::vector<std::uint8_t>& patch, std::uint64_t number)
{
    while (true) {
        const auto low = static_cast<std::uint8_t>(number & 0x7F);
        number >>= 7;
        if (number == 0) {
            patch.push_back(0x80 | low);
            return;
        }
        patch.push_back(low);
        --number;
    }
}

void appendAction(std::vector<std::uint8_t>& patch, Action action, std::size_t length)
{
    appendNumber(patch, (std::uint64_t{length} - 1) << 2 | action);
}

void appendLittleEndian(std::vector<std::uint8_t>& patch, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) patch.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Writes the target's own bytes from `begin` to `end`, copying runs of one
// byte from the byte before them.
class TargetWriter {
public:
    TargetWriter(std::vector<std::uint8_t>& patch, std::span<const std::uint8_t> target)
        : patch_(patch), target_(target)
    {
    }

    void write(std::size_t begin, std::size_t end)
    {
        std::size_t literal = begin;
        for (std::size_t at = begin; at < end;) {
            std::size_t run = at + 1;
            while (run < end && target_[run] == target_[at]) ++run;
            if (run - at <= kShortestRun) {
                at = run;
                continue;
            }
            // The run's first byte is read from the patch, the rest copied
            // from the byte just before each.
            appendBytes(literal, at + 1);
            copyFromTarget(at, run - at - 1);
            literal = at = run;
        }
        appendBytes(literal, end);
    }

private:
    void appendBytes(std::size_t begin, std::size_t end)
    {
        if (begin == end) return;
        appendAction(patch_, TargetRead, end - begin);
        patch_.insert(patch_.end(), target_.begin() + static_cast<std::ptrdiff_t>(begin),
                      target_.begin() + static_cast<std::ptrdiff_t>(end));
    }

    // A copy's offset is relative to where the last one stopped reading;
    // its sign is the lowest bit.
    void copyFromTarget(std::size_t from, std::size_t length)
    {
        appendAction(patch_, TargetCopy, length);
        const bool back = from < readAt_;
        const std::uint64_t distance = back ? readAt_ - from : from - readAt_;
        appendNumber(patch_, distance << 1 | (back ? 1 : 0));
        readAt_ = from + length;
    }

    std::vector<std::uint8_t>& patch_;
    std::span<const std::uint8_t> target_;
    std::size_t readAt_ = 0;
};

} // namespace

std::vector<std::uint8_t> makeBpsPatch(std::span<const std::uint8_t> source, std::span<const std::uint8_t> target)
{
    std::vector<std::uint8_t> patch;
    constexpr std::string_view kMagic = "BPS1";
    patch.insert(patch.end(), kMagic.begin(), kMagic.end());
    appendNumber(patch, source.size());
    appendNumber(patch, target.size());
    appendNumber(patch, 0); // no metadata

    const auto same = [&](std::size_t at) { return at < source.size() && source[at] == target[at]; };
    TargetWriter writer(patch, target);
    for (std::size_t at = 0; at < target.size();) {
        std::size_t end = at;
        while (end < target.size() && same(end) == same(at)) ++end;
        if (same(at)) {
            appendAction(patch, SourceRead, end - at);
        } else {
            writer.write(at, end);
        }
        at = end;
    }

    appendLittleEndian(patch, crc32(source));
    appendLittleEndian(patch, crc32(target));
    appendLittleEndian(patch, crc32(patch));
    return patch;
}

} // namespace rom
