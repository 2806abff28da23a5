#include "SeedCorpus.h"

#include "FuzzInput.h"
#include "GameIdentity.h"
#include "NicknameCodec.h"
#include "SpeciesTable.h"
#include "TradeRecords.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string_view>

namespace fuzzseeds {

namespace {

using Bytes = std::vector<std::uint8_t>;
using rom::Game;
using rom::Language;

using rom::kDestinationByte;
using rom::kGlobalChecksumByte;
using rom::kTitleByte;
using rom::kVersionByte;

const rom::Release& releaseOf(Language language, Game game, std::string_view revision = "1.0")
{
    for (const rom::Release& release : rom::knownReleases()) {
        if (release.language == language && release.game == game && release.revision == revision) return release;
    }
    throw std::logic_error("no such release");
}

const rom::Release& english(Game game) { return releaseOf(Language::English, game); }

std::string tagOf(const rom::Release& release)
{
    static constexpr std::array<std::string_view, 6> kLanguages{"en", "fr", "de", "es", "it", "jp"};
    static constexpr std::array<std::string_view, 4> kGames{"red", "green", "blue", "yellow"};
    std::string tag = std::string(kLanguages[std::size_t(release.language)]) + "_" +
                      std::string(kGames[std::size_t(release.game)]);
    if (release.language == Language::Japanese) {
        std::string revision(release.revision);
        std::replace(revision.begin(), revision.end(), '.', '_');
        tag += "_" + revision;
    }
    return tag;
}

// The title's letter at the identification byte.
std::uint8_t letterOf(const rom::Release& release)
{
    return release.header.title[std::size_t(rom::kIdentificationByte - kTitleByte)];
}

std::string hex(std::size_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%zX", value);
    return text;
}

// ---- Stored names and typed texts, per character set.

Bytes typedCodes(const rom::Release& release, std::string_view text)
{
    const auto codes = rom::encodeNickname(release, text);
    if (!codes) throw std::logic_error("a stored name the release cannot write");
    return {codes->begin(), codes->end()};
}

// Names the game would store, and codes that decode to several characters,
// to line breaks, to "#", or to nothing at all.
std::vector<Bytes> storedNames(const rom::Release& release)
{
    switch (release.characterSet) {
    case rom::CharacterSet::English:
        return {typedCodes(release, "TERRY"),
                typedCodes(release, "Mr Mime"),
                typedCodes(release, "TENLETTERS"),
                {0x52, 0x52, 0x52},
                {0x54},
                {0x4F, 0x51, 0x55, 0x75, 0xD1, 0xD6, 0xE0, 0x7F, 0xF1},
                {0x25, 0x9A, 0xF0},
                {}};
    case rom::CharacterSet::FrenchGerman:
        return {typedCodes(release, "BIBICHE"), typedCodes(release, "Zo\u00e9"), typedCodes(release, "J\u00fcrgen"),
                typedCodes(release, "TAPACENBAL"), {0xD4, 0xA4, 0xDC, 0xC0}, {0x00, 0x25, 0xE5}};
    case rom::CharacterSet::SpanishItalian:
        return {typedCodes(release, "MARCELLO"), typedCodes(release, "Pe\u00f1a"),
                typedCodes(release, "\u00bfQu\u00e9?"),
                {0xD8, 0xDE, 0xD6, 0xD7}, {0x00, 0x25, 0xCF}};
    case rom::CharacterSet::Japanese:
        // テリー, ロダン and ぐりお, as the games store them.
        return {{0x92, 0xD8, 0xE3}, {0xA8, 0x0F, 0xAB}, {0x28, 0xD8, 0xB5}};
    }
    return {};
}

// Texts typed into the nickname box: leading blanks, characters of two bytes,
// "@" inside the text, more than ten characters, characters the release
// cannot write, bytes that are no UTF-8 at all.
std::vector<std::string_view> typedTexts(rom::CharacterSet set)
{
    switch (set) {
    case rom::CharacterSet::English:
        return {"", "  ASH", "Mr Mime", "ABCDEFGHI\u00e9", "AB@CD", "\t\r\n x", "HIROHIROHIRO", "#.,'-?!:$ 09",
                "\xFF\xC3\x28\x01\x7F\xE2\x80"};
    case rom::CharacterSet::FrenchGerman:
        return {"Zo\u00e9", "  J\u00fcrgen", "\u00c4\u00d6\u00dc\u00df\u00e7 x", "ABCDEFGHIJKLMN", "Zo\u00f1a", "\xC3"};
    case rom::CharacterSet::SpanishItalian:
        return {"Pe\u00f1a", "\u00bfS\u00ed?", "\u00a1\u00d1and\u00fa!", "Ji\u00df", "@"};
    case rom::CharacterSet::Japanese:
        return {"", "ピカ", "へリべぺ", "チャッピー", "ピカチュウだ", "ピカチュA", " 1?！", "ピAカ"};
    }
    return {};
}

// ---- Images.

void putHeader(Bytes& image, const rom::CartridgeHeader& header)
{
    std::copy(header.title.begin(), header.title.end(), image.begin() + kTitleByte);
    image[kDestinationByte] = header.destination;
    image[kVersionByte] = header.version;
    const std::uint16_t checksum = header.globalChecksum.value_or(0);
    image[kGlobalChecksumByte] = static_cast<std::uint8_t>(checksum >> 8);
    image[kGlobalChecksumByte + 1] = static_cast<std::uint8_t>(checksum);
}

// Species codes of each record, in turn; species 1 ... 151, never
// "Missingno.", so that the table is well formed.
std::pair<std::uint8_t, std::uint8_t> speciesOfRecord(rom::Offset slot, int variant)
{
    const auto& table = rom::speciesTable();
    const auto row = [&](int step) { return table[std::size_t((slot * step + variant * 11) % 151 + 1)].code; };
    return {row(37), row(53)};
}

// All ten records of the release's table, each with two species, a dialog
// byte and a name padded with terminators to its field.
void putTable(Bytes& image, const rom::Release& release, int variant)
{
    const std::vector<Bytes> names = storedNames(release);
    const rom::RecordLayout& layout = release.layout;
    for (rom::Offset slot = 0; slot < rom::kTradeSlots; ++slot) {
        const auto record = static_cast<std::size_t>(release.tableOffset + slot * layout.recordSize);
        const auto [given, offered] = speciesOfRecord(slot, variant);
        image[record + rom::kGivenSpeciesByte] = given;
        image[record + rom::kOfferedSpeciesByte] = offered;
        image[record + rom::kDialogByte] = static_cast<std::uint8_t>(slot % rom::kDialogSets);
        Bytes name = names[std::size_t(slot + variant) % names.size()];
        name.resize(std::size_t(layout.nameField), rom::kTerminator);
        std::copy(name.begin(), name.end(), image.begin() + std::ptrdiff_t(record + rom::kNicknameByte));
    }
}

// One image, painted afresh for each seed: under the sanitizers a new image
// of half a megabyte would cost all its pages anew.
class Canvas {
public:
    Bytes& paint(const rom::Release& release, int variant = 0)
    {
        bytes_.assign(std::size_t(fuzzinput::longestImage()), fuzzinput::kFill);
        putHeader(bytes_, release.header);
        putTable(bytes_, release, variant);
        return bytes_;
    }

private:
    Bytes bytes_;
};

rom::Offset lastRecord(const rom::Release& release)
{
    rom::Offset last = 0;
    for (const auto& location : rom::tradeLocations(release.game)) {
        last = std::max(last, rom::recordOffset(release, location));
    }
    return last;
}

// Builds the seeds, each typed text and species pick taken in turn.
class Corpus {
public:
    void add(std::string name, Shape shape, const rom::Release* release, std::span<const std::uint8_t> image)
    {
        const rom::CharacterSet set = release ? release->characterSet : rom::CharacterSet::English;
        const std::vector<std::string_view> texts = typedTexts(set);
        static constexpr std::array<std::pair<int, int>, 4> kPicks{{{-1, -1}, {25, 122}, {0, 151}, {63, -1}}};
        const auto [given, offered] = kPicks[seeds_.size() % kPicks.size()];
        const fuzzinput::UserActions user{given < 0 ? std::nullopt : std::optional(given),
                                          offered < 0 ? std::nullopt : std::optional(offered),
                                          std::string(texts[seeds_.size() % texts.size()])};
        seeds_.push_back({std::move(name), shape, release, fuzzinput::encode(image, user)});
    }

