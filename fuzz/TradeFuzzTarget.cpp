// Feeds arbitrary bytes to the ROM core as a cartridge image and drives it as
// the window does: identify the game, check the table, show every trade and
// save into each record. Everything the core reads is checked against the
// raw bytes, and everything it writes against what should have changed.
//
// The input is the image. Its first byte also tells how many of the bytes
// after it (0 ... 32) are the text typed into the nickname box, so that one
// input is both a ROM and what the user types.
#include "FileError.h"
#include "GameIdentity.h"
#include "NicknameCodec.h"
#include "RomImage.h"
#include "SpeciesTable.h"
#include "TradeRecords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A broken invariant. Under libFuzzer it ends the run as a crash, with the
// message; the corpus test reports it as a failure.
class BrokenInvariant : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

void check(bool holds, const std::string& what)
{
    if (!holds) throw BrokenInvariant(what);
}

constexpr std::size_t kMaxTypedLength = 32;
constexpr rom::Offset kIdentificationByte = 0x13C;
constexpr std::uint8_t kTerminator = 0x50;
constexpr std::uint8_t kUnknownCharacter = 0x25;
constexpr rom::Offset kWrittenSpan = rom::kNicknameByte + rom::kNicknameLength;

// What the image must hold: the input, with every write the core accepted on
// top. Holds only the written bytes, so the input is not copied again.
class ExpectedImage {
public:
    explicit ExpectedImage(std::span<const std::uint8_t> input)
        : input_(input)
    {
    }

    bool holds(std::int64_t offset, std::int64_t count) const
    {
        return offset >= 0 && count >= 0 && offset + count <= static_cast<std::int64_t>(input_.size());
    }

    std::optional<std::uint8_t> at(std::int64_t offset) const
    {
        if (!holds(offset, 1)) return std::nullopt;
        const auto written = written_.find(offset);
        return written != written_.end() ? written->second : input_[static_cast<std::size_t>(offset)];
    }

    void write(std::int64_t offset, std::uint8_t value) { written_[offset] = value; }

    bool matches(std::span<const std::uint8_t> image) const
    {
        if (image.size() != input_.size()) return false;
        // memcmp for the stretches between writes: the fuzzer would trace a
        // loop's every compare.
        const auto sameStretch = [&](std::size_t from, std::size_t to) {
            return from == to || std::memcmp(image.data() + from, input_.data() + from, to - from) == 0;
        };
        std::size_t from = 0;
        for (const auto& [offset, value] : written_) {
            const auto at = static_cast<std::size_t>(offset);
            if (!sameStretch(from, at) || image[at] != value) return false;
            from = at + 1;
        }
        return sameStretch(from, input_.size());
    }

private:
    std::span<const std::uint8_t> input_;
    std::map<std::int64_t, std::uint8_t> written_;
};

std::optional<rom::Game> gameOfLetter(std::optional<std::uint8_t> letter)
{
    if (letter == 'R') return rom::Game::Red;
    if (letter == 'B') return rom::Game::Blue;
    if (letter == 'Y') return rom::Game::Yellow;
    return std::nullopt;
}

std::string decodedFrom(const ExpectedImage& expected, std::int64_t offset)
{
    std::string text;
    for (auto code = expected.at(offset); code && *code != kTerminator; code = expected.at(++offset)) {
        text += rom::decodeEntry(*code);
    }
    return text;
}

bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

std::size_t characterCount(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), startsCharacter));
}

std::optional<int> speciesOfCode(std::uint8_t code)
{
    std::optional<int> found;
    for (int index = 0; index < rom::kSpeciesCount; ++index) {
        if (rom::speciesTable()[static_cast<std::size_t>(index)].code == code) found = index;
    }
    return found;
}

// The code each one-byte piece encodes to: the highest code whose encode
// entry is that byte, else 0x25. Built once; the fuzzer runs this a lot.
std::uint8_t codeOfPiece(const std::string& piece)
{
    static const std::array<std::uint8_t, 256> codeOfByte = [] {
        std::array<std::uint8_t, 256> codes;
        codes.fill(kUnknownCharacter);
        for (unsigned code = 0; code < 256; ++code) {
            const std::string_view entry = rom::encodeEntry(static_cast<std::uint8_t>(code));
            if (entry.size() == 1) codes[static_cast<unsigned char>(entry[0])] = static_cast<std::uint8_t>(code);
        }
        return codes;
    }();
    return piece.size() == 1 ? codeOfByte[static_cast<unsigned char>(piece[0])] : kUnknownCharacter;
}

