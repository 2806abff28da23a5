/*
 * Builds a synthetic ROM image for one release and records beside its bytes what a reader of it
 * should find. makeGameImage looks up the release's facts, settles a GameLayout, then passes one
 * Writer over the image's bytes through the names, species, font, texts and evolutions in turn.
 * Names must come before texts, because the expected trade sentences are put together from
 * image.names. The generated contents follow from species codes, Pokédex numbers and indexes, not
 * from chance, so a test can work them out again with the public helpers.
 */
#include "tests/support/GameImages.h"

#include "tests/support/EvolutionFacts.h"

#include <stdexcept>

namespace facts {

namespace {

constexpr std::string_view kLatinLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::array<std::string_view, 10> kKanaLetters{"ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ", "コ"};
constexpr std::uint8_t kFirstLetterCode = 0x80;
constexpr std::string_view kKanaGo = "ゴ";
constexpr std::uint8_t kKanaGoCode = 0x09;
constexpr std::uint8_t kTerminator = 0x50;
constexpr int kMewCode = 0x15;

int letterCount(bool kana)
{
    return kana ? static_cast<int>(kKanaLetters.size()) : static_cast<int>(kLatinLetters.size());
}

bool isKana(const ReleaseFacts& release) { return release.language == "jp"; }

// Offsets of the tests' own choosing where the facts give none: in the same
// banks as the built releases' tables, away from them.
GameLayout layoutOf(const GameDataFacts& data, const EvolutionFacts& evolution)
{
    GameLayout layout;
    layout.baseStats = data.baseStats.value_or(0x38400);
    // Stays -1 where the facts do not set Mew apart; writeSpecies uses this offset under the same
    // condition only.
    if (data.mewApart) layout.mewBaseStats = data.mewBaseStats.value_or(0x4400);
    // The size of the base stats table picks the fallback's bank: 0xE8400 lies in bank 0x3A,
    // 0x1C400 in bank 7.
    layout.monsterNames = data.monsterNames.value_or(data.baseStatsCount == 151 ? 0xE8400 : 0x1C400);
    // No fallback here: at -1 writeFont leaves the image as it is.
    layout.font = data.font.value_or(-1);
    layout.tradeTextPointers = data.tradeTextPointers.value_or(0x71E80);
    layout.pokedexOrder = data.pokedexOrder.value_or(0x41200);
    layout.evolutionPointers = evolution.pointers.value_or(0x3A400);
    return layout;
}

// Writes into the image through a reference and never grows it. Every write ends in at(), so an
// offset outside the image, a negative one included, throws std::out_of_range. The vector must
// outlive the Writer.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    void put(rom::Offset at, std::uint8_t byte) { bytes_.at(static_cast<std::size_t>(at)) = byte; }
    void put(rom::Offset at, const std::vector<std::uint8_t>& bytes)
    {
        for (std::size_t i = 0; i < bytes.size(); ++i) put(at + static_cast<rom::Offset>(i), bytes[i]);
    }
    void address(rom::Offset at, rom::Offset target) // little-endian, bank-relative
    {
        // The bank is dropped and the rest moved into 0x4000-0x7FFF: target 0x3A57C becomes
        // 0x657C, stored as 7C 65. A reader has to get the bank elsewhere: from the table's own
        // place, from the byte beside a far address, or from the picture bank rules.
        put(at, static_cast<std::uint8_t>(target % 0x4000));
        put(at + 1, static_cast<std::uint8_t>((0x4000 + target % 0x4000) >> 8));
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

// With a field of 10, code 1 gets two letters from letter 7 on, 0x87 0x88 (HI), and code 9 gets
// ten, the whole field. nameText must use the same start and count, or image.names would no longer
// describe the stored bytes.
std::vector<std::uint8_t> nameOf(bool kana, int code, int length)
{
    if (code == kMewCode) {
        return kana ? std::vector<std::uint8_t>{0x9E, 0xAE, 0x82} : std::vector<std::uint8_t>{0x8C, 0x84, 0x96};
    }
    // Some names fill their field, without a terminator.
    const int count = 1 + code % length;
    return letterCodes(kana, code * 7, count);
}

std::string nameText(bool kana, int code, int length)
{
    if (code == kMewCode) return kana ? "ミュウ" : "MEW";
    return lettersText(kana, code * 7, 1 + code % length);
}

void writeNames(Writer& out, GameImage& image, const GameDataFacts& data, bool kana, const GameImageChoices& choices)
{
    for (int code = 1; code <= data.monsterNamesCount; ++code) {
        const auto chosen = choices.names.find(code);
        const bool isChosen = chosen != choices.names.end();
        std::vector<std::uint8_t> codes =
            isChosen ? nameCodes(kana, chosen->second) : nameOf(kana, code, data.monsterNameLength);
        // Tested before the resize below, which would otherwise cut a long name short without an
        // error.
        if (codes.size() > static_cast<std::size_t>(data.monsterNameLength)) {
            throw std::invalid_argument("a chosen name longer than the release's name field");
        }
        // Recorded before the padding, so image.nameCodes holds the bare letters while the image
        // gets the full field: a name of 3 in a field of 10 is followed by seven terminators.
        image.nameCodes[code] = codes;
        image.names[code] = isChosen ? chosen->second : nameText(kana, code, data.monsterNameLength);
        codes.resize(static_cast<std::size_t>(data.monsterNameLength), kTerminator);
        out.put(image.layout.monsterNames + (code - 1) * data.monsterNameLength, codes);
    }
}

// Base stats and pictures: every species a picture of its own, its size
// from its number, packed in every mode, either plane first.
void writeSpecies(Writer& out, GameImage& image, const GameDataFacts& data)
{
    std::map<int, rom::Offset> nextInBank;
    // Zeroes the entry of every code first, so that codes without a species read as 0; the loop
    // below then fills in the real numbers.
    for (int code = 1; code <= data.monsterNamesCount; ++code) out.put(image.layout.pokedexOrder + code - 1, 0);
    for (const auto& [dex, code] : speciesCodes()) {
        out.put(image.layout.pokedexOrder + code - 1, static_cast<std::uint8_t>(dex));
        const bool apart = data.mewApart && code == kMewCode;
        // A species beyond the main table has no entry to point to a picture, so it gets neither,
        // unless it is Mew kept apart.
        if (!apart && dex > data.baseStatsCount) continue;
        const rom::Offset entry =
            apart ? image.layout.mewBaseStats : image.layout.baseStats + (dex - 1) * data.baseStatsSize;

        // The width cycles with the number and the height with a seventh of it, both from 1 to 7
        // tiles: No. 25 is 5 tiles wide and 4 high.
        const pictures::Pixels pixels =
            pictures::samplePixels(1 + dex % 7, 1 + dex / 7 % 7, static_cast<unsigned>(dex));
        const pictures::PackOptions options{.mode = static_cast<pictures::Mode>(dex % 3), .plane1First = dex % 2 == 1};
        const std::vector<std::uint8_t> packed = pictures::pack(pixels, options);
        const int bank = pictureBank(data, code);
        // Bank 1 holds the header and Mew's entry: its picture goes high.
        auto [place, fresh] = nextInBank.try_emplace(bank, bank * 0x4000 + (bank == 1 ? 0x2000 : 0));
        // Each bank has a cursor that moves on by the packed size, from 0x8000 in bank 2 and from
        // 0x6000 in bank 1. The test comes before the write because the entry stores no bank: the
        // whole picture must lie in the one pictureBank gives.
        if (place->second + static_cast<rom::Offset>(packed.size()) > (bank + 1) * 0x4000) {
            throw std::logic_error("the test's pictures do not fit in their bank");
        }
        out.put(place->second, packed);
        out.put(entry + data.dexPos, static_cast<std::uint8_t>(dex));
        // The packed form opens with its width and height in tiles, 0x54 for 5 by 4. Copying that
        // byte keeps the entry and the picture in agreement.
        out.put(entry + data.dimsPos, packed[0]);
        out.address(entry + data.frontPos, place->second);
        place->second += static_cast<rom::Offset>(packed.size());
        image.pictures[code] = pixels;
    }
}

void writeFont(Writer& out, const GameImage& image, const GameDataFacts& data)
{
    if (image.layout.font < 0) return;
    for (int tile = 0; tile < data.fontTiles; ++tile) {
        // Asks fontByte by character code rather than by tile index, so a test can predict a
        // letter's tile without regard to where the font starts.
        for (int row = 0; row < 8; ++row)
            out.put(image.layout.font + tile * 8 + row, fontByte(data.fontFirstCode + tile, row));
    }
}

void append(std::vector<std::uint8_t>& to, std::initializer_list<std::uint8_t> bytes) { to.insert(to.end(), bytes); }

// The text of set `set`, kind `kind` (textcodes.md): two letters and a new
// line, the given species' name, a new box, the received species' name and
// the Pokémon word, done.
std::vector<std::uint8_t> textScript(const GameDataFacts& data, bool kana, int set, int kind)
{
    std::vector<std::uint8_t> script{0x00};
    script.push_back(letterCodes(kana, set, 1)[0]);
    script.push_back(letterCodes(kana, kind, 1)[0]);
    // The name itself is not in the script: 0x01 is followed by the RAM address to read it from,
    // low byte first. 0x50 ends the letters before it, and the 0x00 in the next append opens
    // letters again.
    append(script, {0x4F, 0x50, 0x01, static_cast<std::uint8_t>(data.giveNameWram),
                    static_cast<std::uint8_t>(data.giveNameWram >> 8)});
    append(script, {0x00, 0x51, 0x50, 0x01, static_cast<std::uint8_t>(data.getNameWram),
                    static_cast<std::uint8_t>(data.getNameWram >> 8)});
    append(script, {0x00, 0x54, 0x57});
    return script;
}

// Per dialog set the address of five text addresses, in the table's bank.
// Japanese texts lie there whole; the others are 5-byte far-text stubs
// whose text lies in bank 0x2A (Red, Blue) or 0x2D (Yellow).
void writeTexts(Writer& out, GameImage& image, const ReleaseFacts& release, const GameDataFacts& data)
{
    const bool kana = isKana(release);
    const rom::Offset table = image.layout.tradeTextPointers;
    // Three set addresses take 6 bytes, then come three lists of five addresses, 10 bytes each,
    // then the texts or stubs. With the table at 0x71E80 the lists start at 0x71E86 and the texts
    // at 0x71EA4.
    rom::Offset lists = table + 6;
    rom::Offset next = lists + 3 * 10;
    const int farBank = release.game == "yellow" ? 0x2D : 0x2A;
    rom::Offset far = farBank * 0x4000 + 0x100;
    for (int set = 0; set < 3; ++set) {
        out.address(table + 2 * set, lists + 10 * set);
        for (int kind = 0; kind < 5; ++kind) {
            out.address(lists + 10 * set + 2 * kind, next);
            const std::vector<std::uint8_t> script = textScript(data, kana, set, kind);
            if (kana) {
                out.put(next, script);
                next += static_cast<rom::Offset>(script.size());
            } else {
                // The stub is 0x17, the text's address, its bank and 0x50. The bank needs a byte
                // of its own because address() drops it.
                out.put(next, 0x17);
                out.address(next + 1, far);
                out.put(next + 3, static_cast<std::uint8_t>(farBank));
                out.put(next + 4, 0x50);
                next += 5;
                out.put(far, script);
                far += static_cast<rom::Offset>(script.size());
            }
            const std::string pokemon = kana ? "ポケモン" : "POK\u00e9";
            // The same sentence as a reader should return it: a new line is one line break, a new
            // box two. Chosen names show up here too, as both come from image.names; a lookup
            // there for a code without a name would insert an empty one.
            image.texts[static_cast<std::size_t>(set)][static_cast<std::size_t>(kind)] =
                lettersText(kana, set, 1) + lettersText(kana, kind, 1) + "\n" + image.names[kGivenInTexts] + "\n\n" +
                image.names[kReceivedInTexts] + pokemon;
        }
    }
}

std::uint8_t codeOfNumber(int dex)
{
    for (const auto& [number, code] : speciesCodes()) {
        if (number == dex) return code;
    }
    throw std::invalid_argument("no species has that Pokédex number");
}

void append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes)
{
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// The image's own evolutions, by Pokédex number: the four trade evolutions
// the games have; every seventeenth species from No. 4 a level evolution
// before a trade evolution; of the others, every fifth from No. 1 a level
// evolution and every fifth from No. 3 an item evolution before a level one;
// each into the species with the next number or the one after it.
std::vector<std::uint8_t> ownEvolutions(int dex)
{
    // Looked at before the rules by number, which would otherwise claim some of these species:
    // Haunter, No. 93, also has dex % 5 == 3.
    static const std::map<std::string, std::string> trades{
        {"KADABRA", "ALAKAZAM"}, {"GRAVELER", "GOLEM"}, {"MACHOKE", "MACHAMP"}, {"HAUNTER", "GENGAR"}};
    for (const auto& [from, into] : trades) {
        if (dexNumber(from) == dex) return tradeEvolution(1, speciesCode(into));
    }
    // Both targets wrap round after No. 151: No. 150 gets 151 and 1, No. 151 gets 1 and 2.
    const std::uint8_t next = codeOfNumber(dex % 151 + 1);
    const std::uint8_t afterNext = codeOfNumber((dex + 1) % 151 + 1);
    std::vector<std::uint8_t> entries;
    // The order of the branches decides where rules overlap: No. 21 has 21 % 17 == 4 and 21 % 5 ==
    // 1, and gets the level and trade pair.
    if (dex % 17 == 4) {
        append(entries, levelEvolution(25, next));
        append(entries, tradeEvolution(1, afterNext));
    } else if (dex % 5 == 1) {
        // Levels run from 10 to 49; No. 1 evolves at level 11 into No. 2.
        append(entries, levelEvolution(10 + dex % 40, next));
    } else if (dex % 5 == 3) {
        // In this branch dex % 5 is 3, so the item is always 0x0D.
        append(entries, itemEvolution(0x0A + dex % 5, 1, next));
        append(entries, levelEvolution(30, afterNext));
    }
    return entries;
}

// An address per species code, then each code's entries, their end and a
// few moves after them, all in the table's bank.
void writeEvolutions(Writer& out, GameImage& image, const EvolutionFacts& evolution, const GameImageChoices& choices)
{
    std::map<int, int> dexOfCode;
    for (const auto& [dex, code] : speciesCodes()) dexOfCode[code] = dex;
    const rom::Offset table = image.layout.evolutionPointers;
    // The lists start right behind the table's two bytes per code: with the table at 0x3A400, 190
    // codes would put the first list at 0x3A57C.
    rom::Offset next = table + 2 * evolution.count;
    for (int code = 1; code <= evolution.count; ++code) {
        std::vector<std::uint8_t> entries;
        // A choice replaces the image's own evolutions entirely, so an empty one takes them away.
        // A code with neither a choice nor a species gets no entries but still has an address and
        // a list.
        if (const auto chosen = choices.evolutions.find(code); chosen != choices.evolutions.end()) {
            entries = chosen->second;
        } else if (const auto dex = dexOfCode.find(code); dex != dexOfCode.end()) {
            entries = ownEvolutions(dex->second);
        }
        image.evolutions[code] = entries;
        image.evolutionLists[code] = next;
        out.address(table + 2 * (code - 1), next);
        std::vector<std::uint8_t> list = entries;
        // The first 0 ends the evolutions, then come one level and one move, and the last 0 ends
        // the moves. Code 0x15 gets level 22 and move 21.
        append(list, {0, static_cast<std::uint8_t>(1 + code % 60), static_cast<std::uint8_t>(code), 0});
        // Looks at the list's last byte, hence the - 1: a list that ends exactly with the bank
        // still fits.
        if ((next + static_cast<rom::Offset>(list.size()) - 1) / 0x4000 != table / 0x4000) {
            throw std::logic_error("the test's evolutions do not fit in their table's bank");
        }
        out.put(next, list);
        next += static_cast<rom::Offset>(list.size());
    }
}

} // namespace

// The first byte tells the kinds apart: 1 level, 2 item, 3 trade. Level 25 into species 0x09 is 01
// 19 09.
std::vector<std::uint8_t> levelEvolution(int level, std::uint8_t species)
{
    return {1, static_cast<std::uint8_t>(level), species};
}

std::vector<std::uint8_t> itemEvolution(int item, int level, std::uint8_t species)
{
    return {2, static_cast<std::uint8_t>(item), static_cast<std::uint8_t>(level), species};
}

std::vector<std::uint8_t> tradeEvolution(int level, std::uint8_t species)
{
    return {3, static_cast<std::uint8_t>(level), species};
}

std::uint8_t speciesCode(const std::string& constant) { return codeOfNumber(dexNumber(constant)); }

std::vector<std::uint8_t> nameCodes(bool kana, const std::string& text)
{
    std::vector<std::uint8_t> codes;
    // The loop head has no step, because a kana takes several bytes of the string: at moves on by
    // the length of whatever matched. アイゴ gives 80 81 09.
    for (std::size_t at = 0; at < text.size();) {
        bool known = false;
        // ゴ has a code outside the run from 0x80, so a letter's index cannot give it.
        if (kana && text.compare(at, kKanaGo.size(), kKanaGo) == 0) {
            codes.push_back(kKanaGoCode);
            at += kKanaGo.size();
            continue;
        }
        for (std::size_t letter = 0; !known && letter < static_cast<std::size_t>(letterCount(kana)); ++letter) {
            const std::string_view written = kana ? kKanaLetters.at(letter) : kLatinLetters.substr(letter, 1);
            if (text.compare(at, written.size(), written) != 0) continue;
            codes.push_back(static_cast<std::uint8_t>(kFirstLetterCode + letter));
            at += written.size();
            known = true;
        }
        if (!known) throw std::invalid_argument("a name character the test images do not write: " + text);
    }
    return codes;
}

// Cut to a byte: code 0x80 gives 0x85 in row 0 and 0xA4 in row 1. As 13 is odd, no two of the 256
// codes share a byte in the same row.
std::uint8_t fontByte(int code, int row) { return static_cast<std::uint8_t>(code * 13 + row * 31 + 5); }

// The index wraps within the alphabet, 26 letters or 10 kana: two Latin letters from 25 on are Z
// and A, 0x99 0x80.
std::vector<std::uint8_t> letterCodes(bool kana, int first, int count)
{
    std::vector<std::uint8_t> codes;
    for (int i = 0; i < count; ++i) {
        codes.push_back(static_cast<std::uint8_t>(kFirstLetterCode + (first + i) % letterCount(kana)));
    }
    return codes;
}

// Must step through the letters exactly as letterCodes does, since the tests take one as the
// reading of the other.
std::string lettersText(bool kana, int first, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        const auto letter = static_cast<std::size_t>((first + i) % letterCount(kana));
        text += kana ? kKanaLetters.at(letter) : kLatinLetters.substr(letter, 1);
    }
    return text;
}

GameImage makeGameImage(const ReleaseFacts& release, const GameImageChoices& choices)
{
    const GameDataFacts& data = gameData(release);
    // The qualifier is needed: the new variable already hides the function of the same name inside
    // its own initializer.
    const EvolutionFacts& evolution = facts::evolution(release);
    GameImage image;
    image.bytes = makeImage(release);
    image.layout = layoutOf(data, evolution);
    // Refers to image.bytes itself, so the vector must have its final size by now.
    Writer out(image.bytes);
    const bool kana = isKana(release);
    writeNames(out, image, data, kana, choices);
    writeSpecies(out, image, data);
    writeFont(out, image, data);
    writeTexts(out, image, release, data);
    writeEvolutions(out, image, evolution, choices);
    return image;
}

} // namespace facts
