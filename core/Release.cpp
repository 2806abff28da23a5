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

using enum PictureBankRule::Test;

// The banks of the species' pictures: Red and Blue (and Japanese Blue), Yellow
// (Mew's picture among the others), Japanese Red and Green.
constexpr std::array kRedBluePictureBanks{
    PictureBankRule{Equal, 0x15, 0x1}, PictureBankRule{Equal, 0xB6, 0xB}, PictureBankRule{Below, 0x1F, 0x9},
    PictureBankRule{Below, 0x4A, 0xA}, PictureBankRule{Below, 0x74, 0xB}, PictureBankRule{Below, 0x99, 0xC},
    PictureBankRule{Otherwise, 0, 0xD},
};
constexpr std::array kYellowPictureBanks{
    PictureBankRule{Equal, 0xB6, 0xB}, PictureBankRule{Below, 0x1F, 0x9}, PictureBankRule{Below, 0x4A, 0xA},
    PictureBankRule{Below, 0x74, 0xB}, PictureBankRule{Below, 0x99, 0xC}, PictureBankRule{Otherwise, 0, 0xD},
};
constexpr std::array kRedGreenPictureBanks{
    PictureBankRule{Equal, 0x15, 0x1}, PictureBankRule{Below, 0x1F, 0x9}, PictureBankRule{Below, 0x4A, 0xA},
    PictureBankRule{Below, 0x75, 0xB}, PictureBankRule{Below, 0x9A, 0xC}, PictureBankRule{Otherwise, 0, 0xD},
};

// Words some text codes print, in the release's codes.
constexpr std::array<std::uint8_t, 4> kEnglishPokemon{0x8F, 0x8E, 0x8A, 0xBA};  // POKé, é at 0xBA
constexpr std::array<std::uint8_t, 4> kEuropeanPokemon{0x8F, 0x8E, 0x8A, 0xBC}; // POKé, é at 0xBC
constexpr std::array<std::uint8_t, 4> kJapanesePokemon{0x43, 0x88, 0xA1, 0xAB}; // ポケモン
constexpr std::array<std::uint8_t, 2> kLatinPkmn{0xE1, 0xE2};                    // the PK and MN tiles
constexpr std::array<std::uint8_t, 2> kKanaGa{0x26, 0x7F};                      // が and the full-width space
constexpr std::array<std::uint8_t, 3> kLatinMew{0x8C, 0x84, 0x96};              // MEW
constexpr std::array<std::uint8_t, 3> kKanaMew{0x9E, 0xAE, 0x82};               // ミュウ

// The voiced kana and the plain kana and mark they are drawn with.
constexpr std::uint8_t kVoicedMark = 0xE5;     // ゛
constexpr std::uint8_t kSemiVoicedMark = 0xE4; // ゜
constexpr std::array kVoicedKana{
    VoicedKana{0x05, 0x13, 0x85, kVoicedMark},     // ガ ... ド
    VoicedKana{0x19, 0x1C, 0x99, kVoicedMark},     // バ ビ ブ ボ
    VoicedKana{0x26, 0x34, 0xB6, kVoicedMark},     // が ... ど
    VoicedKana{0x3A, 0x3E, 0xCA, kVoicedMark},     // ば び ぶ べ ぼ
    VoicedKana{0x40, 0x43, 0x99, kSemiVoicedMark}, // パ ピ プ ポ
    VoicedKana{0x44, 0x48, 0xCA, kSemiVoicedMark}, // ぱ ぴ ぷ ぺ ぽ
};

