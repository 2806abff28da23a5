/*
 * Keeps a model of what an image must hold and hands out the real image to compare with it.
 * ExpectedImage stores only the window bytes that lie inside the image and answers the fill for
 * the rest. ImageCache finds an image by length, rewrites its windows for the new input and checks
 * the result against a fresh ExpectedImage. Both go through imageWindows() in order, so index i
 * means the same window in each.
 */
#include "fuzz/FuzzImages.h"

#include "fuzz/Check.h"

#include <algorithm>
#include <cstring>

namespace fuzzimages {

namespace {

using fuzzcheck::check;

// Images kept at most: some 60 MiB.
constexpr std::size_t kKept = 128;

} // namespace

ExpectedImage::ExpectedImage(const fuzzinput::Description& description)
    : length_(description.length())
{
    const auto windows = fuzzinput::imageWindows();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const auto bytes = description.windowBytes(i);
        // A window past the image's end keeps nothing, one cut by it keeps its front: with the
        // header at 0x134 ... 0x14F, a length of 0x140 keeps 12 bytes.
        const auto inImage = std::clamp<std::int64_t>(length_ - windows[i].begin, 0, std::int64_t(bytes.size()));
        windows_.emplace_back(bytes.begin(), bytes.begin() + inImage);
    }
}

bool ExpectedImage::holds(std::int64_t offset, std::int64_t count) const
{
    return offset >= 0 && count >= 0 && offset + count <= length_;
}

std::optional<std::uint8_t> ExpectedImage::at(std::int64_t offset) const
{
    if (!holds(offset, 1)) return std::nullopt;
    const auto windows = fuzzinput::imageWindows();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (offset >= windows[i].begin && offset < windows[i].end) {
            // The index is in range although windows_[i] may be cut short: holds() has already
            // refused offsets past the image's end.
            return windows_[i][std::size_t(offset - windows[i].begin)];
        }
    }
    return fuzzinput::kFill;
}

void ExpectedImage::write(std::int64_t offset, std::uint8_t value)
{
    const auto windows = fuzzinput::imageWindows();
    for (std::size_t i = 0; i < windows.size(); ++i) {
        // Bounded by the bytes kept, not by the window's end, so a write past the end of a short
        // image breaks the check too.
        if (offset >= windows[i].begin && offset < windows[i].begin + std::int64_t(windows_[i].size())) {
            windows_[i][std::size_t(offset - windows[i].begin)] = value;
            return;
        }
    }
    check(false, "a write lands inside a trade table");
}

// Compared by memcmp, a stretch at a time: the fuzzer would trace a loop's
// every compare.
bool ExpectedImage::matches(std::span<const std::uint8_t> image) const
{
    if (image.size() != static_cast<std::size_t>(length_)) return false;
    static const std::vector<std::uint8_t> fill(std::size_t(fuzzinput::longestImage()), fuzzinput::kFill);
    const auto windows = fuzzinput::imageWindows();
    std::size_t from = 0;
    // One round more than there are windows: the last compares the fill after the final window.
    // For windows past the image's end, `to` stays at the image's size and nothing is compared.
    for (std::size_t i = 0; i <= windows.size(); ++i) {
        const std::size_t to =
            i < windows.size() ? std::min(std::size_t(windows[i].begin), image.size()) : image.size();
        if (from < to && std::memcmp(image.data() + from, fill.data(), to - from) != 0) return false;
        if (i == windows.size()) break;
        const std::vector<std::uint8_t>& bytes = windows_[i];
        if (!bytes.empty() && std::memcmp(image.data() + to, bytes.data(), bytes.size()) != 0) return false;
        from = to + bytes.size();
    }
    return true;
}

// The reference stays good until the entry is evicted by a later call or forgotten, as map entries
// do not move.
rom::RomImage& ImageCache::imageFor(const fuzzinput::Description& description)
{
    ++clock_;
    auto found = images_.find(description.length());
    if (found == images_.end()) {
        // Evicts the least recently used image before adding one, so there are never more than
        // kKept.
        if (images_.size() == kKept) {
            images_.erase(std::min_element(images_.begin(), images_.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            }));
        }
        found = images_.emplace(description.length(), Kept{rom::RomImage(description.image()), 0}).first;
    } else {
        rom::RomImage& image = found->second.image;
        const auto windows = fuzzinput::imageWindows();
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const auto bytes = description.windowBytes(i);
            // Only the windows can differ between two described images of one length; bytes that
            // already match are not written.
            for (rom::Offset at = windows[i].begin; at < std::min(windows[i].end, description.length()); ++at) {
                const std::uint8_t byte = bytes[std::size_t(at - windows[i].begin)];
                if (image.bytes()[std::size_t(at)] != byte) image.writeByte(at, byte);
            }
        }
        check(ExpectedImage(description).matches(image.bytes()), "a kept image holds the input's image");
    }
    found->second.lastUse = clock_;
    return found->second.image;
}

} // namespace fuzzimages