    void addInput(std::string name, Shape shape, const rom::Release* release, Bytes input)
    {
        seeds_.push_back({std::move(name), shape, release, std::move(input)});
    }

    std::vector<Seed> take() { return std::move(seeds_); }

private:
    std::vector<Seed> seeds_;
};

} // namespace

std::vector<Seed> seedCorpus()
{
    Corpus corpus;
    Canvas canvas;

    for (const rom::Release& release : rom::knownReleases()) {
        if (release.language == Language::English) {
            for (int variant = 0; variant < 3; ++variant) {
                corpus.add(tagOf(release) + "_" + std::to_string(variant), Shape::Valid, &release,
                           canvas.paint(release, variant));
            }
        } else if (release.language == Language::Japanese) {
            corpus.add(tagOf(release), Shape::Japanese, &release, canvas.paint(release));
        } else {
            corpus.add(tagOf(release), Shape::Valid, &release, canvas.paint(release));
        }
    }

    // Modified games: a European header that no release carries, and a
    // Japanese one whose checksum no release has.
    for (const rom::Release* release : {&releaseOf(Language::French, Game::Red),
                                        &releaseOf(Language::French, Game::Yellow),
                                        &releaseOf(Language::Spanish, Game::Blue),
                                        &releaseOf(Language::German, Game::Yellow)}) {
        Bytes& image = canvas.paint(*release, 1);
        image[kVersionByte] ^= 0x01;
        corpus.add(tagOf(*release) + "_by_table", Shape::ByTable, release, image);
    }
    {
        const rom::Release& release = releaseOf(Language::Japanese, Game::Red, "1.0");
        Bytes& image = canvas.paint(release);
        image[kGlobalChecksumByte] ^= 0x5A;
        corpus.add(tagOf(release) + "_modified", Shape::Japanese, &release, image);
    }

    // No game letter, or a title no release has.
    for (const auto& [name, letter] : {std::pair{"lower_case_r", 'r'}, std::pair{"zero_letter", '\0'}}) {
        Bytes& image = canvas.paint(english(Game::Red));
        image[rom::kIdentificationByte] = static_cast<std::uint8_t>(letter);
        corpus.add(name, Shape::Unidentified, nullptr, image);
    }
    {
        Bytes& image = canvas.paint(english(Game::Red));
        const auto green = releaseOf(Language::Japanese, Game::Green).header.title;
        std::copy(green.begin(), green.end(), image.begin() + kTitleByte);
        corpus.add("green_overseas", Shape::Unidentified, nullptr, image);
    }

    // Cuts inside the header, before the first record, around the last one
    // where it fits without its last bytes; and right after it, where every
    // record still fits.
    for (const rom::Release* release : {&english(Game::Red), &english(Game::Yellow),
                                        &releaseOf(Language::French, Game::Red)}) {
        const std::span<const std::uint8_t> whole = canvas.paint(*release);
        const auto first = static_cast<std::size_t>(release->tableOffset);
        const auto last = static_cast<std::size_t>(lastRecord(*release));
        // A header cut short leaves only the letter to name the game.
        const rom::Release* named = letterOf(*release) == 'R' ? &english(Game::Red) : &english(Game::Yellow);
        for (const std::size_t size : {std::size_t(kVersionByte), first + 1, first + 9, last, last + 1, last + 2,
                                       last + 3, last + 7, last + 12, last + 13}) {
            corpus.add(tagOf(*release) + "_cut_at_" + hex(size), Shape::Truncated,
                       size < fuzzinput::kHeaderEnd ? named : release, whole.first(size));
        }
        corpus.add(tagOf(*release) + "_ends_with_last_record", Shape::Valid, release,
                   whole.first(last + std::size_t(release->layout.recordSize)));
    }

    // No terminator in any name field: the reader must stop at the box's ten
    // characters, or at the image's end.
    for (const rom::Release* release : {&english(Game::Red), &releaseOf(Language::German, Game::Blue)}) {
        constexpr std::uint8_t kLetterA = 0x80;
        Bytes& image = canvas.paint(*release);
        for (rom::Offset slot = 0; slot < rom::kTradeSlots; ++slot) {
            const auto name =
                std::size_t(release->tableOffset + slot * release->layout.recordSize + rom::kNicknameByte);
            for (std::size_t i = 0; i < std::size_t(release->layout.nameField); ++i) {
                image[name + i] = static_cast<std::uint8_t>(kLetterA + (slot + i) % 26);
            }
        }
        corpus.add(tagOf(*release) + "_unterminated", Shape::Unterminated, release, image);
        corpus.add(tagOf(*release) + "_unterminated_to_end", Shape::Unterminated, release,
                   std::span(image).first(std::size_t(lastRecord(*release) + release->layout.recordSize)));
    }

    corpus.addInput("empty", Shape::Tiny, nullptr, {});
    corpus.addInput("one_byte", Shape::Tiny, nullptr, {0x20});
    for (const Game game : {Game::Red, Game::Blue, Game::Yellow}) {
        Bytes image(std::size_t(rom::kIdentificationByte) + 1, fuzzinput::kFill);
        image[rom::kIdentificationByte] = letterOf(english(game));
        corpus.add(tagOf(english(game)) + "_letter_only", Shape::Tiny, &english(game), image);
    }
    return corpus.take();
}

} // namespace fuzzseeds