// The received species the game evolves at once after a trade: English Red
// and Blue check the first letters of its name, 'G' or "SP" (for Graveler
// and Haunter's early English name), Japanese Blue the kana ゴ; Yellow checks
// the codes of Kadabra, Graveler, Machoke and Haunter.
using enum TradeEvolutionRule::Kind;
constexpr std::array<std::uint8_t, 1> kLatinG{0x86};
constexpr std::array<std::uint8_t, 2> kLatinSP{0x92, 0x8F};
constexpr std::array<std::uint8_t, 1> kKanaGo{0x09};
constexpr std::array<std::span<const std::uint8_t>, 2> kEnglishTradeNames{kLatinG, kLatinSP};
constexpr std::array<std::span<const std::uint8_t>, 1> kJapaneseTradeNames{kKanaGo};
constexpr std::array<std::uint8_t, 4> kTradeEvolvingSpecies{0x26, 0x27, 0x29, 0x93};
constexpr TradeEvolutionRule kEnglishTradeEvolution{.kind = NamePrefixes, .namePrefixes = kEnglishTradeNames};
constexpr TradeEvolutionRule kJapaneseBlueTradeEvolution{.kind = NamePrefixes, .namePrefixes = kJapaneseTradeNames};
constexpr TradeEvolutionRule kYellowTradeEvolution{.kind = SpeciesCodes, .speciesCodes = kTradeEvolvingSpecies};
constexpr TradeEvolutionRule kNoTradeEvolution{.kind = Never};
// No build of Italian Red and Blue says what their check is.
constexpr TradeEvolutionRule kUnknownTradeEvolution{.kind = Unknown};

// English Red and Blue; every other release is told by what differs.
constexpr GameData kEnglishRedBlueData{
    .baseStats = 0x383DE,
    .baseStatsCount = 150,
    .baseStatsSize = 28,
    .mewApart = true,
    .mewBaseStats = 0x0425B,
    .dexByte = 0,
    .sizeByte = 10,
    .frontPictureByte = 11,
    .backPictureByte = 13,
    .pictureBanks = kRedBluePictureBanks,
    .monsterNames = 0x1C21E,
    .monsterNameLength = 10,
    .monsterNamesCount = 190,
    .anchorNameCode = 0x15,
    .anchorName = kLatinMew,
    .font = 0x11A80,
    .fontFormat = FontFormat::OneBitPerPixel,
    .fontTiles = 128,
    .fontFirstCode = 0x80,
    .voicedKana = {},
    .tradeTextPointers = 0x71D64,
    .givenNameRam = 0xCD13,
    .receivedNameRam = 0xCD1E,
    .nicknameRam = 0xCD29,
    .farTexts = true,
    .pokemonWord = kEnglishPokemon,
    .code4AWord = kLatinPkmn,
    .ellipsis = "\u2026",
    .pokedexOrder = 0x41024,
    .evolutionPointers = 0x3B05C,
    .evolutionPointersCount = 190,
    .tradeEvolution = kEnglishTradeEvolution,
};

// Where a release keeps its tables; none given is not known.
struct TableOffsets {
    std::optional<Offset> baseStats{}, mewBaseStats{}, monsterNames{}, font{}, tradeTextPointers{}, pokedexOrder{},
        evolutionPointers{};
};

constexpr GameData at(GameData data, const TableOffsets& offsets)
{
    data.baseStats = offsets.baseStats;
    data.mewBaseStats = offsets.mewBaseStats;
    data.monsterNames = offsets.monsterNames;
    data.font = offsets.font;
    data.tradeTextPointers = offsets.tradeTextPointers;
    data.pokedexOrder = offsets.pokedexOrder;
    data.evolutionPointers = offsets.evolutionPointers;
    return data;
}

constexpr GameData trading(GameData data, const TradeEvolutionRule& rule)
{
    data.tradeEvolution = rule;
    return data;
}

// Yellow keeps Mew's entry among the others, and its picture with theirs.
constexpr GameData yellow(GameData data)
{
    data.baseStatsCount = 151;
    data.mewApart = false;
    data.pictureBanks = kYellowPictureBanks;
    data.tradeEvolution = kYellowTradeEvolution;
    return data;
}

constexpr GameData european(GameData data)
{
    data.pokemonWord = kEuropeanPokemon;
    return data;
}

constexpr GameData japaneseData(GameData data, std::span<const PictureBankRule> banks,
                                std::span<const std::uint8_t> code4AWord)
{
    data.pictureBanks = banks;
    data.monsterNameLength = 5;
    data.anchorName = kKanaMew;
    data.voicedKana = kVoicedKana;
    data.receivedNameRam = 0xCD19;
    data.nicknameRam = 0xCD1F;
    data.farTexts = false;
    data.pokemonWord = kJapanesePokemon;
    data.code4AWord = code4AWord;
    data.ellipsis = "\u22ef";
    return data;
}

