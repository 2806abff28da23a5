#include "TradeEdit.h"

#include "NicknameCodec.h"
#include "SpeciesTable.h"

namespace rom {

namespace {

// The code to write for a species list: none when no row is picked or the
// row is the one shown.
std::optional<std::uint8_t> pickedCode(std::optional<int> shown, std::optional<int> now)
{
    if (!now || now == shown) return std::nullopt;
    return speciesIndexToCode(*now);
}

} // namespace

TradeEdit::TradeEdit(const Release& release, const RomImage& image, Offset record, const TradeView& shown,
                     const TradeView& now)
    : record_(record)
    , layout_(release.layout)
{
    std::optional<NicknameCodes> name;
    if (now.name != shown.name) {
        boxText_ = trimNickname(now.name);
        name = encodeNickname(release, *boxText_);
        if (!name) {
            refusal_ = NameRefusal::UnwritableCharacter;
            return;
        }
    }
    if (const auto given = pickedCode(shown.givenRow, now.givenRow)) {
        writes_.push_back({record + kGivenSpeciesByte, *given});
    }
    if (const auto offered = pickedCode(shown.offeredRow, now.offeredRow)) {
        writes_.push_back({record + kOfferedSpeciesByte, *offered});
    }
    for (std::size_t i = 0; name && i < name->size(); ++i) {
        writes_.push_back({record + kNicknameByte + static_cast<Offset>(i), (*name)[i]});
    }
    if (!writes_.empty()) requireWritableRecord(image, record, layout_);
}

void TradeEdit::apply(RomImage& image) const
{
    // All or nothing: an image other than the one the edit was made for may
    // be shorter.
    if (!writes_.empty()) requireWritableRecord(image, record_, layout_);
    for (const ByteWrite& write : writes_) image.writeByte(write.offset, write.value);
}

} // namespace rom
