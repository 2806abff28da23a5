// Drives the ROM core as the window does, over an image and the user's
// actions described by the input (FuzzInput.h): name the release, show every
// location and save it without edits, then save the user's edits at every
// location. Everything the core reads is checked against the raw bytes, and
// everything it writes against what should have changed. Every known
// release's table is read too where it runs past the image's end.
#include "CharacterSets.h"
#include "Check.h"
#include "FileError.h"
#include "FuzzImages.h"
#include "FuzzInput.h"
#include "GameIdentity.h"
#include "NicknameCodec.h"
#include "Release.h"
#include "RomImage.h"
#include "SpeciesTable.h"
#include "TradeEdit.h"
#include "TradeRecords.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzzcheck::check;
using fuzzimages::ExpectedImage;
using rom::kDestinationByte;
using rom::kGlobalChecksumByte;
using fuzzinput::kHeaderEnd;
using rom::kTitleByte;
using rom::kVersionByte;

// The title without its last byte, the colour flag of the colour games.
constexpr std::size_t kTitleTextLength = 15;
constexpr std::uint8_t kJapanDestination = 0x00;

// ---- What the raw bytes say, read without the core.

std::optional<rom::Game> gameOfLetter(std::optional<std::uint8_t> letter)
{
    if (letter == 'R') return rom::Game::Red;
    if (letter == 'B') return rom::Game::Blue;
    if (letter == 'Y') return rom::Game::Yellow;
    return std::nullopt;
}

bool sameTitleText(const ExpectedImage& raw, const rom::CartridgeHeader& header)
{
    for (std::size_t i = 0; i < kTitleTextLength; ++i) {
        if (raw.at(kTitleByte + std::int64_t(i)) != header.title[i]) return false;
    }
    return true;
}

// A header counts only when all of it, 0x134 ... 0x14F, is in the image.
bool carriesHeader(const ExpectedImage& raw, const rom::CartridgeHeader& header)
{
    if (!raw.holds(kTitleByte, kHeaderEnd - kTitleByte)) return false;
    const auto colourFlag = raw.at(kTitleByte + std::int64_t(kTitleTextLength));
    if (!sameTitleText(raw, header) || colourFlag != header.title[kTitleTextLength]) return false;
    if (raw.at(kDestinationByte) != header.destination || raw.at(kVersionByte) != header.version) return false;
    return !header.globalChecksum || (raw.at(kGlobalChecksumByte) == (*header.globalChecksum >> 8) &&
                                      raw.at(kGlobalChecksumByte + 1) == (*header.globalChecksum & 0xFF));
}

const rom::Release* releaseOfHeader(const ExpectedImage& raw)
{
    for (const rom::Release& release : rom::knownReleases()) {
        if (carriesHeader(raw, release.header)) return &release;
    }
    return nullptr;
}

bool hasJapaneseTitle(const ExpectedImage& raw)
{
    if (!raw.holds(kTitleByte, kHeaderEnd - kTitleByte) || raw.at(kDestinationByte) != kJapanDestination) return false;
    const auto releases = rom::knownReleases();
    return std::any_of(releases.begin(), releases.end(), [&](const rom::Release& release) {
        return release.language == rom::Language::Japanese && sameTitleText(raw, release.header);
    });
}

// The species row of every code, -1 for a code of none. Built once: the
// fuzzer looks codes up many times per input.
const std::array<int, 256>& rowOfCode()
{
    static const std::array<int, 256> rows = [] {
        std::array<int, 256> byCode;
        byCode.fill(-1);
        for (int row = 0; row < rom::kSpeciesCount; ++row) byCode[rom::speciesTable()[std::size_t(row)].code] = row;
        return byCode;
    }();
    return rows;
}

int rowOf(std::optional<std::uint8_t> code) { return code ? rowOfCode()[*code] : -1; }

// Any row of the species lists, "Missingno." too.
bool namesSpecies(std::optional<std::uint8_t> code) { return rowOf(code) >= 0; }

// Ten records, each with two species and a terminator within its name field.
bool looksLikeTradeTable(const ExpectedImage& raw, rom::Offset table, const rom::RecordLayout& layout)
{
    if (!raw.holds(table, rom::kTradeSlots * layout.recordSize)) return false;
    for (rom::Offset slot = 0; slot < rom::kTradeSlots; ++slot) {
        const std::int64_t record = table + slot * layout.recordSize;
        if (!namesSpecies(raw.at(record + rom::kGivenSpeciesByte)) ||
            !namesSpecies(raw.at(record + rom::kOfferedSpeciesByte))) {
            return false;
        }
        bool terminated = false;
        for (rom::Offset i = 0; i < layout.nameField; ++i) {
            terminated = terminated || raw.at(record + rom::kNicknameByte + i) == rom::kTerminator;
        }
        if (!terminated) return false;
    }
    return true;
}

