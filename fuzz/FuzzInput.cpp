/*
 * Turns a fuzz input into an image and user actions, and back. One Format, built once from the
 * known releases, fixes the windows, where their bytes lie in the input and which image lengths
 * can be chosen; the accessors, Description and encode all read it, so both directions agree.
 * Description accepts any input and fills in what is missing, while encode throws for an image
 * that no input can describe. A change to the known releases or to a table's size shifts the
 * positions, and saved inputs then mean something else.
 */
#include "fuzz/FuzzInput.h"

#include "core/Release.h"
#include "core/SpeciesTable.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fuzzinput {

namespace {

constexpr Window kHeader{rom::kTitleByte, kHeaderEnd};
constexpr rom::Offset kImageRounding = 0x1000;
// The window bytes follow the three length bytes and the two row bytes.
constexpr std::size_t kFirstWindowByte = 5;
// Not below kSpeciesCount, so rowOf reads it back as no row.
constexpr std::uint8_t kNoRow = 0xFF;

std::size_t windowLength(const Window& window) { return static_cast<std::size_t>(window.end - window.begin); }

// Positions count from the start of the input. `typedText` is also the size of the fixed part,
// which is the size of an encoded input with no typed text.
struct Format {
    std::vector<Window> windows;
    std::vector<std::size_t> positions; // of each window's bytes in the input
    std::size_t modification = 0;
    std::size_t typedText = 0;
    std::vector<rom::Offset> lengths;   // the image lengths that read differently
};

// Up to the header's end, every length; then the lengths inside and at the
// end of each table window, a gap after it reading as its end; then the
// whole image.
std::vector<rom::Offset> distinctLengths(const std::vector<Window>& windows, rom::Offset whole)
{
    // Strictly ascending: merged windows leave a gap between them, so no length comes twice and
    // encode finds one index for each.
    std::vector<rom::Offset> lengths;
    for (rom::Offset length = 0; length <= windows.front().end; ++length) lengths.push_back(length);
    for (std::size_t i = 1; i < windows.size(); ++i) {
        for (rom::Offset length = windows[i].begin; length <= windows[i].end; ++length) lengths.push_back(length);
    }
    // When the last window already ends on a multiple of 4 KiB, the whole length is in the list
    // and is not added again.
    if (whole > lengths.back()) lengths.push_back(whole);
    return lengths;
}

Format makeFormat()
{
    std::vector<Window> tables;
    for (const rom::Release& release : rom::knownReleases()) {
        tables.push_back({release.tableOffset, release.tableOffset + rom::kTradeSlots * release.layout.recordSize});
    }
    // The merge below looks only at the last window kept, so the tables must come in order of
    // their begin.
    std::sort(tables.begin(), tables.end(), [](const Window& a, const Window& b) { return a.begin < b.begin; });
    Format format{{kHeader}, {}, 0, 0, {}};
    for (const Window& table : tables) {
        // Tables that merely touch are merged too: [10, 20) and [20, 30) become [10, 30). The max
        // keeps the end when a table lies wholly inside the one before.
        if (format.windows.back().end >= table.begin) {
            format.windows.back().end = std::max(format.windows.back().end, table.end);
        } else {
            format.windows.push_back(table);
        }
    }
    std::size_t position = kFirstWindowByte;
    for (const Window& window : format.windows) {
        format.positions.push_back(position);
        position += windowLength(window);
    }
    format.modification = position;
    format.typedText = position + kModificationBytes;
    const rom::Offset end = format.windows.back().end;
    // Rounds up to the next multiple of 0x1000: an end of 0x5010 gives 0x6000.
    format.lengths = distinctLengths(format.windows, (end + kImageRounding - 1) / kImageRounding * kImageRounding);
    return format;
}

const Format& format()
{
    // Made on first use and kept until the program ends, so the spans handed out below stay valid.
    static const Format made = makeFormat();
    return made;
}

std::optional<int> rowOf(std::optional<std::uint8_t> byte)
{
    if (!byte || *byte >= rom::kSpeciesCount) return std::nullopt;
    return *byte;
}

std::uint8_t byteOf(std::optional<int> row)
{
    if (!row || *row < 0 || *row >= rom::kSpeciesCount) return kNoRow;
    return static_cast<std::uint8_t>(*row);
}

} // namespace

std::span<const Window> imageWindows() { return format().windows; }

std::span<const rom::Offset> imageLengths() { return format().lengths; }

rom::Offset longestImage() { return format().lengths.back(); }

std::size_t inputPosition(std::size_t window) { return format().positions.at(window); }

std::size_t modificationPosition() { return format().modification; }

