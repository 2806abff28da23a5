#include "core/Release.h"

#include "core/CharacterSets.h"
#include "core/SpeciesTable.h"
#include "core/TradeRecords.h"

#include <algorithm>

namespace rom {

namespace {

constexpr std::size_t kTitleLength = 16;
// The title without its last byte, which a colour-enhanced copy may change.
constexpr std::size_t kTitleTextLength = 15;
constexpr std::uint8_t kJapanDestination = 0x00;
constexpr std::uint8_t kOverseasDestination = 0x01;
constexpr std::uint8_t kColourFlag = 0x80;
// What a matching title counts for beside a table's plausibility: one
// record. French and German Yellow keep their tables one record apart in the
// same characters, so either table read at the other's offset holds nine of
// its ten records.
constexpr int kTitlePoints = 2 * kSpeciesPoints + kDialogPoints + kNamePoints;

// The title bytes: the text, zeros, then the colour flag where a game has one.
constexpr std::array<std::uint8_t, kTitleLength> title(std::string_view text, std::uint8_t lastByte = 0)
{
    std::array<std::uint8_t, kTitleLength> bytes{};
    for (std::size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<std::uint8_t>(text[i]);
    if (lastByte != 0) bytes[kTitleLength - 1] = lastByte;
    return bytes;
}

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
    return {titleBytes, kOverseasDestination, 0x00, checksum};
}

using enum Language;

constexpr auto kEn = CharacterSet::English;
constexpr auto kFrGe = CharacterSet::FrenchGerman;
constexpr auto kEsIt = CharacterSet::SpanishItalian;
constexpr auto kRed = title("POKEMON RED");
constexpr auto kBlue = title("POKEMON BLUE");

// Header fields, table offsets and layouts of every official release. All
// but five were read from byte-exact builds of the games' disassemblies.
// Italian Red and Blue and the German, Spanish and Italian Yellow could not
// be built: their table offsets and checksums come from another public
// source and their titles from the disassemblies' sources, unchecked against
// a build; the global checksums of those three Yellows are not known.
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

std::optional<CartridgeHeader> readHeader(const RomImage& image)
{
    if (!image.holds(kTitleByte, kGlobalChecksumByte + 2 - kTitleByte)) return std::nullopt;
    CartridgeHeader header{};
    for (std::size_t i = 0; i < kTitleLength; ++i) header.title[i] = *image.readByte(kTitleByte + Offset(i));
    header.destination = *image.readByte(kDestinationByte);
    header.version = *image.readByte(kVersionByte);
    header.globalChecksum =
        static_cast<std::uint16_t>(*image.readByte(kGlobalChecksumByte) << 8 | *image.readByte(kGlobalChecksumByte + 1));
    return header;
}

// The whole title, both fields and, where we know it, the checksum.
bool carries(const CartridgeHeader& read, const CartridgeHeader& release)
{
    return read.title == release.title && read.destination == release.destination &&
           read.version == release.version && (!release.globalChecksum || release.globalChecksum == read.globalChecksum);
}

// The whole title and the destination, whatever the version and checksum:
// a modified game keeps them, and European Yellow titles name the language.
bool sameTitle(const CartridgeHeader& read, const CartridgeHeader& release)
{
    return read.title == release.title && read.destination == release.destination;
}

bool sameTitleText(const CartridgeHeader& read, const CartridgeHeader& release)
{
    return std::equal(release.title.begin(), release.title.begin() + kTitleTextLength, read.title.begin());
}

// The Japanese release a Japanese header's title names: the revision of its
// version byte, else the game's first (revisions of one game share their
// layout).
const Release* japaneseOfTitle(const CartridgeHeader& read)
{
    if (read.destination != kJapanDestination) return nullptr;
    const Release* found = nullptr;
    for (const Release& release : kReleases) {
        if (release.language != Japanese || !sameTitleText(read, release.header)) continue;
        if (release.header.version == read.version) return &release;
        if (!found) found = &release;
    }
    return found;
}

// The releases an image may be when its header names none, in the order
// that decides between equally plausible tables: the Japanese release of its
// title, the English release of the game at 0x13C, then that game's other
// languages.
std::vector<const Release*> candidates(const RomImage& image, const std::optional<CartridgeHeader>& read)
{
    std::vector<const Release*> found;
    if (read) {
        if (const Release* release = japaneseOfTitle(*read)) found.push_back(release);
    }
    if (const auto game = identifyGame(image)) {
        found.push_back(&englishRelease(*game));
        for (const Release& release : kReleases) {
            if (release.game == *game && release.language != English && release.language != Japanese) {
                found.push_back(&release);
            }
        }
    }
    return found;
}

// A name counts when it holds at least one character, every one of them in
// the release's set, and ends within its field; a name that fills a field
// the game terminates itself needs no terminator.
bool isPlausibleName(const RomImage& image, Offset record, const Release& release)
{
    const CharacterTable& characters = decodeTable(release.characterSet);
    const bool mayFill = release.layout.nameWritten == release.layout.nameField;
    for (Offset i = 0; i < release.layout.nameField; ++i) {
        const std::uint8_t code = *image.readByte(record + kNicknameByte + i);
        if (code == kTerminator) return i > 0;
        if (characters[code].empty()) return false;
    }
    return mayFill;
}

} // namespace

int tablePlausibility(const RomImage& image, const Release& release)
{
    const RecordLayout& layout = release.layout;
    if (!image.holds(release.tableOffset, kTradeSlots * layout.recordSize)) return 0;
    const auto byteAt = [&](Offset at) { return *image.readByte(at); };
    int score = 0;
    bool holdsAName = false;
    for (int slot = 0; slot < kTradeSlots; ++slot) {
        const Offset record = release.tableOffset + slot * layout.recordSize;
        // Any row of the species lists, "Missingno." too.
        if (codeToSpeciesIndex(byteAt(record + kGivenSpeciesByte))) score += kSpeciesPoints;
        if (codeToSpeciesIndex(byteAt(record + kOfferedSpeciesByte))) score += kSpeciesPoints;
        if (byteAt(record + kDialogByte) < kDialogSets) score += kDialogPoints;
        if (isPlausibleName(image, record, release)) {
            score += kNamePoints;
            holdsAName = true;
        }
    }
    // Zeros or filler read as species and dialog bytes: without a single
    // name it is no trade table.
    return holdsAName ? score : 0;
}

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
    return {};
}

std::string releaseName(const Release& release)
{
    std::string name(gameName(release.game));
    if (release.language != English) name += " (" + std::string(languageName(release.language)) + ")";
    return name;
}

std::span<const Release> knownReleases() { return kReleases; }

const Release& englishRelease(Game game)
{
    for (const Release& release : kReleases) {
        if (release.language == English && release.game == game) return release;
    }
    return kReleases.front();
}

const Release* identifyRelease(const RomImage& image)
{
    const auto read = readHeader(image);
    if (read) {
        for (const Release& release : kReleases) {
            if (carries(*read, release.header)) return &release;
        }
    }
    // No header matches: the most plausible trade table decides, its title
    // counting for as much as one record. The first candidate wins a tie, so
    // an image that holds no table is the release of its Japanese title, else
    // the English release of its letter.
    const Release* best = nullptr;
    int bestScore = -1;
    for (const Release* release : candidates(image, read)) {
        int score = tablePlausibility(image, *release);
        if (score > 0 && read && sameTitle(*read, release->header)) score += kTitlePoints;
        if (score > bestScore) {
            best = release;
            bestScore = score;
        }
    }
    return best;
}

} // namespace rom
