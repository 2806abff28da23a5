#pragma once

#include "core/Release.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fuzzseeds {

enum class Shape {
    Valid,        // a release named by its header, a trade in every record of its table
    OddNames,     // the same, some names of codes that show oddly (several characters, "#", nothing)
    ByTable,      // a European release with a changed header, named by its table
    Japanese,     // a Japanese release, named by its header
    Unidentified, // no game letter and no known header, trades at the English offsets
    Truncated,    // a valid image cut short, inside or before the records
    Unterminated, // names with no terminator within their field
    Tiny,         // a few bytes, or just up to the identification byte
};

struct Seed {
    std::string name; // letters, digits and underscores
    Shape shape;
    const rom::Release* release;     // what the image is identified as; none for nullptr
    std::vector<std::uint8_t> input; // the fuzz input, which describes the image (FuzzInput.h)
};

// Starting points for the fuzz target, built here rather than committed.
std::vector<Seed> seedCorpus();

} // namespace fuzzseeds