Description::Description(std::span<const std::uint8_t> input)
{
    const auto byteAt = [&](std::size_t position) -> std::optional<std::uint8_t> {
        if (position >= input.size()) return std::nullopt;
        return input[position];
    };

    const Format& layout = format();
    std::size_t length = 0;
    // Little-endian, a missing byte counting as 0: bytes 2, 1, 0 give 2 + 256 = 258.
    for (std::size_t i = 0; i < kLengthBytes; ++i) length |= std::size_t{byteAt(i).value_or(0)} << (8 * i);
    // The remainder makes every index valid. Up to the header's end, index and length are equal,
    // so 258 means an image of 258 bytes.
    length_ = layout.lengths[length % layout.lengths.size()];

    // Holds the windows' bytes and the modification bytes after them; what a short input does not
    // give stays the fill.
    windowBytes_.assign(layout.typedText - kFirstWindowByte, kFill);
    // Without this test a shorter input would make the subtraction below wrap around and the
    // subspan start past the end.
    if (input.size() > kFirstWindowByte) {
        const auto given = input.subspan(kFirstWindowByte, std::min(input.size(), layout.typedText) - kFirstWindowByte);
        std::copy(given.begin(), given.end(), windowBytes_.begin());
    }

    for (std::size_t i = 0; i < kModificationBytes; ++i) {
        modification_[i] = byteAt(layout.modification + i).value_or(0);
    }
    user_.givenRow = rowOf(byteAt(kGivenRowByte));
    user_.offeredRow = rowOf(byteAt(kOfferedRowByte));
    if (layout.typedText < input.size()) {
        const auto typed = input.subspan(layout.typedText);
        user_.typed.assign(typed.begin(), typed.end());
    }
}

std::optional<std::uint8_t> Description::byteAt(rom::Offset offset) const
{
    if (offset < 0 || offset >= length_) return std::nullopt;
    const Format& layout = format();
    for (std::size_t i = 0; i < layout.windows.size(); ++i) {
        const Window& window = layout.windows[i];
        if (offset >= window.begin && offset < window.end) return windowBytes(i)[std::size_t(offset - window.begin)];
    }
    return kFill;
}

// Not cut at the image's end, so callers limit the bytes to length() themselves.
std::span<const std::uint8_t> Description::windowBytes(std::size_t window) const
{
    const Format& layout = format();
    return std::span(windowBytes_).subspan(layout.positions.at(window) - kFirstWindowByte,
                                           windowLength(layout.windows[window]));
}

std::vector<std::uint8_t> Description::image() const
{
    std::vector<std::uint8_t> image(static_cast<std::size_t>(length_), kFill);
    const Format& layout = format();
    // Windows are in image order, so the first that begins at or past the end stops the loop, and
    // the subtraction below stays positive.
    for (std::size_t i = 0; i < layout.windows.size() && layout.windows[i].begin < length_; ++i) {
        const auto bytes = windowBytes(i).first(std::min(windowBytes(i).size(),
                                                         static_cast<std::size_t>(length_ - layout.windows[i].begin)));
        std::copy(bytes.begin(), bytes.end(), image.begin() + layout.windows[i].begin);
    }
    return image;
}

// The inverse of Description for the length, the image and the actions. The modification bytes and
// the window bytes past the image's end are left at the fill. A row outside the species list is
// written as no row.
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> image, const UserActions& user)
{
    const Format& layout = format();
    // Also ensures the image is no longer than longestImage(), which the comparison with the fill
    // below relies on.
    const auto length = std::find(layout.lengths.begin(), layout.lengths.end(), static_cast<rom::Offset>(image.size()));
    if (length == layout.lengths.end()) {
        throw std::invalid_argument("No input describes an image of " + std::to_string(image.size()) + " bytes.");
    }
    const auto index = static_cast<std::size_t>(length - layout.lengths.begin());
    std::vector<std::uint8_t> input(layout.typedText, kFill);
    for (std::size_t i = 0; i < kLengthBytes; ++i) input[i] = static_cast<std::uint8_t>(index >> (8 * i));
    input[kGivenRowByte] = byteOf(user.givenRow);
    input[kOfferedRowByte] = byteOf(user.offeredRow);
    for (std::size_t i = 0; i < layout.windows.size(); ++i) {
        for (rom::Offset at = layout.windows[i].begin; at < layout.windows[i].end; ++at) {
            if (static_cast<std::size_t>(at) >= image.size()) break;
            input[layout.positions[i] + std::size_t(at - layout.windows[i].begin)] = image[std::size_t(at)];
        }
    }
    // The text goes last because it has no length of its own: Description takes everything after
    // the fixed part.
    input.insert(input.end(), user.typed.begin(), user.typed.end());

    // Compared by memcmp: seeds are built under the sanitizers too.
    static const std::vector<std::uint8_t> fill(std::size_t(longestImage()), kFill);
    // Walks the gaps: `from` is the end of the last window, `to` the begin of the next, both held
    // to the image's size. The extra round covers what follows the last window.
    std::size_t from = 0;
    for (std::size_t i = 0; i <= layout.windows.size(); ++i) {
        const std::size_t to =
            i < layout.windows.size() ? std::min(std::size_t(layout.windows[i].begin), image.size()) : image.size();
        if (from < to && std::memcmp(image.data() + from, fill.data(), to - from) != 0) {
            throw std::invalid_argument("An input describes only images that hold the fill outside the header and "
                                        "the tables.");
        }
        // For an image of 0x140 bytes the header moves `from` to 0x140, and no later gap has
        // anything to compare.
        if (i < layout.windows.size()) from = std::max(to, std::min(std::size_t(layout.windows[i].end), image.size()));
    }
    return input;
}

} // namespace fuzzinput