// One list's selection, carried from trade to trade as the window's lists do.
std::optional<int> lookUp(std::optional<std::uint8_t> code, std::optional<int> current)
{
    if (!code) return current;
    const std::optional<int> index = rom::codeToSpeciesIndex(*code, current);
    const std::optional<int> row = speciesOfCode(*code);
    check(index == (row ? row : current), "a code selects its species, a code of none keeps the selection");
    return index;
}

struct Lists {
    std::optional<int> given;
    std::optional<int> offered;
};

// Shows the trade at `offset`, as the location command does, and returns the
// nickname as the box shows it.
std::string showTrade(const rom::RomImage& image, const ExpectedImage& expected, rom::Offset offset, Lists& lists)
{
    const rom::TradeSpecies species = rom::readTradeSpecies(image, offset);
    check(species.given == expected.at(std::int64_t(offset) + rom::kGivenSpeciesByte), "+0 reads the stored byte");
    check(species.offered == expected.at(std::int64_t(offset) + rom::kOfferedSpeciesByte), "+1 reads the stored byte");
    lists.given = lookUp(species.given, lists.given);
    lists.offered = lookUp(species.offered, lists.offered);

    const std::string nickname = rom::readNickname(image, offset);
    check(nickname == decodedFrom(expected, std::int64_t(offset) + rom::kNicknameByte),
          "the nickname decodes from +3 up to 0x50 or the end of the image");

    const std::string shown = rom::firstCharacters(nickname, rom::kNicknameBoxCharacters);
    check(nickname.starts_with(shown), "the box shows the nickname's beginning");
    check(shown.size() == nickname.size() || startsCharacter(nickname[shown.size()]),
          "the box never splits a character");
    check(characterCount(shown) == std::min(characterCount(nickname), rom::kNicknameBoxCharacters),
          "the box shows up to ten characters");

    const std::string status = rom::offsetStatusText(offset);
    const std::string_view prefix = "Trade Data Offset: $";
    check(status.starts_with(prefix) && status.size() > prefix.size() &&
              std::stoul(status.substr(prefix.size()), nullptr, 16) == static_cast<std::uint32_t>(offset),
          "the status text shows the offset in hexadecimal");
    return shown;
}

// Saves `typed` into the record at `offset`, as the save command does.
void saveTrade(rom::RomImage& image, ExpectedImage& expected, rom::Offset offset, const Lists& lists, std::string_view typed)
{
    const std::string trimmed = rom::trimNickname(typed);
    check(typed.ends_with(trimmed), "trimming only drops leading bytes");
    check(std::all_of(typed.begin(), typed.end() - static_cast<std::ptrdiff_t>(trimmed.size()),
                      [](char c) { return static_cast<unsigned char>(c) <= 0x20; }) &&
              (trimmed.empty() || static_cast<unsigned char>(trimmed.front()) > 0x20),
          "trimming drops exactly the leading bytes of value 0x20 or less");

    const rom::NicknamePieces pieces = rom::splitNickname(trimmed);
    const rom::NicknameCodes codes = rom::nicknameToCodes(pieces);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        check(pieces[i] == (i < trimmed.size() ? trimmed.substr(i, 1) : "@"), "pieces are the padded text's bytes");
        check(codes[i] == codeOfPiece(pieces[i]), "each piece gets the highest matching code, else 0x25");
    }

    std::optional<std::uint8_t> given;
    std::optional<std::uint8_t> offered;
    if (lists.given) given = rom::speciesIndexToCode(*lists.given);
    if (lists.offered) offered = rom::speciesIndexToCode(*lists.offered);

    const auto sizeBefore = image.size();
    if (!expected.holds(offset, kWrittenSpan)) {
        bool refused = false;
        try {
            rom::writeTrade(image, offset, given, offered, codes);
        } catch (const rom::OutsideImageError&) {
            refused = true;
        }
        check(refused, "a record that does not fit is refused");
        check(image.size() == sizeBefore, "a refused write never grows the image");
        for (rom::Offset i = 0; i < rom::kRecordSize; ++i) {
            check(image.readByte(offset + i) == expected.at(std::int64_t(offset) + i),
                  "a refused write changes nothing");
        }
        return;
    }

    rom::writeTrade(image, offset, given, offered, codes);
    if (given) expected.write(std::int64_t(offset) + rom::kGivenSpeciesByte, *given);
    if (offered) expected.write(std::int64_t(offset) + rom::kOfferedSpeciesByte, *offered);
    for (rom::Offset i = 0; i < rom::kNicknameLength; ++i) {
        expected.write(std::int64_t(offset) + rom::kNicknameByte + i, codes[static_cast<std::size_t>(i)]);
    }

    check(image.size() == sizeBefore, "writing a trade never changes the image's size");
    const rom::TradeSpecies written = rom::readTradeSpecies(image, offset);
    check(written.given == expected.at(offset) && (!given || written.given == given),
          "+0 reads back the code written");
    check(written.offered == expected.at(std::int64_t(offset) + 1) && (!offered || written.offered == offered),
          "+1 reads back the code written");
    // +13 lies in the image only when the whole record does.
    for (rom::Offset i = 0; i < rom::kRecordSize; ++i) {
        check(image.readByte(offset + i) == expected.at(std::int64_t(offset) + i),
              "only +0, +1 and +3 ... +12 change, to what was written");
    }
}

