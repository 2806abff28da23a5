#include "fuzz/SeedCorpus.h"

#include "core/GameIdentity.h"
#include "core/TradeRecords.h"
#include "fuzz/FuzzInput.h"
#include "tests/support/ReleaseFacts.h"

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

std::string tagOf(const facts::ReleaseFacts& release)
{
    std::string tag = release.language + "_" + release.game;
    if (release.language == "jp") {
        std::string revision(release.revision);
        std::replace(revision.begin(), revision.end(), '.', '_');
        tag += "_" + revision;
    }
    return tag;
}

std::string hex(std::size_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%zX", value);
    return text;
}

// ---- Stored names and typed texts, per character set.

// Codes that decode to several characters, to line breaks, to "#", or to
// nothing at all; the facts' records hold the names the games store.
std::vector<Bytes> storedOddities(rom::CharacterSet set)
{
    switch (set) {
    case rom::CharacterSet::English:
        return {{0x52, 0x52, 0x52}, {0x54}, {0x4F, 0x51, 0x55, 0x75, 0xD1, 0xE0, 0x7F, 0xF1}, {0x25, 0x9A, 0xF0, 0xBA, 0xEF},
                {}};
    case rom::CharacterSet::FrenchGerman: return {{0xD4, 0xA4, 0xDC, 0xC0}, {0x00, 0x25, 0xE5}};
    case rom::CharacterSet::SpanishItalian: return {{0xD8, 0xDE, 0xD6, 0xD7}, {0x00, 0x25, 0xCF}};
    case rom::CharacterSet::Japanese: return {{0xCD, 0xD8, 0x3D, 0x47}, {0x92, 0xD8, 0xE3}};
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
                "NIDO\u2642(X)", "Ren\u00e9e \u00d7/;[]", "Ni\u00f1o", "\xFF\xC3\x28\x01\x7F\xE2\x80"};
    case rom::CharacterSet::FrenchGerman:
        return {"Zo\u00e9", "  J\u00fcrgen", "\u00c4\u00d6\u00dc\u00df\u00e7 x", "ABCDEFGHIJKLMN", "Zo\u00f1a", "\xC3"};
    case rom::CharacterSet::SpanishItalian:
        return {"Pe\u00f1a", "\u00bfS\u00ed?", "\u00a1\u00d1and\u00fa!", "Ji\u00df", "@"};
    case rom::CharacterSet::Japanese:
        return {"", "ピカ", "へリべぺ", "チャッピー", "ピカチュウだ", "ピカチュA", " 1?！", "ピAカ"};
    }
    return {};
}

// ---- Images, from the facts: the release's header and records, the fill
// everywhere else, the length of the longest image an input describes.

Bytes imageOf(const facts::ReleaseFacts& release)
{
    return facts::makeImage(release, std::size_t(fuzzinput::longestImage()), fuzzinput::kFill);
}

// The facts hold no records of a few releases (Spanish and Italian Yellow):
// their table gets the records of the language's Red, so that it is well
// formed as a real one.
Bytes imageWithTable(const facts::ReleaseFacts& release)
{
    Bytes image = imageOf(release);
    if (!release.records.empty()) return image;
    const facts::ReleaseFacts& red = facts::find(release.language + " red 1.0");
    const rom::Offset recordSize = facts::release(release).layout.recordSize;
    for (const facts::Record& record : red.records) {
        std::copy(record.bytes.begin(), record.bytes.end(),
                  image.begin() + release.tableOffset + record.slot * recordSize);
    }
    return image;
}

// `codes` as the name of the record at `offset`, terminators to its field.
void putName(Bytes& image, const facts::Record& record, const rom::Release& release, Bytes codes)
{
    codes.resize(std::size_t(release.layout.nameField), rom::kTerminator);
    std::copy(codes.begin(), codes.end(), image.begin() + record.offset + rom::kNicknameByte);
}