// The table offsets of the game's French, German, Spanish and Italian
// releases that hold a well-formed table.
std::set<rom::Offset> wellFormedEuropeanTables(const ExpectedImage& raw, rom::Game game)
{
    std::set<rom::Offset> offsets;
    for (const rom::Release& release : rom::knownReleases()) {
        if (release.game != game || release.language == rom::Language::English ||
            release.language == rom::Language::Japanese) {
            continue;
        }
        if (looksLikeTradeTable(raw, release.tableOffset, release.layout)) offsets.insert(release.tableOffset);
    }
    return offsets;
}

void checkIdentification(const ExpectedImage& raw, const rom::Release* release)
{
    const auto letterGame = gameOfLetter(raw.at(rom::kIdentificationByte));
    const rom::Release* byHeader = releaseOfHeader(raw);
    check(release != nullptr || (!letterGame && !byHeader && !hasJapaneseTitle(raw)),
          "an image with a game letter, a release's header or a Japanese title is identified");
    if (!release) return;
    if (byHeader) check(carriesHeader(raw, release->header), "a release's header names that release");
    if (hasJapaneseTitle(raw)) {
        check(release->language == rom::Language::Japanese, "a Japanese title names a Japanese release");
    }
    if (release->language == rom::Language::Japanese) {
        check(hasJapaneseTitle(raw) && sameTitleText(raw, release->header),
              "a Japanese release is named by a Japanese header with its title");
        return;
    }
    check(letterGame == release->game, "a western release is the game its title letter names");
    if (carriesHeader(raw, release->header)) return;

    // No header names it: the tables do.
    const rom::Release& english = rom::englishRelease(release->game);
    const bool englishWellFormed = looksLikeTradeTable(raw, english.tableOffset, english.layout);
    const std::set<rom::Offset> european = wellFormedEuropeanTables(raw, release->game);
    if (release->language == rom::Language::English) {
        check(englishWellFormed || european.size() != 1,
              "an image keeps the English table unless only one other language's table is well formed");
    } else {
        check(!englishWellFormed && european.size() == 1 && european.contains(release->tableOffset),
              "a modified European image is named by its own table, where the English one is not well formed");
    }
}

// ---- Showing a location, as the window does.

bool startsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

std::size_t characterCount(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), startsCharacter));
}

// The name read from the record at `record`: the decoded codes from +3 on,
// read up to the terminator, the image's end or a full box, whichever comes
// first. So it never reads past the image, nor on into the records behind.
void checkName(const ExpectedImage& raw, const rom::Release& release, rom::Offset record, std::string_view name)
{
    const std::int64_t first = std::int64_t(record) + rom::kNicknameByte;
    std::size_t decoded = 0;
    std::size_t characters = 0;
    std::int64_t at = first;
    for (; decoded < name.size(); ++at) {
        check(characters < release.layout.nameChars, "the name ends once the box is full");
        const auto code = raw.at(at);
        check(code.has_value(), "the name ends at the image's end");
        check(*code != rom::kTerminator, "the name ends at the terminator");
        const std::string_view entry = rom::decodeEntry(release.characterSet, *code);
        const std::string_view shown = name.substr(decoded, entry.size());
        // A kana both scripts share may show in either; it still writes its code.
        check(shown == entry || rom::codeOfCharacter(release.characterSet, shown) == code,
              "the name is the stored codes, decoded");
        decoded += entry.size();
        characters += characterCount(entry);
    }
    const auto next = raw.at(at);
    check(characters >= release.layout.nameChars || !next || *next == rom::kTerminator,
          "the name runs on to the terminator, the image's end or a full box");
}

struct Shown {
    int givenRow;
    int offeredRow;
    std::string box;
    bool operator==(const Shown&) const = default;
};

Shown showTrade(const rom::RomImage& image, const ExpectedImage& raw, const rom::Release& release, rom::Offset record)
{
    const rom::TradeSpecies species = rom::readTradeSpecies(image, record);
    check(species.given == raw.at(std::int64_t(record) + rom::kGivenSpeciesByte), "+0 reads the stored byte");
    check(species.offered == raw.at(std::int64_t(record) + rom::kOfferedSpeciesByte), "+1 reads the stored byte");
    const auto listRow = [](std::optional<std::uint8_t> code) {
        return code ? rom::codeToSpeciesIndex(*code).value_or(-1) : -1;
    };
    const int givenRow = listRow(species.given);
    const int offeredRow = listRow(species.offered);
    check(givenRow == rowOf(species.given) && offeredRow == rowOf(species.offered),
          "a code selects the row of its species, a code of none no row");

    const std::string nickname = rom::readNickname(image, release, record);
    checkName(raw, release, record, nickname);
    check(rom::shownNickname(image, release, record) == rom::firstCharacters(nickname, release.layout.nameChars),
          "the box shows the name's first characters");
    return {givenRow, offeredRow, rom::shownNickname(image, release, record)};
}

