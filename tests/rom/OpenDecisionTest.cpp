/*
 * Checks the decision made when an image is opened: either a release or a refusal, and the wording
 * of each refusal. The helpers compute the byte just past a release's furthest listed record, then
 * cut a generated image there, so the length check is tested on both sides of its boundary.
 */
#include "core/OpenDecision.h"
#include "core/TradeRecords.h"
#include "tests/support/ReleaseFacts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Where the last listed record of the release ends.
std::size_t endOfListedRecords(const rom::Release& release)
{
    rom::Offset end = 0;
    for (const auto& location : rom::tradeLocations(release.game)) {
        // Takes the maximum, so the result does not depend on the locations being listed in offset
        // order.
        end = std::max(end, rom::recordOffset(release, location) + release.layout.recordSize);
    }
    return static_cast<std::size_t>(end);
}

// The release's image, ending after `size` bytes.
rom::RomImage cutImage(const facts::ReleaseFacts& known, std::size_t size)
{
    std::vector<std::uint8_t> bytes = facts::makeImage(known);
    bytes.resize(size);
    return rom::RomImage(std::move(bytes));
}

} // namespace

// Every face opens a file by this: the release it is, cut exactly where a
// listed record would no longer fit.
TEST(OpenDecision, AnImageIsEditedAsItsReleaseWhenItHoldsEveryListedRecord)
{
    for (const facts::ReleaseFacts& known : facts::releases()) {
        SCOPED_TRACE(facts::label(known));
        const rom::Release& release = facts::release(known);
        const std::size_t end = endOfListedRecords(release);

        const rom::OpenDecision whole = rom::decideOpen(rom::RomImage(facts::makeImage(known)));
        // Compares addresses, so decideOpen must return the very object that facts::release refers
        // to, not an equal copy.
        EXPECT_EQ(whole.release, &release);
        EXPECT_EQ(whole.refusal, std::nullopt);

        const rom::OpenDecision justHolds = rom::decideOpen(cutImage(known, end));
        EXPECT_EQ(justHolds.release, &release);

        // The end is exclusive: an image of that size still has the last record's final byte, and
        // one byte less loses it. The release is then null although the header is intact.
        const rom::OpenDecision cut = rom::decideOpen(cutImage(known, end - 1));
        EXPECT_EQ(cut.release, nullptr);
        EXPECT_EQ(cut.refusal, rom::OpenRefusal::EndsBeforeTradeRecords);
    }
}

TEST(OpenDecision, AFileNoReleaseNamesIsRefused)
{
    const std::string text(64 * 1024, 'x');
    // Covers long text, an empty file and a short block of zeros, so the decision must cope with
    // an image that has no header to read.
    for (const std::vector<std::uint8_t>& bytes : {std::vector<std::uint8_t>(text.begin(), text.end()),
                                                    std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(0x150, 0)}) {
        const rom::OpenDecision refused = rom::decideOpen(rom::RomImage(bytes));
        EXPECT_EQ(refused.release, nullptr);
        EXPECT_EQ(refused.refusal, rom::OpenRefusal::NoRelease);
    }
}

TEST(OpenDecision, EachRefusalHasItsReason)
{
    // OpenedRomFileTest builds its expected error text from these same strings.
    EXPECT_EQ(rom::refusalReason(rom::OpenRefusal::NoRelease), "It is no Pok\u00e9mon Red, Blue or Yellow ROM");
    EXPECT_EQ(rom::refusalReason(rom::OpenRefusal::EndsBeforeTradeRecords), "It ends before its trade records");
}
