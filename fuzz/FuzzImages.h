#pragma once

#include "core/RomImage.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

// The images one run of the fuzz target works on: the image the core is
// handed, and what that image must hold.
namespace fuzzimages {

// What the image must hold: the described image, with every write the core
// accepted on top. The core writes only inside trade records, which lie
// inside the windows, so only the windows' bytes are kept.
class ExpectedImage {
public:
    explicit ExpectedImage(const fuzzinput::Description& description);

    bool holds(std::int64_t offset, std::int64_t count) const;
    std::optional<std::uint8_t> at(std::int64_t offset) const;

    // Breaks a check for a write outside the windows.
    void write(std::int64_t offset, std::uint8_t value);

    bool matches(std::span<const std::uint8_t> image) const;

private:
    std::int64_t length_;
    std::vector<std::vector<std::uint8_t>> windows_; // each window's bytes inside the image
};

// Images of earlier inputs, kept by length. A fresh image of half a megabyte
// costs milliseconds under AddressSanitizer, each of its pages faulted in
// anew, many times what the checks cost; a kept one is brought to the new
// input's bytes by writing its windows, and checked whole before use.
class ImageCache {
public:
    rom::RomImage& imageFor(const fuzzinput::Description& description);

    // After a broken check, when the image may hold anything.
    void forget(rom::Offset length) { images_.erase(length); }

private:
    struct Kept {
        rom::RomImage image;
        std::uint64_t lastUse;
    };
    std::map<rom::Offset, Kept> images_;
    std::uint64_t clock_ = 0;
};

} // namespace fuzzimages
