/*
 * Works out which known release a ROM image holds and supplies the facts that depend on it: where
 * the trade table starts, how its records are laid out and which characters its names use. These
 * facts stand in one constant table. identifyRelease goes from strict evidence to loose: the
 * complete header, then a Japanese title, then the game that identifyGame names together with the
 * shape of the bytes at the possible table offsets. A later step runs only when the earlier ones
 * gave no release. The pointers and references handed out lead into the constant table, so callers
 * neither own nor free them.
 */
#include "Release.h"

#include "SpeciesTable.h"
#include "TradeRecords.h"

#include <algorithm>

namespace rom {

namespace {

constexpr std::size_t kTitleLength = 16;
// The title without its last byte, which a colour-enhanced copy may change.
constexpr std::size_t kTitleTextLength = 15;
constexpr std::uint8_t kJapanDestination = 0x00;
constexpr std::uint8_t kOverseasDestination = 0x01;
constexpr std::uint8_t kColourFlag = 0x80;

// The title bytes: the text, zeros, then the colour flag where a game has one.
constexpr std::array<std::uint8_t, kTitleLength> title(std::string_view text, std::uint8_t lastByte = 0)
{
    // Zero-filled first, so a short text comes out padded: "POKEMON RED" takes bytes 0 to 10 and
    // leaves 11 to 15 at zero.
    std::array<std::uint8_t, kTitleLength> bytes{};
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<std::uint8_t>(text[i]);
    // The fifteen characters of "POKEMON YELAPSF" end at byte 14, so the flag in byte 15
    // overwrites none of them.
    if (lastByte != 0) bytes[kTitleLength - 1] = lastByte;
    return bytes;
}

// In these layouts recordSize is the name field plus the three bytes ahead of it: 3 + 11 = 14
// here, 3 + 5 = 8 and 3 + 4 = 7 below. Ten written bytes out of eleven leave the byte at +13 as it
// is.
constexpr RecordLayout kWesternLayout{.recordSize = 14, .nameField = 11, .nameWritten = 10, .nameChars = 10};
constexpr RecordLayout kJapaneseLayout{.recordSize = 8, .nameField = 5, .nameWritten = 5, .nameChars = 5};
constexpr RecordLayout kJapaneseBlueLayout{.recordSize = 7, .nameField = 4, .nameWritten = 4, .nameChars = 4};
// Japanese Yellow keeps a five-byte field but copies only four characters.
constexpr RecordLayout kJapaneseYellowLayout{.recordSize = 8, .nameField = 5, .nameWritten = 5, .nameChars = 4};

constexpr Release western(Language language, Game game, CartridgeHeader header, Offset tableOffset,
                          CharacterSet characterSet)
{
    return {language, game, "1.0", header, tableOffset, kWesternLayout, characterSet};
}

constexpr Release japanese(Game game, std::string_view revision, std::string_view titleText, std::uint8_t version,
                           std::uint16_t checksum, Offset tableOffset, RecordLayout layout)
{
    return {Language::Japanese, game, revision, {title(titleText), kJapanDestination, version, checksum},
            tableOffset, layout, CharacterSet::Japanese};
}

constexpr CartridgeHeader overseas(std::array<std::uint8_t, kTitleLength> titleBytes,
                                   std::optional<std::uint16_t> checksum)
{
    // With no checksum given, carries matches the entry on title, destination and version alone.
    return {titleBytes, kOverseasDestination, 0x00, checksum};
}

using enum Language;

constexpr auto kEn = CharacterSet::English;
constexpr auto kFrGe = CharacterSet::FrenchGerman;
constexpr auto kEsIt = CharacterSet::SpanishItalian;
constexpr auto kRed = title("POKEMON RED");
constexpr auto kBlue = title("POKEMON BLUE");

// Header fields, table offsets and layouts of every official release, read
// from byte-exact builds of the games (three European Yellow checksums are
// not known; those titles are the games' own).
constexpr std::array kReleases{
    western(English, Game::Red, overseas(kRed, 0x91E6), 0x71B7B, kEn),
    western(English, Game::Blue, overseas(kBlue, 0x9D0A), 0x71B7B, kEn),
    western(English, Game::Yellow, overseas(title("POKEMON YELLOW", kColourFlag), 0x047C), 0x71C1D, kEn),
    western(French, Game::Red, overseas(kRed, 0x7AFC), 0x71B4C, kFrGe),
    western(French, Game::Blue, overseas(kBlue, 0x56A4), 0x71B4C, kFrGe),
    western(French, Game::Yellow, overseas(title("POKEMON YELAPSF", kColourFlag), 0xB7C1), 0x71BEE, kFrGe),
    western(German, Game::Red, overseas(kRed, 0x5CDC), 0x71B55, kFrGe),
    western(German, Game::Blue, overseas(kBlue, 0x2EBC), 0x71B55, kFrGe),
    western(German, Game::Yellow, overseas(title("POKEMON YELAPSD", kColourFlag), std::nullopt), 0x71BFC, kFrGe),
    western(Spanish, Game::Red, overseas(kRed, 0x384A), 0x71B6B, kEsIt),
    western(Spanish, Game::Blue, overseas(kBlue, 0x14D7), 0x71B6B, kEsIt),
    western(Spanish, Game::Yellow, overseas(title("POKEMON YELAPSS", kColourFlag), std::nullopt), 0x71C0D, kEsIt),
    western(Italian, Game::Red, overseas(kRed, 0x89D2), 0x71BBB, kEsIt),
    western(Italian, Game::Blue, overseas(kBlue, 0x5E9C), 0x71BBB, kEsIt),
    western(Italian, Game::Yellow, overseas(title("POKEMON YELAPSI", kColourFlag), std::nullopt), 0x71C5D, kEsIt),
    japanese(Game::Red, "1.0", "POKEMON RED", 0x00, 0xA2C1, 0x72043, kJapaneseLayout),
    japanese(Game::Red, "1.1", "POKEMON RED", 0x01, 0xB866, 0x72043, kJapaneseLayout),
    japanese(Game::Green, "1.0", "POKEMON GREEN", 0x00, 0xDDD5, 0x72043, kJapaneseLayout),
    japanese(Game::Green, "1.1", "POKEMON GREEN", 0x01, 0xF547, 0x72043, kJapaneseLayout),
    japanese(Game::Blue, "1.0", "POKEMON BLUE", 0x00, 0xDC36, 0x72033, kJapaneseBlueLayout),
    japanese(Game::Yellow, "1.0", "POKEMON YELLOW", 0x00, 0x9C29, 0x71B77, kJapaneseYellowLayout),
    japanese(Game::Yellow, "1.1", "POKEMON YELLOW", 0x01, 0x8858, 0x71B77, kJapaneseYellowLayout),
    japanese(Game::Yellow, "1.2", "POKEMON YELLOW", 0x02, 0xEDD9, 0x71B77, kJapaneseYellowLayout),
    japanese(Game::Yellow, "1.3", "POKEMON YELLOW", 0x03, 0xD984, 0x71B77, kJapaneseYellowLayout),
};

struct HeaderReading {
    std::array<std::uint8_t, kTitleLength> title{};
    std::uint8_t destination = 0;
    std::uint8_t version = 0;
    std::uint16_t globalChecksum = 0;
};

std::optional<HeaderReading> readHeader(const RomImage& image)
{
    // One check from the first title byte to the second checksum byte. Destination and version lie
    // between them in a Game Boy header, so the unchecked dereferences below hold a value.
    if (!image.holds(kTitleByte, kGlobalChecksumByte + 2 - kTitleByte)) return std::nullopt;
    HeaderReading header;
    for (std::size_t i = 0; i < kTitleLength; ++i) header.title[i] = *image.readByte(kTitleByte + Offset(i));
    header.destination = *image.readByte(kDestinationByte);
    header.version = *image.readByte(kVersionByte);
    // The checksum is stored high byte first: 0x91 then 0xE6 gives 0x91E6.
    header.globalChecksum =
        static_cast<std::uint16_t>(*image.readByte(kGlobalChecksumByte) << 8 | *image.readByte(kGlobalChecksumByte + 1));
    return header;
}

bool carries(const HeaderReading& reading, const CartridgeHeader& header)
{
    return reading.title == header.title && reading.destination == header.destination &&
           reading.version == header.version &&
           (!header.globalChecksum || *header.globalChecksum == reading.globalChecksum);
}

bool sameTitleText(const HeaderReading& reading, const CartridgeHeader& header)
{
    // Compares bytes 0 to 14, so a title with another value in byte 15 still matches.
    return std::equal(header.title.begin(), header.title.begin() + kTitleTextLength, reading.title.begin());
}

const Release* findJapanese(const HeaderReading& reading)
{
    // The destination has to be tested because the Japanese and the overseas games share titles
    // such as "POKEMON RED".
    if (reading.destination != kJapanDestination) return nullptr;
    const Release* found = nullptr;
    for (const Release& release : kReleases) {
        if (release.language != Japanese || !sameTitleText(reading, release.header)) continue;
        // Revisions of one game share their layout: an unknown version byte
        // still gets the game's table.
        if (release.header.version == reading.version) return &release;
        // Keeps the first entry with the title: Yellow with version byte 0x04 matches no revision
        // and ends up as 1.0, the first one listed.
        if (!found) found = &release;
    }
    return found;
}

// The other-language release of `game` whose table alone is well formed, if
// exactly one is.
const Release* findByTable(const RomImage& image, Game game)
{
    const Release* found = nullptr;
    for (const Release& release : kReleases) {
        if (release.game != game || release.language == English || release.language == Japanese) continue;
        if (!isWellFormedTradeTable(image, release.tableOffset, release.layout)) continue;
        // Two languages that both fit at different offsets are a tie that the bytes cannot settle,
        // so the caller gets no release rather than the first match.
        if (found && found->tableOffset != release.tableOffset) return nullptr;
        found = &release;
    }
    return found;
}

} // namespace

std::string_view languageName(Language language)
{
    switch (language) {
    case English: return "English";
    case French: return "French";
    case German: return "German";
    case Spanish: return "Spanish";
    case Italian: return "Italian";
    case Japanese: return "Japanese";
    }
    // Reached only by a value that none of the cases names.
    return {};
}

std::string releaseName(const Release& release)
{
    std::string name(gameName(release.game));
    // English carries no suffix; French Red becomes the game's name followed by " (French)".
    if (release.language != English) name += " (" + std::string(languageName(release.language)) + ")";
    return name;
}

std::span<const Release> knownReleases() { return kReleases; }

const Release& englishRelease(Game game)
{
    for (const Release& release : kReleases) {
        if (release.language == English && release.game == game) return release;
    }
    // Green has no English entry, so it gets the first one, English Red. The result is a
    // reference, so there has to be one for each game.
    return kReleases.front();
}


const Release* identifyRelease(const RomImage& image)
{
    if (const auto header = readHeader(image)) {
        // The complete header decides before the trade table is looked at, so an image with a
        // known header keeps its release even when its records are damaged.
        for (const Release& release : kReleases) {
            if (carries(*header, release.header)) return &release;
        }
        if (const Release* release = findJapanese(*header)) return release;
    }
    const auto game = identifyGame(image);
    if (!game) return nullptr;
    const Release& english = englishRelease(*game);
    // A well-formed table at the English offset settles it for English. The other languages are
    // tried only when that table fails.
    if (!isWellFormedTradeTable(image, english.tableOffset, english.layout)) {
        if (const Release* release = findByTable(image, *game)) return release;
    }
    // Also the answer when no table fits, so once a game is known the result is not null.
    return &english;
}

bool isWellFormedTradeTable(const RomImage& image, Offset tableOffset, const RecordLayout& layout)
{
    // Covers all the slots at once, so the reads in the loop stay inside the image.
    if (!image.holds(tableOffset, kTradeSlots * layout.recordSize)) return false;
    // Any row of the species lists, "Missingno." too: a table the user
    // edited here must still be found.
    const auto namesSpecies = [&](Offset at) { return codeToSpeciesIndex(*image.readByte(at)).has_value(); };
    for (int slot = 0; slot < kTradeSlots; ++slot) {
        // Records follow each other without gaps: with 14-byte records slot 1 of a table at
        // 0x71B4C starts at 0x71B5A.
        const Offset record = tableOffset + slot * layout.recordSize;
        if (!namesSpecies(record + kGivenSpeciesByte) || !namesSpecies(record + kOfferedSpeciesByte)) return false;
        bool terminated = false;
        // Searches the whole name field, not just the part a save writes. A western name of ten
        // characters has its terminator in the eleventh byte, at +13, and still passes.
        for (Offset i = 0; i < layout.nameField && !terminated; ++i) {
            terminated = image.readByte(record + kNicknameByte + i) == kTerminator;
        }
        if (!terminated) return false;
    }
    return true;
}

} // namespace rom
