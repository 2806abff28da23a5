// libFuzzer's mutations, aimed where the core looks (FuzzInput.h). The header
// names the release and is a few bytes of a long input, so some mutations go
// to the header alone; some give the image a new length; the rest are
// libFuzzer's own on the whole input.
#include "fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <random>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

// Mutates the header's bytes in place, keeping the input's size; a mutation
// that makes them shorter leaves the rest as it was.
std::size_t mutateHeader(std::uint8_t* data, std::size_t size, std::size_t maxSize)
{
    const fuzzinput::Window header = fuzzinput::imageWindows().front();
    const std::size_t begin = fuzzinput::inputPosition(0);
    const std::size_t end = begin + static_cast<std::size_t>(header.end - header.begin);
    if (size < end) return LLVMFuzzerMutate(data, size, maxSize);
    LLVMFuzzerMutate(data + begin, end - begin, end - begin);
    return size;
}

// A new image length, most of them inside a table window: some records
// fit, some in part, some not.
std::size_t newLength(std::uint8_t* data, std::size_t size, std::size_t maxSize, std::minstd_rand& random)
{
    if (size < fuzzinput::kLengthBytes) return LLVMFuzzerMutate(data, size, maxSize);
    const std::size_t index = random() % fuzzinput::imageLengths().size();
    for (std::size_t i = 0; i < fuzzinput::kLengthBytes; ++i) data[i] = static_cast<std::uint8_t>(index >> (8 * i));
    return size;
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    std::minstd_rand random(seed);
    // A quarter to the header; a new length is rare, as each costs a fresh
    // image of half a megabyte.
    const auto draw = random() % 32;
    if (draw < 8) return mutateHeader(data, size, maxSize);
    if (draw == 8) return newLength(data, size, maxSize, random);
    return LLVMFuzzerMutate(data, size, maxSize);
}
