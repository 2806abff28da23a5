// libFuzzer's mutations, aimed where the core reads. Inputs are image-sized
// (the records lie near 0x71B7B), and a byte changed anywhere else changes
// nothing the core does; so most mutations go to the header (the typed text
// and the identification byte), to the records, or cut the image short among
// the records. The rest are libFuzzer's own, on the whole input.
#include "TradeRecords.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace {

constexpr std::size_t kHeaderEnd = 0x140;
// Room past the last record, where an unterminated nickname reads on.
constexpr std::size_t kReadPastRecords = 64;

struct Window {
    std::size_t begin;
    std::size_t end;
};

// From the lowest record of both tables to a little past the highest.
Window recordWindow()
{
    Window window{SIZE_MAX, 0};
    for (const rom::Game game : {rom::Game::Red, rom::Game::Yellow}) {
        for (const rom::TradeLocation& location : rom::tradeLocations(game)) {
            const auto offset = static_cast<std::size_t>(location.recordOffset);
            window.begin = std::min(window.begin, offset);
            window.end = std::max(window.end, offset + rom::kRecordSize + kReadPastRecords);
        }
    }
    return window;
}

// Mutates bytes [begin, end) in place, keeping the input's size; a window
// that mutates shorter leaves its tail as it was.
std::size_t mutateInside(std::uint8_t* data, std::size_t size, std::size_t maxSize, Window window)
{
    if (size <= window.begin) return LLVMFuzzerMutate(data, size, maxSize);
    const std::size_t end = std::min(window.end, size);
    LLVMFuzzerMutate(data + window.begin, end - window.begin, end - window.begin);
    return size;
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    static const Window records = recordWindow();
    std::minstd_rand random(seed);
    switch (random() % 4) {
    case 0: return mutateInside(data, size, maxSize, {0, kHeaderEnd});
    case 1: return mutateInside(data, size, maxSize, records);
    case 2:
        if (size > records.begin) {
            // A new end among the records: some fit, some in part, some not.
            const std::size_t lastEnd = std::min(size, records.end);
            return records.begin + random() % (lastEnd - records.begin + 1);
        }
        return LLVMFuzzerMutate(data, size, maxSize);
    default: return LLVMFuzzerMutate(data, size, maxSize);
    }
}
