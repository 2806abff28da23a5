/*
 * Turns a source and a patch into the patched bytes, for IPS and for BPS, and throws when the
 * patch breaks off early or does not fit. Both appliers read the patch from front to back through
 * a Reader, check the marker first, then carry out one record or command after another. BPS
 * carries sizes and checksums, which applyBps compares before it returns; IPS has none, so
 * applyIps cannot notice a wrong source.
 */
#include "tests/support/PatchAppliers.h"

#include <stdexcept>
#include <string>

namespace appliers {

namespace {

class Reader {
public:
    // end may lie before the end of bytes, which lets applyBps stop its commands at the checksums.
    // It must not lie beyond, as byte() tests against end alone.
    explicit Reader(std::span<const std::uint8_t> bytes, std::size_t end) : bytes_(bytes), end_(end) {}

    std::uint8_t byte()
    {
        if (at_ >= end_) throw std::runtime_error("the patch ends too soon");
        return bytes_[at_++];
    }
    std::uint32_t bigEndian(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) value = value << 8 | byte();
        return value;
    }
    std::uint32_t littleEndian()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= std::uint32_t{byte()} << (8 * i);
        return value;
    }
    // BPS numbers: seven bits a byte, the top bit ends, "shift" added after
    // each byte but the last.
    std::uint64_t number()
    {
        // For the bytes 2C 81 the first gives 44, the step adds 128 and the second adds 1 * 128,
        // together 300. The added shift makes two-byte numbers begin at 128, so no number has two
        // spellings.
        std::uint64_t value = 0, shift = 1;
        while (true) {
            const std::uint8_t piece = byte();
            value += (piece & 0x7F) * shift;
            if (piece & 0x80) return value;
            shift <<= 7;
            value += shift;
        }
    }
    bool done() const { return at_ == end_; }
    std::size_t at() const { return at_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t end_;
    std::size_t at_ = 0;
};

void expectText(Reader& reader, const std::string& text)
{
    for (const char wanted : text) {
        if (reader.byte() != static_cast<std::uint8_t>(wanted)) throw std::runtime_error("no " + text + " marker");
    }
}

// The same polynomial as zip, computed bit by bit rather than by a table.
std::uint32_t checksum(std::span<const std::uint8_t> bytes)
{
    std::uint32_t crc = 0xFFFFFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        // The subtraction yields all ones when the low bit is set and 0 otherwise, so the
        // polynomial goes in only for a set bit.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

} // namespace

std::vector<std::uint8_t> applyIps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch)
{
    std::vector<std::uint8_t> out(source.begin(), source.end());
    Reader reader(patch, patch.size());
    expectText(reader, "PATCH");
    while (true) {
        const std::uint32_t offset = reader.bigEndian(3);
        // The end marker is read as if it were an offset, so no record can start at 0x454F46.
        if (offset == 0x454F46) break; // "EOF"
        std::uint32_t length = reader.bigEndian(2);
        const bool run = length == 0;
        if (run) length = reader.bigEndian(2);
        // Growing fills any gap with zeros: two bytes for offset 6 of a 4-byte source leave 0 at 4
        // and 5.
        if (out.size() < offset + length) out.resize(offset + length);
        const std::uint8_t repeated = run ? reader.byte() : 0;
        for (std::uint32_t i = 0; i < length; ++i) out[offset + i] = run ? repeated : reader.byte();
    }
    if (!reader.done()) throw std::runtime_error("bytes after EOF");
    return out;
}

std::vector<std::uint8_t> applyBps(std::span<const std::uint8_t> source, std::span<const std::uint8_t> patch)
{
    const auto sourceByte = [&](std::uint64_t at) {
        if (at >= source.size()) throw std::runtime_error("a read past the source");
        return source[at];
    };
    // The marker, three numbers of at least one byte each, and three 4-byte checksums. A shorter
    // patch would make the subtraction below wrap.
    if (patch.size() < 4 + 3 + 12) throw std::runtime_error("too short for a BPS patch");
    const std::size_t footer = patch.size() - 12;
    Reader reader(patch, footer);
    expectText(reader, "BPS1");
    if (reader.number() != source.size()) throw std::runtime_error("the source size differs");
    const std::uint64_t targetSize = reader.number();
    std::vector<std::uint8_t> out;
    for (std::uint64_t metadata = reader.number(); metadata > 0; --metadata) reader.byte();

    std::int64_t sourceAt = 0, targetAt = 0;
    const auto relative = [&](std::int64_t& at) {
        const std::uint64_t value = reader.number();
        // The lowest bit is the sign: 4 moves by 2, 5 by -2. The move starts where the last copy
        // of the same kind stopped, not at the output's end.
        at += (value & 1) ? -std::int64_t(value >> 1) : std::int64_t(value >> 1);
    };
    while (!reader.done()) {
        const std::uint64_t command = reader.number();
        // The low two bits are the kind, the rest the length less one: 13 is kind 1 with 4 bytes.
        const std::uint64_t length = (command >> 2) + 1;
        for (std::uint64_t i = 0; i < length; ++i) {
            switch (command & 3) {
            case 0: out.push_back(sourceByte(out.size())); break;
            case 1: out.push_back(reader.byte()); break;
            case 2:
                if (i == 0) relative(sourceAt);
                // A position below zero turns into a huge unsigned one, which sourceByte refuses.
                out.push_back(sourceByte(static_cast<std::uint64_t>(sourceAt++)));
                break;
            case 3: {
                if (i == 0) relative(targetAt);
                // Goes byte by byte because a copy may run into its own output: from the start of
                // AB, a length of 4 gives ABABAB.
                const std::uint8_t copied = out.at(static_cast<std::size_t>(targetAt++));
                out.push_back(copied);
                break;
            }
            }
        }
    }
    if (out.size() != targetSize) throw std::runtime_error("the target size differs");

    Reader sums(patch.subspan(footer), 12);
    if (sums.littleEndian() != checksum(source)) throw std::runtime_error("the source checksum differs");
    if (sums.littleEndian() != checksum(out)) throw std::runtime_error("the target checksum differs");
    // Covers everything but its own four bytes, the other two checksums included.
    if (sums.littleEndian() != checksum(patch.first(patch.size() - 4))) throw std::runtime_error("the patch checksum differs");
    return out;
}

} // namespace appliers