bool holdsEveryRecord(const ExpectedImage& expected, rom::Game game)
{
    const auto locations = rom::tradeLocations(game);
    return std::all_of(locations.begin(), locations.end(), [&](const rom::TradeLocation& location) {
        return expected.holds(location.recordOffset, rom::kRecordSize);
    });
}

// Every row of the game's list in turn, then two rows the list does not have.
void editEveryTrade(rom::RomImage& image, ExpectedImage& expected, rom::Game game, std::string_view typed)
{
    check(rom::holdsEveryTradeRecord(image, game) == holdsEveryRecord(expected, game),
          "holdsEveryTradeRecord tells whether every record lies inside the image");

    const auto locations = rom::tradeLocations(game);
    const int rows = static_cast<int>(locations.size());
    std::vector<int> visits;
    for (int row = 0; row < rows; ++row) visits.push_back(row);
    visits.push_back(-1);
    visits.push_back(rows);

    Lists lists;
    rom::Offset offset = 0;
    for (const int row : visits) {
        const rom::Offset previous = offset;
        offset = rom::selectLocation(game, row, offset);
        const bool listed = row >= 0 && row < rows;
        check(offset == (listed ? locations[static_cast<std::size_t>(row)].recordOffset : previous),
              "a listed row selects its record, any other keeps the offset");

        // Saved once as shown, then with the typed text.
        const std::string shown = showTrade(image, expected, offset, lists);
        saveTrade(image, expected, offset, lists, shown);
        saveTrade(image, expected, offset, lists, typed);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<rom::Offset>::max())) return -1;
    const std::span<const std::uint8_t> input(data, size);
    rom::RomImage image(std::vector<std::uint8_t>(input.begin(), input.end()));
    ExpectedImage expected(input);

    const auto typedBytes =
        input.empty() ? input : input.subspan(1, std::min<std::size_t>(input[0] % (kMaxTypedLength + 1), size - 1));
    const std::string typed(typedBytes.begin(), typedBytes.end());

    const std::optional<rom::Game> game = rom::identifyGame(image);
    check(game == gameOfLetter(expected.at(kIdentificationByte)), "the game is named by byte 0x13C alone");

    // Without a game, both tables: a file that is not a supported ROM must
    // not trouble the core either.
    if (game) {
        editEveryTrade(image, expected, *game, typed);
    } else {
        editEveryTrade(image, expected, rom::Game::Red, typed);
        editEveryTrade(image, expected, rom::Game::Yellow, typed);
    }

    check(image.size() == static_cast<rom::Offset>(size), "the image never changes size");
    check(expected.matches(image.bytes()), "no byte outside the written records changes");
    return 0;
}
