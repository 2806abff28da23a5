#include "core/TradeEdit.h"

#include "core/NicknameCodec.h"
#include "core/SpeciesTable.h"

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
    if (now.name != shown.name) {
        boxText_ = trimNickname(now.name);
        name_ = encodeNickname(release, *boxText_);
        if (!name_) {
            refusal_ = NameRefusal::UnwritableCharacter;
            return;
        }
    }
    given_ = pickedCode(shown.givenRow, now.givenRow);
    offered_ = pickedCode(shown.offeredRow, now.offeredRow);
    if (given_) writes_.push_back({record + kGivenSpeciesByte, *given_});
    if (offered_) writes_.push_back({record + kOfferedSpeciesByte, *offered_});
    for (std::size_t i = 0; name_ && i < name_->size(); ++i) {
        writes_.push_back({record + kNicknameByte + static_cast<Offset>(i), (*name_)[i]});
    }
    if (!writes_.empty()) requireWritableRecord(image, record, layout_);
}

void TradeEdit::apply(RomImage& image) const
{
    // Nothing to write (a trade as shown, a refused name) touches nothing.
    if (writes_.empty()) return;
    writeTrade(image, record_, layout_, given_, offered_, name_);
}

} // namespace rom
