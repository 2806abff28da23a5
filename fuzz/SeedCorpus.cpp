#include "SeedCorpus.h"

#include "NicknameCodec.h"
#include "SpeciesTable.h"
#include "TradeRecords.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string_view>

namespace fuzzseeds {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kIdentificationByte = 0x13C;
constexpr std::uint8_t kEnd = 0x50;

// Texts typed into the nickname box: leading blanks, a space, a character of
// two bytes, "@" inside the text, more than ten characters, bytes that are
// no UTF-8 at all.
constexpr std::array<std::string_view, 9> kTypedTexts{
    "", "  ASH", "Mr Mime", "ABCDEFGHI\xC3\xA9", "AB@CD", "\t\r\n x", "HIROHIROHIRO", "#.,'-?!:$ 09",
    "\xFF\xC3\x28\x01\x7F\xE2\x80",
};

// Nicknames stored in the records, in turn: plain ones, the codes that read as
// several characters or as line breaks, an unknown code, an empty name.
std::vector<Bytes> storedNicknames()
{
    std::vector<Bytes> names;
    for (const char* name : {"ASH", "Mr Mime", "TENLETTERS"}) {
        const rom::NicknameCodes codes = rom::nicknameToCodes(rom::splitNickname(name));
        names.emplace_back(codes.begin(), codes.end());
    }
    names.push_back({0x52, 0x52, 0x52, kEnd});
    names.push_back({0x54, kEnd});
    names.push_back({0x4F, 0x51, 0x55, 0x75, 0xD1, 0xD6, 0xE0, 0x7F, 0xF1, kEnd});
    names.push_back({0x25, 0x9A, 0xF0, kEnd});
    names.push_back({kEnd});
    return names;
}

// Species codes of each record, in turn; 0x1F and 0xBF name no species.
std::pair<std::uint8_t, std::uint8_t> speciesOfRecord(std::size_t record)
{
    if (record % 5 == 4) return {0x1F, 0xBF};
    const auto& table = rom::speciesTable();
    return {table[(record * 37 + 1) % table.size()].code, table[(record * 53 + 151) % table.size()].code};
}

// Filler that holds every byte value, 0x50 included, as a ROM does.
Bytes filler(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

void putTyped(Bytes& bytes, std::string_view typed)
{
    bytes[0] = static_cast<std::uint8_t>(typed.size());
    std::copy(typed.begin(), typed.end(), bytes.begin() + 1);
}

void putRecords(Bytes& bytes, rom::Game game)
{
    static const std::vector<Bytes> nicknames = storedNicknames();
    std::size_t record = 0;
    for (const rom::TradeLocation& location : rom::tradeLocations(game)) {
        const auto at = static_cast<std::size_t>(location.recordOffset);
        const auto [given, offered] = speciesOfRecord(record);
        bytes[at + rom::kGivenSpeciesByte] = given;
        bytes[at + rom::kOfferedSpeciesByte] = offered;
        bytes[at + 2] = static_cast<std::uint8_t>(record + 3);
        const Bytes& nickname = nicknames[record % nicknames.size()];
        std::copy(nickname.begin(), nickname.end(), bytes.begin() + at + rom::kNicknameByte);
        bytes[at + rom::kRecordSize - 1] = 0x0A;
        ++record;
    }
}

Bytes gameImage(char letter, std::string_view typed, std::span<const rom::Game> tables)
{
    Bytes bytes = filler(kSeedImageSize);
    putTyped(bytes, typed);
    bytes[kIdentificationByte] = static_cast<std::uint8_t>(letter);
    for (const rom::Game game : tables) putRecords(bytes, game);
    return bytes;
}

struct GameShape {
    const char* name;
    char letter;
    rom::Game game;
};
constexpr std::array<GameShape, 3> kGames{{
    {"red", 'R', rom::Game::Red},
    {"blue", 'B', rom::Game::Blue},
    {"yellow", 'Y', rom::Game::Yellow},
}};

rom::Offset firstRecord(rom::Game game)
{
    const auto locations = rom::tradeLocations(game);
    return std::min_element(locations.begin(), locations.end(), [](const auto& a, const auto& b) {
        return a.recordOffset < b.recordOffset;
    })->recordOffset;
}

rom::Offset lastRecord(rom::Game game)
{
    const auto locations = rom::tradeLocations(game);
    return std::max_element(locations.begin(), locations.end(), [](const auto& a, const auto& b) {
        return a.recordOffset < b.recordOffset;
    })->recordOffset;
}

std::string hex(std::size_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%zX", value);
    return text;
}

} // namespace

std::vector<Seed> seedCorpus()
{
    std::vector<Seed> seeds;
    std::size_t typed = 0;
    const auto nextTyped = [&] { return kTypedTexts[typed++ % kTypedTexts.size()]; };

    for (const GameShape& shape : kGames) {
        for (int copy = 0; copy < 3; ++copy) {
            const rom::Game tables[] = {shape.game};
            seeds.push_back({std::string(shape.name) + "_" + std::to_string(copy), Shape::Valid,
                             gameImage(shape.letter, nextTyped(), tables)});
        }
    }

    const rom::Game bothTables[] = {rom::Game::Red, rom::Game::Yellow};
    for (const auto& [name, letter] : {std::pair{"lower_case_r", 'r'}, std::pair{"zero_letter", '\0'}}) {
        seeds.push_back({name, Shape::Unidentified, gameImage(letter, nextTyped(), bothTables)});
    }

    // Cuts around the highest record, where some rows still fit and the last
    // does not, or fits without its +13; before any record; and right after
    // the last record, which still holds every one.
    for (const GameShape& shape : {kGames[0], kGames[2]}) {
        const rom::Game tables[] = {shape.game};
        const Bytes whole = gameImage(shape.letter, nextTyped(), tables);
        const auto last = static_cast<std::size_t>(lastRecord(shape.game));
        const auto first = static_cast<std::size_t>(firstRecord(shape.game));
        const auto cutAt = [&](std::size_t size) { return Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)); };
        for (const std::size_t cut : {kIdentificationByte + 1, first + 1, first + 9, last, last + 1, last + 2,
                                      last + 3, last + 7, last + 12, last + 13}) {
            seeds.push_back({std::string(shape.name) + "_cut_at_" + hex(cut), Shape::Truncated, cutAt(cut)});
        }
        seeds.push_back({std::string(shape.name) + "_ends_with_last_record", Shape::Valid,
                         cutAt(last + rom::kRecordSize)});
    }

    // No 0x50 from the first record on: the reader runs on through the next
    // records, to the end of the image. Once with the image ending a few
    // bytes after the last record, once with a 0x50 at +13 of every record.
    for (const GameShape& shape : {kGames[0], kGames[2]}) {
        const rom::Game tables[] = {shape.game};
        Bytes bytes = gameImage(shape.letter, nextTyped(), tables);
        const auto first = static_cast<std::size_t>(firstRecord(shape.game));
        const auto last = static_cast<std::size_t>(lastRecord(shape.game));
        for (std::size_t i = first; i < bytes.size(); ++i) {
            if (bytes[i] == kEnd) bytes[i] = 0x80 + static_cast<std::uint8_t>(i % 26);
        }
        Bytes atRecordEnd = bytes;
        for (const rom::TradeLocation& location : rom::tradeLocations(shape.game)) {
            atRecordEnd[static_cast<std::size_t>(location.recordOffset + rom::kRecordSize - 1)] = kEnd;
        }
        bytes.resize(last + rom::kRecordSize + 5);
        seeds.push_back({std::string(shape.name) + "_unterminated_to_end", Shape::Unterminated, std::move(bytes)});
        seeds.push_back({std::string(shape.name) + "_terminated_at_plus_13", Shape::Unterminated, std::move(atRecordEnd)});
    }

    seeds.push_back({"empty", Shape::Tiny, {}});
    seeds.push_back({"one_byte", Shape::Tiny, {0x20}});
    for (const GameShape& shape : kGames) {
        Bytes bytes = filler(kIdentificationByte + 1);
        putTyped(bytes, nextTyped());
        bytes[kIdentificationByte] = static_cast<std::uint8_t>(shape.letter);
        seeds.push_back({std::string(shape.name) + "_letter_only", Shape::Tiny, std::move(bytes)});
    }
    return seeds;
}

} // namespace fuzzseeds