// ---- Every known table, read.

// One release of each kind the core reads alike: revisions and the Red and
// Blue of one language share their table, its layout, characters and
// locations.
const std::vector<const rom::Release*>& distinctTables()
{
    static const std::vector<const rom::Release*> distinct = [] {
        std::vector<const rom::Release*> releases;
        const auto readsAlike = [](const rom::Release& a, const rom::Release& b) {
            return a.tableOffset == b.tableOffset && a.characterSet == b.characterSet &&
                   a.layout.recordSize == b.layout.recordSize && a.layout.nameField == b.layout.nameField &&
                   a.layout.nameWritten == b.layout.nameWritten && a.layout.nameChars == b.layout.nameChars &&
                   rom::tradeLocations(a.game).data() == rom::tradeLocations(b.game).data();
        };
        for (const rom::Release& release : rom::knownReleases()) {
            if (std::none_of(releases.begin(), releases.end(),
                             [&](const rom::Release* kept) { return readsAlike(*kept, release); })) {
                releases.push_back(&release);
            }
        }
        return releases;
    }();
    return distinct;
}

// A save at a record that does not fit, as no window makes: refused whole.
void checkRefusedWrite(rom::RomImage& image, const ExpectedImage& raw, const rom::Release& release, rom::Offset record)
{
    bool refused = false;
    try {
        rom::writeTrade(image, record, release.layout, rom::speciesIndexToCode(1), rom::speciesIndexToCode(2),
                        rom::NicknameCodes(std::size_t(release.layout.nameWritten), rom::kTerminator));
    } catch (const rom::OutsideImageError&) {
        refused = true;
    }
    check(refused, "a record that does not fit is refused");
    for (rom::Offset i = 0; i < release.layout.recordSize; ++i) {
        check(image.readByte(record + i) == raw.at(std::int64_t(record) + i), "a refused write changes nothing");
    }
}

// The window reads only a release that holds every record; any other table
// is read here where it runs past the image's end, where a read could too.
void readEveryTable(rom::RomImage& image, const ExpectedImage& raw)
{
    for (const rom::Release* release : distinctTables()) {
        check(rom::isWellFormedTradeTable(image, release->tableOffset, release->layout) ==
                  looksLikeTradeTable(raw, release->tableOffset, release->layout),
              "a table is well formed when every record has two species and a terminated name");
        bool holdsEvery = true;
        bool refusedOne = false;
        for (const rom::TradeLocation& location : rom::tradeLocations(release->game)) {
            const rom::Offset record = rom::recordOffset(*release, location);
            if (raw.holds(record, release->layout.recordSize)) continue;
            holdsEvery = false;
            showTrade(image, raw, *release, record);
            // One refusal per table: an exception costs more than the reads.
            if (refusedOne || raw.holds(record, rom::kNicknameByte + release->layout.nameWritten)) continue;
            checkRefusedWrite(image, raw, *release, record);
            refusedOne = true;
        }
        check(rom::holdsEveryTradeRecord(image, *release) == holdsEvery,
              "holdsEveryTradeRecord tells whether every listed record lies inside the image");
    }
}

// ---- Saving, as the window does.

// Every row of the release's list in turn, then two rows the list does not
// have, which keep the record shown.
template <typename AtRecord>
void visitEveryLocation(const rom::Release& release, AtRecord atRecord)
{
    const auto locations = rom::tradeLocations(release.game);
    rom::Offset record = 0;
    for (std::size_t row = 0; row < locations.size(); ++row) {
        record = rom::selectLocation(release, static_cast<int>(row), record);
        check(record == rom::recordOffset(release, locations[row]), "a listed row selects its record");
        atRecord(record);
    }
    for (const int row : {-1, static_cast<int>(locations.size())}) {
        check(rom::selectLocation(release, row, record) == record, "a row the list does not have keeps the record");
    }
}

