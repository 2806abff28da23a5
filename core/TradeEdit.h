#pragma once

#include "core/Release.h"
#include "core/RomImage.h"
#include "core/TradeRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rom {

// One trade as the window shows it, or as the user leaves it: the rows of
// the two species lists (none where no row is selected, or where the stored
// code names no species), the text of the name box (UTF-8), and the dialog
// byte: as shown, whatever the record stores (a value the game has no words
// for too); as the user leaves it, the set chosen, none when none was.
struct TradeView {
    std::optional<int> givenRow;
    std::optional<int> offeredRow;
    std::string name;
    std::optional<std::uint8_t> dialog = std::nullopt;
};

// The trade of the record at `record` as every face shows it: the species
// rows of its stored codes (speciesRowOf), the stored name as the name box
// shows it (shownNickname) and the stored dialog byte. The trade an edit
// starts from.
TradeView viewTrade(const RomImage& image, const Release& release, Offset record);

// Whether a save may write dialog value `value` into a trade record: only a
// set the game has words for (namesDialogSet). A stored value that names
// none is kept as it is until a set is chosen, never written anew. The one
// rule of every face's Dialog list and of the command line's.
bool isWritableDialog(std::uint8_t value);

// Why a save cannot write the name.
enum class NameRefusal {
    UnwritableCharacter, // a character the release cannot write
    TooLong,             // more characters than the release holds, when asked to refuse such a name
};

// What an edit does with a typed name longer than the release holds
// (longestNickname): cut it there, as the name box does while typing, or
// refuse it whole, for a face whose user cannot see the cut as it is made.
enum class LongName { Cut, Refuse };

// The edit of one trade: what a save writes for the record at `record`,
// given the trade as it was shown and as the user now has it. A part left
// as shown writes nothing, so it keeps its stored bytes whatever they
// decode to; a species row picked anew writes its code; a dialog set chosen
// anew writes its one byte (a value isWritableDialog refuses is a caller's
// mistake: std::invalid_argument); a name typed anew loses its leading
// blanks and writes the layout's whole name field. A name refused writes
// nothing at all.
class TradeEdit {
public:
    // Throws OutsideImageError when there is something to write and the
    // record's bytes do not all lie inside the image.
    TradeEdit(const Release& release, const RomImage& image, Offset record, const TradeView& shown,
              const TradeView& now, LongName longName = LongName::Cut);

    // The bytes a save writes, in image order; none when the name is refused.
    const std::vector<ByteWrite>& writes() const { return writes_; }

    // The typed name without its leading blanks, for the name box; nothing
    // when the name is as shown.
    const std::optional<std::string>& boxText() const { return boxText_; }

    // How many characters boxText() holds, as the release's length is
    // counted (code points); nothing when the name is as shown.
    std::optional<std::size_t> nameLength() const { return nameLength_; }

    // Why the name cannot be written; nothing when it can, or is as shown.
    // A name both too long and holding a character the release cannot
    // write is refused for the character: no length makes it writable.
    std::optional<NameRefusal> refusal() const { return refusal_; }

    // Writes writes() into the image and nothing else; throws
    // OutsideImageError, before writing any, when the image does not hold
    // the record.
    void apply(RomImage& image) const;

private:
    Offset record_;
    RecordLayout layout_;
    std::vector<ByteWrite> writes_;
    std::optional<std::string> boxText_;
    std::optional<std::size_t> nameLength_;
    std::optional<NameRefusal> refusal_;
};

} // namespace rom
