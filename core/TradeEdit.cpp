/*
 * Works out which bytes a save must write by comparing a trade as shown with the trade as the user
 * left it. viewTrade supplies the starting view, the TradeEdit constructor makes every decision
 * and collects the writes, and apply later puts them into an image. Refusals are kept as a result,
 * not thrown, and leave the list of writes empty.
 */
#include "core/TradeEdit.h"

#include "core/NicknameCodec.h"
#include "core/SpeciesTable.h"
#include "core/TradeTexts.h"
#include "core/Utf8.h"

#include <stdexcept>
#include <string>

namespace rom {

namespace {

// The code to write for a species list: none when no row is picked or the
// row is the one shown.
std::optional<std::uint8_t> pickedCode(std::optional<int> shown, std::optional<int> now)
{
    // Clearing the selection counts as no change, so the stored code stays.
    if (!now || now == shown) return std::nullopt;
    return speciesIndexToCode(*now);
}

bool writesEveryCharacter(const Release& release, std::string_view text)
{
    for (const std::string_view character : characters(text)) {
        if (!canWriteCharacter(release, character)) return false;
    }
    return true;
}

} // namespace

bool isWritableDialog(std::uint8_t value) { return namesDialogSet(value); }

TradeView viewTrade(const RomImage& image, const Release& release, Offset record)
{
    const TradeSpecies species = readTradeSpecies(image, record);
    return {speciesRowOf(species.given), speciesRowOf(species.offered), shownNickname(image, release, record),
            image.readByte(record + kDialogByte)};
}

TradeEdit::TradeEdit(const Release& release, const RomImage& image, Offset record, const TradeView& shown,
                     const TradeView& now, LongName longName)
    : record_(record)
    , layout_(release.layout)
{
    // An unchanged value passes even when it names no set, since it will not be written.
    if (now.dialog != shown.dialog && now.dialog && !isWritableDialog(*now.dialog)) {
        throw std::invalid_argument("dialog " + std::to_string(*now.dialog) + " is no set of the trader's words");
    }
    std::optional<NicknameCodes> name;
    if (now.name != shown.name) {
        boxText_ = trimNickname(now.name);
        nameLength_ = countCharacters(*boxText_);
        // Under LongName::Cut an overlong name skips this check and goes on to encodeNickname.
        if (longName == LongName::Refuse && *nameLength_ > longestNickname(release)) {
            refusal_ = writesEveryCharacter(release, *boxText_) ? NameRefusal::TooLong : NameRefusal::UnwritableCharacter;
            // Returning here drops species and dialog changes too, so a refused name never leads
            // to a partial save.
            return;
        }
        name = encodeNickname(release, *boxText_);
        if (!name) {
            refusal_ = NameRefusal::UnwritableCharacter;
            return;
        }
    }
    const auto dialog = now.dialog != shown.dialog ? now.dialog : std::nullopt;
    writes_ = tradeWrites(record, layout_, pickedCode(shown.givenRow, now.givenRow),
                          pickedCode(shown.offeredRow, now.offeredRow), name, dialog);
    // Checked only when there are writes, so an unchanged trade does not throw for a record
    // outside the image.
    if (!writes_.empty()) requireWritableRecord(image, record, layout_);
}

void TradeEdit::apply(RomImage& image) const
{
    // Nothing to write (a trade as shown, a refused name) touches nothing.
    if (writes_.empty()) return;
    writeRecordBytes(image, record_, layout_, writes_);
}

} // namespace rom