rom::Offset lastRecord(const facts::ReleaseFacts& release)
{
    rom::Offset last = 0;
    for (const auto& location : rom::tradeLocations(facts::game(release))) {
        last = std::max(last, release.records.at(std::size_t(location.slot)).offset);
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

    // Every release as the facts give it, then with odd stored names, one
    // text typed after another.
    for (const facts::ReleaseFacts& release : facts::releases()) {
        const rom::Release& core = facts::release(release);
        const Shape shape = core.language == Language::Japanese ? Shape::Japanese : Shape::Valid;
        corpus.add(tagOf(release), shape, &core, imageWithTable(release));
        Bytes image = imageWithTable(release);
        const std::vector<Bytes> oddities = storedOddities(core.characterSet);
        for (std::size_t i = 0; i < oddities.size() && !release.records.empty(); ++i) {
            putName(image, release.records.at(std::size_t(rom::tradeLocations(core.game)[i].slot)), core, oddities[i]);
        }
        corpus.add(tagOf(release) + "_odd_names", Shape::OddNames, &core, image);
    }

    // Modified games: a European header that no release carries, and a
    // Japanese one whose checksum no release has.
    for (const char* label : {"fr red 1.0", "fr yellow 1.0", "es blue 1.0", "de yellow 1.0"}) {
        const facts::ReleaseFacts& release = facts::find(label);
        Bytes image = imageOf(release);
        image[rom::kVersionByte] ^= 0x01;
        corpus.add(tagOf(release) + "_by_table", Shape::ByTable, &facts::release(release), image);
    }
    {
        const facts::ReleaseFacts& release = facts::find("jp red 1.0");
        Bytes image = imageOf(release);
        image[rom::kGlobalChecksumByte] ^= 0x5A;
        corpus.add(tagOf(release) + "_modified", Shape::Japanese, &facts::release(release), image);
    }

    // No game letter, or a title no release has.
    const facts::ReleaseFacts& red = facts::find("en red 1.0");
    for (const auto& [name, letter] : {std::pair{"lower_case_r", 'r'}, std::pair{"zero_letter", '\0'}}) {
        Bytes image = imageOf(red);
        image[rom::kIdentificationByte] = static_cast<std::uint8_t>(letter);
        corpus.add(name, Shape::Unidentified, nullptr, image);
    }
    {
        Bytes image = imageOf(red);
        const auto& green = facts::find("jp green 1.0").title;
        std::copy(green.begin(), green.end(), image.begin() + rom::kTitleByte);
        corpus.add("green_overseas", Shape::Unidentified, nullptr, image);
    }

    // Cuts inside the header, before the first record, around the last one
    // where it fits without its last bytes; and right after it, where every
    // record still fits.
    for (const char* label : {"en red 1.0", "en yellow 1.0", "fr red 1.0"}) {
        const facts::ReleaseFacts& release = facts::find(label);
        const rom::Release* core = &facts::release(release);
        const Bytes whole = imageOf(release);
        const auto first = static_cast<std::size_t>(release.tableOffset);
        const auto last = static_cast<std::size_t>(lastRecord(release));
        // A header cut short leaves only the letter to name the game.
        const rom::Release* named = &rom::englishRelease(core->game);
        for (const std::size_t size : {std::size_t(rom::kVersionByte), first + 1, first + 9, last, last + 1, last + 2,
                                       last + 3, last + 7, last + 12, last + 13}) {
            corpus.add(tagOf(release) + "_cut_at_" + hex(size), Shape::Truncated,
                       size < fuzzinput::kHeaderEnd ? named : core, std::span(whole).first(size));
        }
        corpus.add(tagOf(release) + "_ends_with_last_record", Shape::Valid, core,
                   std::span(whole).first(last + std::size_t(core->layout.recordSize)));
    }

    // No terminator in any name field: the reader must stop at the box's ten
    // characters, or at the image's end.
    for (const char* label : {"en red 1.0", "de blue 1.0"}) {
        const facts::ReleaseFacts& release = facts::find(label);
        const rom::Release* core = &facts::release(release);
        constexpr std::uint8_t kLetterA = 0x80;
        Bytes image = imageOf(release);
        for (const facts::Record& record : release.records) {
            for (std::size_t i = 0; i < std::size_t(core->layout.nameField); ++i) {
                image[std::size_t(record.offset + rom::kNicknameByte) + i] =
                    static_cast<std::uint8_t>(kLetterA + (std::size_t(record.slot) + i) % 26);
            }
        }
        corpus.add(tagOf(release) + "_unterminated", Shape::Unterminated, core, image);
        corpus.add(tagOf(release) + "_unterminated_to_end", Shape::Unterminated, core,
                   std::span(image).first(std::size_t(lastRecord(release) + core->layout.recordSize)));
    }

    corpus.addInput("empty", Shape::Tiny, nullptr, {});
    corpus.addInput("one_byte", Shape::Tiny, nullptr, {0x20});
    for (const char* label : {"en red 1.0", "en blue 1.0", "en yellow 1.0"}) {
        const facts::ReleaseFacts& release = facts::find(label);
        Bytes image(std::size_t(rom::kIdentificationByte) + 1, fuzzinput::kFill);
        image[rom::kIdentificationByte] = release.title.at(std::size_t(rom::kIdentificationByte - rom::kTitleByte));
        corpus.add(tagOf(release) + "_letter_only", Shape::Tiny, &facts::release(release), image);
    }
    return corpus.take();
}

} // namespace fuzzseeds