constexpr GameData kEnglishYellowData = at(yellow(kEnglishRedBlueData), {
    .baseStats = 0x383DE, .monsterNames = 0xE8000, .font = 0x10600, .tradeTextPointers = 0x71E38,
    .pokedexOrder = 0x410B1, .evolutionPointers = 0x3B1E5});
constexpr GameData kFrenchRedBlueData = trading(at(european(kEnglishRedBlueData), {
    .baseStats = 0x383DE, .mewBaseStats = 0x0425B, .monsterNames = 0x1C21E, .font = 0x11A80,
    .tradeTextPointers = 0x71D35, .pokedexOrder = 0x40FAA, .evolutionPointers = 0x3B05F}), kNoTradeEvolution);
constexpr GameData kFrenchYellowData = at(european(yellow(kEnglishRedBlueData)), {
    .baseStats = 0x383DE, .monsterNames = 0xE8000, .font = 0x10600, .tradeTextPointers = 0x71E09,
    .pokedexOrder = 0x41036, .evolutionPointers = 0x3B1E8});
constexpr GameData kGermanRedBlueData = trading(at(european(kEnglishRedBlueData), {
    .baseStats = 0x383DE, .mewBaseStats = 0x0425B, .monsterNames = 0x1C21E, .font = 0x11A80,
    .tradeTextPointers = 0x71D3E, .pokedexOrder = 0x40F96, .evolutionPointers = 0x3B064}), kNoTradeEvolution);
constexpr GameData kSpanishRedBlueData = trading(at(european(kEnglishRedBlueData), {
    .baseStats = 0x383DE, .mewBaseStats = 0x0425B, .monsterNames = 0x1C21E, .font = 0x11A80,
    .tradeTextPointers = 0x71D54, .pokedexOrder = 0x40FB4, .evolutionPointers = 0x3B069}), kNoTradeEvolution);
// No build of Italian Red and Blue or of German, Spanish and Italian Yellow
// says where their tables lie: found in the image by what they hold. The
// Yellows' trade evolution is taken to be every built Yellow's.
constexpr GameData kItalianRedBlueData = trading(at(european(kEnglishRedBlueData), {}), kUnknownTradeEvolution);
constexpr GameData kUnbuiltYellowData = at(european(yellow(kEnglishRedBlueData)), {});
constexpr GameData kJapaneseRedGreenData = trading(at(japaneseData(kEnglishRedBlueData, kRedGreenPictureBanks, {}), {
    .baseStats = 0x38000, .mewBaseStats = 0x04200, .monsterNames = 0x39068, .font = 0x10B19,
    .tradeTextPointers = 0x721DE, .pokedexOrder = 0x4279A, .evolutionPointers = 0x3B427}), kNoTradeEvolution);
constexpr GameData kJapaneseBlueData = trading(at(japaneseData(kEnglishRedBlueData, kRedBluePictureBanks, kKanaGa), {
    .baseStats = 0x383DE, .mewBaseStats = 0x0425B, .monsterNames = 0x39446, .font = 0x11E99,
    .tradeTextPointers = 0x721CD, .pokedexOrder = 0x42784, .evolutionPointers = 0x3B427}),
    kJapaneseBlueTradeEvolution);
constexpr GameData kJapaneseYellowData = at(japaneseData(yellow(kEnglishRedBlueData), kYellowPictureBanks, kKanaGa), {
    .baseStats = 0x383DE, .monsterNames = 0x39462, .font = 0x10A19, .tradeTextPointers = 0x71D4D,
    .pokedexOrder = 0x4282D, .evolutionPointers = 0x3B59C});

constexpr Release western(Language language, Game game, CartridgeHeader header, Offset tableOffset,
                          CharacterSet characterSet, const GameData& gameData)
{
    return {language, game, "1.0", header, tableOffset, kWesternLayout, characterSet, gameData};
}

