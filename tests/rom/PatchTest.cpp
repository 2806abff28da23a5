// The IPS and BPS writers, read back by the tests' own appliers.
#include "core/BpsPatch.h"
#include "core/Crc32.h"
#include "core/IpsPatch.h"
#include "core/TradeRecords.h"
#include "tests/support/PatchAppliers.h"
#include "tests/support/ReleaseFacts.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string_view>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Format {
    std::string_view name;
    std::function<Bytes(std::span<const std::uint8_t>, std::span<const std::uint8_t>)> make;
    std::function<Bytes(std::span<const std::uint8_t>, std::span<const std::uint8_t>)> apply;
};

const Format kFormats[] = {
    {"IPS", rom::makeIpsPatch, appliers::applyIps},
    {"BPS", rom::makeBpsPatch, appliers::applyBps},
};

// Bytes that change from one to the next, so that no stretch is a run.
Bytes varied(std::size_t size, std::uint8_t seed = 0)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + seed);
    return bytes;
}

void expectRoundTrip(const Bytes& source, const Bytes& target, const std::string& what)
{
    for (const Format& format : kFormats) {
        SCOPED_TRACE(std::string(format.name) + ": " + what);
        const Bytes patch = format.make(source, target);
        EXPECT_EQ(format.apply(source, patch), target);
    }
}

// Every release, its trade record at the second listed location edited: the
// species, the offered species and the name's first byte.
TEST(Patch, editedTradeOfEveryReleaseComesBackExactly)
{
    for (const auto& release : facts::releases()) {
        if (release.records.empty()) continue;
        const Bytes original = facts::makeImage(release);
        Bytes edited = original;
        const auto location = rom::tradeLocations(facts::game(release))[1];
        const rom::Offset offset = release.records.at(static_cast<std::size_t>(location.slot)).offset;
        edited[offset + rom::kGivenSpeciesByte] = 0x99;
        edited[offset + rom::kOfferedSpeciesByte] = 0x09;
        edited[offset + rom::kNicknameByte] ^= 0x01;
        expectRoundTrip(original, edited, facts::label(release));
    }
}

TEST(Patch, edgeCasesComeBackExactly)
{
    constexpr std::size_t kEof = 0x454F46;
    const Bytes five = varied(5 << 20);
    const auto changed = [&](std::initializer_list<std::size_t> offsets) {
        Bytes bytes = five;
        for (const std::size_t at : offsets) bytes[at] ^= 0xFF;
        return bytes;
    };
    Bytes longStretch = five; // longer than an IPS record can be, and over "EOF"
    for (std::size_t at = kEof - 0xFFFF; at < kEof + 0x10000; ++at) longStretch[at] ^= 0x5A;
    Bytes longRun = five;
    std::fill(longRun.begin() + 0x1000, longRun.begin() + 0x1000 + 0x20000, 0xEE);
    Bytes grown = five;
    grown.resize(grown.size() + 0x30000, 0xFF);
    grown[grown.size() - 1] = 0x01;

    expectRoundTrip(five, changed({kEof}), "a change at 0x454F46 alone");
    expectRoundTrip(five, changed({kEof - 3, kEof}), "changes joined over 0x454F46");
    expectRoundTrip(five, changed({0, five.size() - 1}), "the first and the last byte");
    expectRoundTrip(five, longStretch, "0x1FFFF changed bytes, the second record at 0x454F46");
    expectRoundTrip(five, longRun, "a run of 0x20000 equal bytes");
    expectRoundTrip(five, grown, "a longer target");
    expectRoundTrip(five, five, "identical images");
}

TEST(Patch, identicalImagesMakeNearlyEmptyPatches)
{
    const Bytes image = varied(1 << 20);
    EXPECT_EQ(rom::makeIpsPatch(image, image), (Bytes{'P', 'A', 'T', 'C', 'H', 'E', 'O', 'F'}));
    // Magic, the two sizes of 1 MiB (3 bytes each), no metadata, one
    // SourceRead of 1 MiB (4 bytes) and three checksums.
    EXPECT_EQ(rom::makeBpsPatch(image, image).size(), 4u + 3 + 3 + 1 + 4 + 12);
}

TEST(Patch, ipsRefusesWhatItCannotSay)
{
    EXPECT_THROW(rom::makeIpsPatch(varied(16), varied(15)), std::invalid_argument);
    EXPECT_THROW(rom::makeIpsPatch(varied(16), varied((16 << 20) + 1)), std::invalid_argument);
}

// A small patch kept byte for byte: a change at +3, then after four equal
// bytes a run of six 0xEE.
TEST(Patch, fixedPatchesKeepTheirBytes)
{
    Bytes source(16);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i);
    Bytes target = source;
    target[3] = 0x33;
    std::fill(target.begin() + 8, target.begin() + 14, 0xEE);

    const Bytes ips{'P', 'A', 'T', 'C', 'H', 0x00, 0x00, 0x03, 0x00, 0x0B, 0x33, 0x04, 0x05, 0x06, 0x07,
                    0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 'E', 'O', 'F'};
    const Bytes bps{'B', 'P', 'S', '1', 0x90, 0x90, 0x80, // sizes 16, 16, no metadata
                    0x88,                                 // SourceRead 3
                    0x81, 0x33,                           // TargetRead 1
                    0x8C,                                 // SourceRead 4
                    0x81, 0xEE,                           // TargetRead 1
                    0x93, 0x90,                           // TargetCopy 5 from +8
                    0x84,                                 // SourceRead 2
                    0x88, 0xE2, 0xCE, 0xCE, 0xA9, 0x4D, 0x3C, 0xF0, 0x67, 0x11, 0x05, 0xBE};
    EXPECT_EQ(rom::makeIpsPatch(source, target), ips);
    EXPECT_EQ(rom::makeBpsPatch(source, target), bps);
    EXPECT_EQ(appliers::applyIps(source, ips), target);
    EXPECT_EQ(appliers::applyBps(source, bps), target);

    const std::string_view check = "123456789";
    EXPECT_EQ(rom::crc32({reinterpret_cast<const std::uint8_t*>(check.data()), check.size()}), 0xCBF43926u);
}

} // namespace
