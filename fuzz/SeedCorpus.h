#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzseeds {

enum class Shape {
    Valid,        // a game's image with a trade in every record of its table
    Unidentified, // no game at 0x13C, trades in the records of both tables
    Truncated,    // a valid image cut short, inside or before the records
    Unterminated, // nicknames with no 0x50 where the record ends
    Tiny,         // a few bytes, or just up to the identification byte
};

struct Seed {
    std::string name; // letters, digits and underscores
    Shape shape;
    std::vector<std::uint8_t> bytes;
};

// The highest record of both tables ends at 0x71CA9; the seeds run to the
// next 4 KiB boundary. A real ROM is larger, but the core reads nothing past
// the records.
inline constexpr std::size_t kSeedImageSize = 0x72000;

// Starting points for the fuzz target, built here rather than committed.
// Every seed's first byte is the length of the typed text that follows it.
std::vector<Seed> seedCorpus();

} // namespace fuzzseeds