void saveWithoutEdits(rom::RomImage& image, const ExpectedImage& raw, const rom::Release& release)
{
    visitEveryLocation(release, [&](rom::Offset record) {
        const Shown shown = showTrade(image, raw, release, record);
        rom::writeTrade(image, record, release.layout, std::nullopt, std::nullopt, std::nullopt);
        check(showTrade(image, raw, release, record) == shown, "a save without edits shows the trade as before");
    });
    check(raw.matches(image.bytes()), "a save without edits leaves every byte as it was");
}

void checkTrimmed(std::string_view typed, std::string_view trimmed)
{
    check(typed.ends_with(trimmed), "trimming only drops leading bytes");
    check(std::all_of(typed.begin(), typed.end() - static_cast<std::ptrdiff_t>(trimmed.size()),
                      [](char c) { return static_cast<unsigned char>(c) <= 0x20; }) &&
              (trimmed.empty() || static_cast<unsigned char>(trimmed.front()) > 0x20),
          "trimming drops exactly the leading bytes of value 0x20 or less");
}

// The user's edit at one location, as the window makes it: the trade as
// shown, and the rows picked and the text typed.
void saveEdits(rom::RomImage& image, ExpectedImage& raw, const rom::Release& release, rom::Offset record,
               const fuzzinput::UserActions& user)
{
    const Shown shown = showTrade(image, raw, release, record);
    const auto row = [](int shownRow) { return shownRow < 0 ? std::nullopt : std::optional(shownRow); };
    const rom::TradeView asShown{row(shown.givenRow), row(shown.offeredRow), shown.box};
    const rom::TradeView now{user.givenRow ? user.givenRow : asShown.givenRow,
                             user.offeredRow ? user.offeredRow : asShown.offeredRow, user.typed};
    const rom::TradeEdit edit(release, image, record, asShown, now);
    if (edit.boxText()) checkTrimmed(user.typed, *edit.boxText());
    check(edit.boxText().has_value() == (user.typed != shown.box), "the box text is trimmed exactly when edited");
    if (edit.refusal()) {
        check(edit.writes().empty(), "a refused name writes nothing");
        return;
    }

    const auto sizeBefore = image.size();
    edit.apply(image);
    std::optional<std::int64_t> terminator;
    for (const rom::ByteWrite& write : edit.writes()) {
        const rom::Offset at = write.offset - record;
        check(at == rom::kGivenSpeciesByte || at == rom::kOfferedSpeciesByte ||
                  (at >= rom::kNicknameByte && at < rom::kNicknameByte + release.layout.nameWritten),
              "an edit writes only the record's species and name bytes");
        if (at >= rom::kNicknameByte && !terminator && write.value == rom::kTerminator) terminator = at;
        raw.write(write.offset, write.value);
    }
    check(image.size() == sizeBefore, "a save never changes the image's size");
    check(raw.matches(image.bytes()), "a save changes only the bytes the edit names");

    const Shown saved = showTrade(image, raw, release, record);
    check(!user.givenRow || saved.givenRow == *user.givenRow, "the species picked shows after the save");
    check(!user.offeredRow || saved.offeredRow == *user.offeredRow, "the species picked shows after the save");
    // Shown again, a typed name writes the same codes up to where it ends
    // (a half-width digit shows full-width, a shared kana in its neighbours'
    // script, "#" as ♀).
    if (edit.boxText()) {
        const auto again = rom::encodeNickname(release, saved.box);
        check(again.has_value(), "a typed name shown again can be written");
        std::vector<std::uint8_t> written;
        for (const rom::ByteWrite& write : edit.writes()) {
            if (write.offset - record >= rom::kNicknameByte) written.push_back(write.value);
        }
        const auto end = std::find(written.begin(), written.end(), rom::kTerminator);
        std::fill(end, written.end(), rom::kTerminator);
        check(*again == written, "a typed name reads back as typed, up to where it ends");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzimages::ImageCache cache;
    const fuzzinput::Description input({data, size});
    rom::RomImage& image = cache.imageFor(input);
    try {
        ExpectedImage raw(input);
        const rom::Release* release = rom::identifyRelease(image);
        checkIdentification(raw, release);
        readEveryTable(image, raw);

        // The window opens only a release that holds every record; a save
        // without edits must leave any of them alone.
        if (release && rom::holdsEveryTradeRecord(image, *release)) {
            saveWithoutEdits(image, raw, *release);
            visitEveryLocation(*release, [&](rom::Offset record) {
                saveEdits(image, raw, *release, record, input.user());
            });
        }

        check(image.size() == input.length(), "the image never changes size");
        check(raw.matches(image.bytes()), "no byte outside the edited records changes");
    } catch (...) {
        cache.forget(input.length());
        throw;
    }
    return 0;
}