constexpr Release japanese(Game game, std::string_view revision, std::string_view titleText, std::uint8_t version,
                           std::uint16_t checksum, Offset tableOffset, RecordLayout layout, const GameData& gameData)
{
    return {Language::Japanese, game, revision, {title(titleText), kJapanDestination, version, checksum},
            tableOffset, layout, CharacterSet::Japanese, gameData};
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

// Header fields, table offsets, layouts and game data of every official
// release. All but five were read from byte-exact builds of the games'
// disassemblies. Italian Red and Blue and the German, Spanish and Italian
// Yellow could not be built: their table offsets and checksums come from
// another public source and their titles from the disassemblies' sources,
// unchecked against a build; the global checksums of those three Yellows are
// not known, and where their game data lies is found in the image itself.
constexpr std::array kReleases{
    western(English, Game::Red, overseas(kRed, 0x91E6), 0x71B7B, kEn, kEnglishRedBlueData),
    western(English, Game::Blue, overseas(kBlue, 0x9D0A), 0x71B7B, kEn, kEnglishRedBlueData),
    western(English, Game::Yellow, overseas(title("POKEMON YELLOW", kColourFlag), 0x047C), 0x71C1D, kEn,
            kEnglishYellowData),
    western(French, Game::Red, overseas(kRed, 0x7AFC), 0x71B4C, kFrGe, kFrenchRedBlueData),
    western(French, Game::Blue, overseas(kBlue, 0x56A4), 0x71B4C, kFrGe, kFrenchRedBlueData),
    western(French, Game::Yellow, overseas(title("POKEMON YELAPSF", kColourFlag), 0xB7C1), 0x71BEE, kFrGe,
            kFrenchYellowData),
    western(German, Game::Red, overseas(kRed, 0x5CDC), 0x71B55, kFrGe, kGermanRedBlueData),
    western(German, Game::Blue, overseas(kBlue, 0x2EBC), 0x71B55, kFrGe, kGermanRedBlueData),
    western(German, Game::Yellow, overseas(title("POKEMON YELAPSD", kColourFlag), std::nullopt), 0x71BFC, kFrGe,
            kUnbuiltYellowData),
    western(Spanish, Game::Red, overseas(kRed, 0x384A), 0x71B6B, kEsIt, kSpanishRedBlueData),
    western(Spanish, Game::Blue, overseas(kBlue, 0x14D7), 0x71B6B, kEsIt, kSpanishRedBlueData),
    western(Spanish, Game::Yellow, overseas(title("POKEMON YELAPSS", kColourFlag), std::nullopt), 0x71C0D, kEsIt,
            kUnbuiltYellowData),
    western(Italian, Game::Red, overseas(kRed, 0x89D2), 0x71BBB, kEsIt, kItalianRedBlueData),
    western(Italian, Game::Blue, overseas(kBlue, 0x5E9C), 0x71BBB, kEsIt, kItalianRedBlueData),
    western(Italian, Game::Yellow, overseas(title("POKEMON YELAPSI", kColourFlag), std::nullopt), 0x71C5D, kEsIt,
            kUnbuiltYellowData),
    japanese(Game::Red, "1.0", "POKEMON RED", 0x00, 0xA2C1, 0x72043, kJapaneseLayout, kJapaneseRedGreenData),
    japanese(Game::Red, "1.1", "POKEMON RED", 0x01, 0xB866, 0x72043, kJapaneseLayout, kJapaneseRedGreenData),
    japanese(Game::Green, "1.0", "POKEMON GREEN", 0x00, 0xDDD5, 0x72043, kJapaneseLayout, kJapaneseRedGreenData),
    japanese(Game::Green, "1.1", "POKEMON GREEN", 0x01, 0xF547, 0x72043, kJapaneseLayout, kJapaneseRedGreenData),
    japanese(Game::Blue, "1.0", "POKEMON BLUE", 0x00, 0xDC36, 0x72033, kJapaneseBlueLayout, kJapaneseBlueData),
    japanese(Game::Yellow, "1.0", "POKEMON YELLOW", 0x00, 0x9C29, 0x71B77, kJapaneseYellowLayout, kJapaneseYellowData),
    japanese(Game::Yellow, "1.1", "POKEMON YELLOW", 0x01, 0x8858, 0x71B77, kJapaneseYellowLayout, kJapaneseYellowData),
    japanese(Game::Yellow, "1.2", "POKEMON YELLOW", 0x02, 0xEDD9, 0x71B77, kJapaneseYellowLayout, kJapaneseYellowData),
    japanese(Game::Yellow, "1.3", "POKEMON YELLOW", 0x03, 0xD984, 0x71B77, kJapaneseYellowLayout, kJapaneseYellowData),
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
