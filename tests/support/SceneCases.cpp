/*
 * Builds test cases that pair a recipe for an image with what a reader of that image should show.
 * A case starts from baseCase, which fills in a complete expectation from the image builder's
 * names, texts and pictures; the case's function then changes the recipe and the expectation
 * together, since nothing here checks one against the other. caseImage replays a recipe onto a
 * copy of the release's cached image. writeSceneCases saves those images beside a JSON file of the
 * expectations, with the case's index tying the two together.
 */
#include "tests/support/SceneCases.h"

#include "core/GameRead.h"
#include "core/Texts.h"
#include "core/TradeRecords.h"
#include "tests/support/EvolutionFacts.h"
#include "tests/support/GameFacts.h"
#include "tests/support/GameImages.h"
#include "tests/support/ReleaseFacts.h"
#include "tests/support/TestImages.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string_view>

namespace scenecases {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Shows = ExpectedCell::Shows;
using rom::ReadProblem;

// Both the size of a ROM bank and the address where the switchable bank appears in memory, which
// is why it is used to divide file offsets and also added to or taken from addresses.
constexpr rom::Offset kBank = 0x4000;
// The pair the builder's texts are made with. partsOf measures the received name by kMew, so it
// must stay the species those texts name there.
constexpr std::uint8_t kBulbasaur = facts::kGivenInTexts;
constexpr std::uint8_t kMew = facts::kReceivedInTexts;
// Seven tiles of eight pixels, the square that ExpectedSpecies::boxed places a picture in.
constexpr int kBoxPixels = 56;

// charsets.md: the codes of the case's own texts.
constexpr std::uint8_t kLatinPokemonFirst = 0x8F;        // P of "POKé"
constexpr std::uint8_t kKanaHo = 0x9C;                   // ホ, which draws ポ (0x43)
constexpr std::uint8_t kKanaGa = 0x05, kKanaKa = 0x85;   // ガ, drawn as カ
constexpr std::uint8_t kHiraganaGa = 0x26, kHiraganaKa = 0xB6; // が, drawn as か
constexpr std::uint8_t kDakuten = 0xE5, kHandakuten = 0xE4;    // ゛ ゜
constexpr std::uint8_t kKanaFullStop = 0xE8;                   // 。
constexpr std::uint8_t kDecimalPoint = 0xF2;
constexpr std::uint8_t kUnshownCode = 0x50; // what the reader could not show: no tile

// English letters, digits and marks (charsets.md).
Bytes english(std::string_view text)
{
    // Letters and digits are counted from the first code of their range: "G1" becomes 0x86, 0xF7.
    // A character without a code here throws, so a case with a mistyped text stops the run and
    // does not produce a wrong image.
    Bytes codes;
    for (const char c : text) {
        if (c >= 'A' && c <= 'Z') codes.push_back(static_cast<std::uint8_t>(0x80 + (c - 'A')));
        else if (c >= 'a' && c <= 'z') codes.push_back(static_cast<std::uint8_t>(0xA0 + (c - 'a')));
        else if (c >= '0' && c <= '9') codes.push_back(static_cast<std::uint8_t>(0xF6 + (c - '0')));
        else if (c == ' ') codes.push_back(0x7F);
        else if (c == '?') codes.push_back(0xE6);
        else if (c == '!') codes.push_back(0xE7);
        else if (c == '.') codes.push_back(0xE8);
        else throw std::logic_error("no English code for the case's text");
    }
    return codes;
}

// The left side is taken by value, so a chain of pieces in a script keeps appending to one
// temporary and leaves named operands unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// textcodes.md: a text_ram command naming `ram`.
Bytes ramName(int ram) { return {0x01, static_cast<std::uint8_t>(ram), static_cast<std::uint8_t>(ram >> 8)}; }

bool isKana(const std::string& release) { return facts::find(release).language == "jp"; }

// The species the received cases trade, named in Latin images as the
// games name them, so that the English check ("G" or "SP") reads them.
const facts::GameImageChoices& choicesFor(const std::string& release)
{
    static const facts::GameImageChoices none;
    static const facts::GameImageChoices named{{{facts::speciesCode("GRAVELER"), "GRAVELER"},
                                                {facts::speciesCode("GOLEM"), "GOLEM"},
                                                {facts::speciesCode("KADABRA"), "KADABRA"},
                                                {facts::speciesCode("ALAKAZAM"), "ALAKAZAM"}},
                                               {}};
    return isKana(release) ? none : named;
}

const facts::GameImage& built(const std::string& release)
{
    // Kept because many cases share a release. A std::map does not move its elements when others
    // are added, so references returned earlier stay valid while later cases add releases.
    static std::map<std::string, facts::GameImage> images;
    auto found = images.find(release);
    if (found == images.end()) {
        found = images.emplace(release, facts::makeGameImage(facts::find(release), choicesFor(release))).first;
    }
    return found->second;
}

int word(const Bytes& bytes, rom::Offset at)
{
    // Low byte first: 0x23, 0x41 reads as 0x4123. The checked access throws when the offset lies
    // outside the image.
    return bytes.at(static_cast<std::size_t>(at)) | bytes.at(static_cast<std::size_t>(at + 1)) << 8;
}

// The game's bank-relative address of a file offset.
Bytes addressOf(rom::Offset at)
{
    // The place within the bank, moved to the window at 0x4000: file offset 0x1C123 is 0x123 into
    // its bank, so the address is 0x4123, stored as 0x23, 0x41.
    const rom::Offset address = kBank + at % kBank;
    return {static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(address >> 8)};
}

// Where the builder's table of trade texts keeps the address of set `set`'s
// text `kind`, and the text it leads to; all in the table's bank.
rom::Offset textEntry(const facts::GameImage& image, int set, int kind)
{
    // Two levels: the table holds one address per set, leading to that set's list of text
    // addresses. With the table at 0x1C200 the bank starts at 0x1C000; if set 1's word at 0x1C202
    // is 0x4300, its list lies at 0x1C300 and the entry for kind 2 at 0x1C304.
    const rom::Offset table = image.layout.tradeTextPointers;
    const rom::Offset bank = table / kBank * kBank;
    return bank + word(image.bytes, table + 2 * set) - kBank + 2 * kind;
}

rom::Offset textAt(const facts::GameImage& image, int set, int kind)
{
    const rom::Offset bank = image.layout.tradeTextPointers / kBank * kBank;
    // Follows the entry one step further, by the same conversion from bank address to file offset.
    return bank + word(image.bytes, textEntry(image, set, kind)) - kBank;
}

// A place for a text of the case's own: past the builder's texts in the
// table's bank, where neither the builder nor the facts' records wrote.
rom::Offset freePlace(const std::string& release, std::size_t size)
{
    const facts::GameImage& image = built(release);
    const facts::ReleaseFacts& known = facts::find(release);
    const rom::Offset at = image.layout.tradeTextPointers + 0x200;
    const Bytes plain = facts::makeImage(known);
    // Texts are reached by an address within one bank, so the place must not run over a bank's
    // end. The end is exclusive here, so a text finishing exactly at the border is refused too.
    bool free = at / kBank == (at + static_cast<rom::Offset>(size)) / kBank;
    // The plain image has the same header, records and pattern but none of the builder's data, so
    // a byte that differs is one the builder wrote.
    for (std::size_t i = 0; free && i < size; ++i) {
        free = image.bytes.at(static_cast<std::size_t>(at) + i) == plain.at(static_cast<std::size_t>(at) + i);
    }
    // Records need their own test: they are in both images, so the comparison above cannot notice
    // them.
    for (const facts::Record& record : known.records) {
        const rom::Offset end = record.offset + static_cast<rom::Offset>(record.bytes.size());
        // Two half-open ranges overlap when each starts before the other ends; a record that ends
        // exactly at `at` does not collide.
        if (record.offset < at + static_cast<rom::Offset>(size) && at < end) free = false;
    }
    if (!free) throw std::logic_error("no free place for the case's text in " + release);
    return at;
}

std::string nameOf(const facts::GameImage& image, std::uint8_t code)
{
    const auto found = image.names.find(code);
    return found == image.names.end() ? std::string(rom::kUnshownStandIn) : found->second;
}

// The builder's text of set `set`, kind `kind` ("AB\nGIVEN\n\nRECEIVEDPOKé")
// naming the species given and received.
struct BuilderText {
    std::string letters;
    std::string pokemonWord;
};

BuilderText partsOf(const facts::GameImage& image, int set, int kind)
{
    const std::string& text = image.texts.at(static_cast<std::size_t>(set)).at(static_cast<std::size_t>(kind));
    // Cuts the text at its breaks: in "AB\nBULBASAUR\n\nMEWPOKé" the blank line is at 12, and 12 +
    // 2 + 3 letters of MEW gives 17, where "POKé" begins. The letters are what stands before the
    // first break.
    const std::size_t box = text.find("\n\n");
    return {text.substr(0, text.find('\n')), text.substr(box + 2 + image.names.at(kMew).size())};
}

std::string builderWords(const facts::GameImage& image, int set, int kind, std::uint8_t given, std::uint8_t received)
{
    const BuilderText parts = partsOf(image, set, kind);
    return parts.letters + "\n" + nameOf(image, given) + "\n\n" + nameOf(image, received) + parts.pokemonWord;
}

// No sentence mark is in the builder's texts: the whole text names the set,
// its breaks each one blank.
std::string builderSentence(const facts::GameImage& image, int set, std::uint8_t given, std::uint8_t received)
{
    const BuilderText parts = partsOf(image, set, 0);
    return parts.letters + " " + nameOf(image, given) + " " + nameOf(image, received) + parts.pokemonWord;
}

ExpectedCell tile(int box, int row, int column, std::uint8_t code) { return {box, row, column, Shows::Tile, code}; }
ExpectedCell nothing(int box, int row, int column) { return {box, row, column, Shows::Nothing, 0}; }

// A name's first character in the box: its tile, or the stand-in of a name
// the image does not hold.
ExpectedCell nameCell(const facts::GameImage& image, int box, int row, int column, std::uint8_t code)
{
    const auto found = image.nameCodes.find(code);
    if (found == image.nameCodes.end()) return {box, row, column, Shows::StandIn, kUnshownCode};
    return tile(box, row, column, found->second.front());
}

int nameLength(const facts::GameImage& image, std::uint8_t code)
{
    const auto found = image.nameCodes.find(code);
    return found == image.nameCodes.end() ? 1 : static_cast<int>(found->second.size());
}

ExpectedText builderText(const std::string& release, int set, int kind, std::uint8_t given, std::uint8_t received)
{
    const facts::GameImage& image = built(release);
    const bool kana = isKana(release);
    ExpectedText text;
    // The words and the cells below come from the same set, kind and species codes, so the text
    // and its drawn form describe one thing.
    text.words = builderWords(image, set, kind, given, received);
    text.boxes = 2;
    // Box 0: the two letters on row 2, the given species' name on row 4;
    // box 1: the received species' name and the Pokémon word.
    text.cells = {tile(0, 2, 1, facts::letterCodes(kana, set, 1).front()),
                  tile(0, 2, 2, facts::letterCodes(kana, kind, 1).front()),
                  nothing(0, 2, 3),
                  nothing(0, 1, 1),
                  nameCell(image, 0, 4, 1, given),
                  nothing(0, 4, 1 + nameLength(image, given)),
                  nameCell(image, 1, 2, 1, received),
                  nothing(1, 4, 1)};
    // Text starts at column 1, so the word follows the name directly: after the three letters of
    // MEW in columns 1 to 3 it begins at column 4.
    const int word = 1 + nameLength(image, received);
    if (kana) {
        // ポ is ホ with ゜ in the row above.
        text.cells.push_back(tile(1, 2, word, kKanaHo));
        text.cells.push_back(tile(1, 1, word, kHandakuten));
    } else {
        text.cells.push_back(tile(1, 2, word, kLatinPokemonFirst));
        // The row above must stay empty here, which shows that no kana mark is drawn over Latin
        // letters.
        text.cells.push_back(nothing(1, 1, word));
    }
    return text;
}

// A text that could not be read at all: no words, no boxes and no cells, just the problem in the
// placeholder.
ExpectedText unreadText(ReadProblem problem) { return {std::nullopt, 0, std::string(rom::problemText(problem)), {}}; }

// The species as the builder named and drew it; rows and list names are
// the lists' (a row is the National Pokédex number).
ExpectedSpecies species(const std::string& release, std::uint8_t code, std::optional<int> row,
                        std::optional<std::string> listName)
{
    const facts::GameImage& image = built(release);
    ExpectedSpecies expected;
    expected.code = code;
    expected.row = row;
    expected.listName = std::move(listName);
    const auto name = image.names.find(code);
    // The name comes from what the builder put in the image, not from the list name, since the two
    // may be spelled differently. A code without a name shows the problem instead.
    expected.gameName =
        name != image.names.end() ? name->second : std::string(rom::problemText(ReadProblem::NoSuchSpecies));
    const auto picture = image.pictures.find(code);
    // Either the picture or the placeholder is filled, depending on whether the builder drew this
    // code.
    if (picture != image.pictures.end()) {
        expected.picture = picture->second;
    } else {
        expected.picturePlaceholder = rom::placeholderText(rom::kNoPictureText, ReadProblem::NoSuchSpecies);
    }
    return expected;
}

std::uint8_t codeOfDex(int dex)
{
    for (const auto& [number, code] : facts::speciesCodes()) {
        if (number == dex) return code;
    }
    throw std::logic_error("no species code for the case");
}

// A case on the trade at location row 0 of `release`: Bulbasaur given, Mew
// offered, dialog set 0 stored, the builder's texts; what it shows filled
// in by the builder's words, each case then changing what it is about.
SceneCase baseCase(std::string name, const std::string& release)
{
    SceneCase scene;
    scene.name = std::move(name);
    const facts::ReleaseFacts& known = facts::find(release);
    scene.recipe.release = release;
    scene.recipe.location = 0;
    // The slot behind location row 0 depends on the game, so it is asked of the core's table and
    // then used to find the record's offset and name.
    scene.recipe.slot = rom::tradeLocations(facts::game(known)).front().slot;
    for (const facts::Record& record : known.records) {
        if (record.slot == scene.recipe.slot) scene.recipe.record = record.offset;
    }
    scene.recipe.given = kBulbasaur;
    scene.recipe.offered = kMew;
    scene.recipe.dialog = 0;
    scene.given = species(release, kBulbasaur, 1, "Bulbasaur");
    scene.offered = species(release, kMew, 151, "Mew");
    const facts::GameImage& image = built(release);
    for (std::uint8_t set = 0; set < 3; ++set) {
        // The option's value is the set number and its index is the same for these three, which is
        // why cases can use one number for both.
        scene.options.push_back({set, builderSentence(image, set, kBulbasaur, kMew), true});
    }
    scene.current = 0;
    for (int kind = 0; kind < 5; ++kind) {
        scene.texts[static_cast<std::size_t>(kind)] = builderText(release, 0, kind, kBulbasaur, kMew);
    }
    for (const facts::Record& record : known.records) {
        if (record.slot == scene.recipe.slot) scene.received.nickname = record.name;
    }
    // The default is that the player receives the offered species as it is; evolvesInto changes
    // this.
    scene.received.species = scene.offered;
    // Where the facts do not know the release's check, no face guesses.
    if (facts::evolution(known).tradeEvolution.kind == facts::TradeEvolutionFacts::Kind::Unknown) {
        // Comes last, as it replaces the whole expectation, nickname included. offering relies on
        // the missing species to recognise such a release.
        scene.received = {std::nullopt, "", false, std::string(rom::problemText(ReadProblem::TradeEvolutionUnknown))};
    }
    return scene;
}

void showSet(SceneCase& scene, int set, std::uint8_t given, std::uint8_t received)
{
    // Overwrites all five texts, so a case that changes a single one must do so after this call.
    for (int kind = 0; kind < 5; ++kind) {
        scene.texts[static_cast<std::size_t>(kind)] = builderText(scene.recipe.release, set, kind, given, received);
    }
}

SceneCase setChosenOverStored()
{
    SceneCase scene = baseCase("stored set 0, set 2 chosen: set 2's words", "en red 1.0");
    // The recipe still stores set 0: the user's choice has to win over the byte in the image.
    scene.user.chosenSet = 2;
    scene.current = 2;
    showSet(scene, 2, kBulbasaur, kMew);
    return scene;
}

SceneCase rowsPickedAndSetChosen()
{
    SceneCase scene = baseCase("rows picked and set 1 chosen: the texts name the picked species", "de red 1.0");
    const std::uint8_t pikachu = codeOfDex(25);
    const std::uint8_t mewtwo = codeOfDex(150);
    // Rows are National Pokédex numbers: 25 given, 150 offered, with set 1. The image keeps
    // Bulbasaur and Mew, so words naming those two would show that the picks were ignored.
    scene.user = {25, 150, 1};
    scene.given = species(scene.recipe.release, pikachu, 25, "Pikachu");
    scene.offered = species(scene.recipe.release, mewtwo, 150, "Mewtwo");
    scene.received.species = scene.offered;
    const facts::GameImage& image = built(scene.recipe.release);
    // All three options are renamed, not just the chosen one, since each option's sentence names
    // both species.
    for (std::uint8_t set = 0; set < 3; ++set) scene.options[set].name = builderSentence(image, set, pikachu, mewtwo);
    scene.current = 1;
    showSet(scene, 1, pikachu, mewtwo);
    return scene;
}

SceneCase codeWithoutRow()
{
    SceneCase scene = baseCase("a stored code no row has stays shown", "en blue 1.0");
    constexpr std::uint8_t kNoSpecies = 0x1F;
    // The stored byte is changed while the user picks nothing, so the expectation has a code but
    // no row and no list name. The texts look the code up like any other.
    scene.recipe.given = kNoSpecies;
    scene.recipe.dialog = 1;
    scene.given = species(scene.recipe.release, kNoSpecies, std::nullopt, std::nullopt);
    const facts::GameImage& image = built(scene.recipe.release);
    for (std::uint8_t set = 0; set < 3; ++set) scene.options[set].name = builderSentence(image, set, kNoSpecies, kMew);
    scene.current = 1;
    showSet(scene, 1, kNoSpecies, kMew);
    return scene;
}

SceneCase keptValue(std::optional<std::uint8_t> chosen)
{
    SceneCase scene = baseCase(chosen ? "stored dialog 7, set 1 chosen" : "stored dialog 7 kept, no words",
                               "fr red 1.0");
    scene.recipe.dialog = 7;
    scene.user.chosenSet = chosen;
    // A fourth option for the stored byte, marked as not writable. Its value is 7 but its index is
    // 3, the one place where the two differ.
    scene.options.push_back({7, "Stored value 7 (0x07), kept", false});
    if (chosen) {
        // Choosing a set brings back readable texts, yet the option for the stored 7 stays in the
        // list.
        scene.current = *chosen;
        showSet(scene, *chosen, kBulbasaur, kMew);
    } else {
        scene.current = 3;
        // Value 7 names no set, so none of the five kinds has a text to show.
        for (auto& text : scene.texts) text = unreadText(ReadProblem::NoSuchDialogSet);
    }
    return scene;
}

// Set 1's Asks: "Is a 1.5 kg" on the first line, the received species'
// name and " ok? No." on the second.
SceneCase sentenceWithDecimalPoint()
{
    SceneCase scene = baseCase("a first sentence holding a decimal point", "en yellow 1.0");
    const std::string& release = scene.recipe.release;
    const facts::GameDataFacts& data = facts::gameData(facts::find(release));
    // 0x4F breaks the line and 0x50 closes the letters, so that the 0x01 of ramName is read as a
    // command; the 0x00 after it opens letters again. The name is thus taken from the image's
    // memory address for the received species and not written into the script.
    const Bytes script = Bytes{0x00} + english("Is a 1") + Bytes{kDecimalPoint} + english("5 kg") + Bytes{0x4F, 0x50} +
                         ramName(data.getNameWram) + Bytes{0x00} + english(" ok? No.") + Bytes{0x57};
    const rom::Offset at = freePlace(release, script.size());
    const facts::GameImage& image = built(release);
    // Two writes: the script into the free place, then the address in set 1's first entry turned
    // to it. The builder's own text is left untouched, so the other entries still lead where they
    // did.
    scene.recipe.changes = {{at, script}, {textEntry(image, 1, 0), addressOf(at)}};
    scene.recipe.dialog = 1;
    scene.current = 1;
    showSet(scene, 1, kBulbasaur, kMew);
    // The name ends at the first sentence mark, the "?", and the line break becomes a blank. The
    // point in "1.5" has its own code, 0xF2, and must not end the sentence as the full stop 0xE8
    // would; " No." is left out.
    scene.options[1].name = "Is a 1.5 kg MEW ok?";
    ExpectedText& asks = scene.texts[0];
    asks.words = "Is a 1.5 kg\nMEW ok? No.";
    asks.boxes = 1;
    // Columns count from 1: "Is a 1.5 kg" puts "1" at 6, the point at 7, "5" at 8 and "g" at 11,
    // so 12 is empty. "MEW ok? No." is also eleven characters long and ends at 11.
    asks.cells = {tile(0, 2, 1, english("I")[0]), tile(0, 2, 6, english("1")[0]), tile(0, 2, 7, kDecimalPoint),
                  tile(0, 2, 8, english("5")[0]), tile(0, 2, 11, english("g")[0]), nothing(0, 2, 12),
                  tile(0, 4, 1, english("M")[0]), tile(0, 4, 11, english(".")[0]), nothing(0, 4, 12),
                  nothing(0, 1, 7)};
    return scene;
}

// Set 0's Asks: "ガカ。" then "が" and the given species' name: the voiced
// kana drawn as their plain kana with ゛ in the row above.
SceneCase voicedKana()
{
    SceneCase scene = baseCase("voiced kana with their marks above", "jp blue 1.0");
    const std::string& release = scene.recipe.release;
    const facts::GameDataFacts& data = facts::gameData(facts::find(release));
    // ガ stands next to a plain カ so that both share one tile and differ by the mark alone. The
    // given species' name follows が on the second line.
    const Bytes script = Bytes{0x00, kKanaGa, kKanaKa, kKanaFullStop, 0x4F, kHiraganaGa, 0x50} +
                         ramName(data.giveNameWram) + Bytes{0x00, 0x57};
    const rom::Offset at = freePlace(release, script.size());
    const facts::GameImage& image = built(release);
    scene.recipe.changes = {{at, script}, {textEntry(image, 0, 0), addressOf(at)}};
    // The trade's name in the same kana: ガカ, padded with terminators.
    const facts::ReleaseFacts& known = facts::find(release);
    // A record starts with three bytes, for given, offered and dialog, and the name takes the
    // rest. Filling all of it with 0x50 also removes what a longer stored name would leave behind.
    Bytes name(known.records.front().bytes.size() - 3, 0x50);
    name.at(0) = kKanaGa;
    name.at(1) = kKanaKa;
    scene.recipe.name = name;
    scene.received.nickname = "ガカ";
    // The sentence ends at 。, before the line break, so the second line does not reach the list.
    scene.options[0].name = "ガカ。";
    ExpectedText& asks = scene.texts[0];
    asks.words = "ガカ。\nが" + image.names.at(kBulbasaur);
    asks.boxes = 1;
    // The mark is expected above column 1 and nothing above column 2, although both cells hold the
    // カ tile. On the second line the mark sits in row 3, above が in row 4.
    asks.cells = {tile(0, 2, 1, kKanaKa),       tile(0, 1, 1, kDakuten), tile(0, 2, 2, kKanaKa),
                  nothing(0, 1, 2),             tile(0, 2, 3, kKanaFullStop), nothing(0, 2, 4),
                  tile(0, 4, 1, kHiraganaKa),   tile(0, 3, 1, kDakuten),
                  nameCell(image, 0, 4, 2, kBulbasaur), nothing(0, 3, 2)};
    return scene;
}

// Set 1's list of texts at an address outside the bank window; set 2's
// Asks a far text into a bank past the image's end.
SceneCase textsOutsideTheImage()
{
    SceneCase scene = baseCase("text addresses outside the image", "en red 1.0");
    const std::string& release = scene.recipe.release;
    const facts::GameImage& image = built(release);
    const rom::Offset table = image.layout.tradeTextPointers;
    const rom::Offset stub = textAt(image, 2, 0); // text_far: 0x17, address, bank, end
    // The size divided by the bank size is the number of banks, already one past the last valid
    // number; 0x10 more lies clearly beyond. An image of 0x100000 bytes gives 64 + 16 = 80. The
    // sum has to fit in the one bank byte.
    const std::uint8_t pastTheEnd = static_cast<std::uint8_t>(image.bytes.size() / kBank + 0x10);
    // The first write replaces set 1's entry in the table with 0x2000, below the window at 0x4000.
    // The second changes the bank byte alone, which follows the command byte and the two address
    // bytes of the stub.
    scene.recipe.changes = {{table + 2, {0x00, 0x20}}, {stub + 3, {pastTheEnd}}};
    scene.recipe.dialog = 2;
    scene.current = 2;
    showSet(scene, 2, kBulbasaur, kMew);
    const std::string outside(rom::problemText(ReadProblem::OutsideImage));
    scene.options[1].name = "Set 1: " + outside;
    scene.options[2].name = std::string(rom::kUnshownStandIn);
    // Just the first kind is replaced: the stub of set 2's other texts is unchanged, and they keep
    // the words from showSet.
    ExpectedText& asks = scene.texts[0];
    asks.words = std::string(rom::kUnshownStandIn) + "\n(" + outside + ")";
    asks.boxes = 1;
    asks.cells = {{0, 2, 1, Shows::StandIn, kUnshownCode}, nothing(0, 2, 2), nothing(0, 4, 1)};
    return scene;
}

// A release whose font the facts do not place: the words, and no boxes.
SceneCase noFont()
{
    SceneCase scene = baseCase("no font: the words without their boxes", "it red 1.0");
    for (auto& text : scene.texts) {
        // Boxes and cells are cleared together, while the words stay, as reading a text does not
        // need the font.
        text.boxes = 0;
        text.cells.clear();
        text.placeholder = rom::placeholderText(rom::kNoFontText, ReadProblem::TableNotFound);
    }
    return scene;
}

// The lists' name of a species whose constant is one plain word:
// "GRAVELER", "Graveler".
std::string listName(const std::string& constant)
{
    std::string name = constant;
    // Starts at 1 to keep the first capital. The shift is right for A to Z alone, so a constant
    // with an underscore or a digit must not be passed here.
    for (std::size_t i = 1; i < name.size(); ++i) name[i] = static_cast<char>(name[i] - 'A' + 'a');
    return name;
}

// The trade at location row 0 offering the species `offered` (a constant
// of species.tsv) for a Bulbasaur, its texts naming it; the player receives
// it as it is, unless the case says otherwise.
SceneCase offering(std::string name, const std::string& release, const std::string& offered)
{
    SceneCase scene = baseCase(std::move(name), release);
    const std::uint8_t code = facts::speciesCode(offered);
    scene.recipe.offered = code;
    scene.offered = species(release, code, facts::dexNumber(offered), listName(offered));
    const facts::GameImage& image = built(release);
    // The offered species appears in the options as well as in the texts, so both are made again
    // for the new code.
    for (std::uint8_t set = 0; set < 3; ++set) scene.options[set].name = builderSentence(image, set, kBulbasaur, code);
    showSet(scene, 0, kBulbasaur, code);
    // A release whose trade evolution is unknown has no received species, and must keep its
    // problem text.
    if (scene.received.species) scene.received.species = scene.offered;
    return scene;
}

// The player receives `into` at once: the game evolves the offered species.
void evolvesInto(SceneCase& scene, const std::string& into)
{
    const std::uint8_t code = facts::speciesCode(into);
    scene.received.species = species(scene.recipe.release, code, facts::dexNumber(into), listName(into));
    scene.received.evolves = true;
    // Uses the name as the image has it, so the species must be set before this line. The nickname
    // is left alone; a case where it changes sets it itself.
    scene.received.text = "evolves into " + scene.received.species->gameName + " at once";
}

SceneCase nicknamedAsItsSpecies()
{
    SceneCase scene = offering("a GRAVELER named GRAVELER is a GOLEM named GOLEM", "en red 1.0", "GRAVELER");
    const facts::ReleaseFacts& known = facts::find(scene.recipe.release);
    Bytes name(known.records.front().bytes.size() - 3, 0x50);
    const Bytes graveler = english("GRAVELER");
    // The copy is unchecked: the name field must hold at least the eight letters of GRAVELER. What
    // is left after them stays 0x50.
    std::copy(graveler.begin(), graveler.end(), name.begin());
    scene.recipe.name = name;
    evolvesInto(scene, "GOLEM");
    // The stored nickname equals the species' name, so it changes along with the species instead
    // of staying GRAVELER.
    scene.received.nickname = "GOLEM";
    return scene;
}

// The offered species' evolution entries at an address past the bank
// window: the game's check passes, and the entries cannot be read.
SceneCase evolutionsOutsideTheBank()
{
    SceneCase scene = offering("a GRAVELER whose evolution entries lie outside their bank", "en blue 1.0", "GRAVELER");
    const facts::GameImage& image = built(scene.recipe.release);
    // Two bytes per species, counted from code 1: code 3 has its entry 4 bytes into the table.
    const rom::Offset pointer = image.layout.evolutionPointers + 2 * (facts::speciesCode("GRAVELER") - 1);
    // Low byte first, this is 0x9000, above the last address of the bank window, 0x7FFF.
    scene.recipe.changes = {{pointer, {0x00, 0x90}}};
    scene.received = {std::nullopt, "", false, std::string(rom::problemText(ReadProblem::OutsideImage))};
    return scene;
}

std::vector<SceneCase> makeCases()
{
    SceneCase englishGraveler = offering("English GRAVELER evolves into GOLEM", "en red 1.0", "GRAVELER");
    evolvesInto(englishGraveler, "GOLEM");
    SceneCase yellowKadabra = offering("Yellow KADABRA evolves into ALAKAZAM", "en yellow 1.0", "KADABRA");
    evolvesInto(yellowKadabra, "ALAKAZAM");
    // The order gives each case its index, and with it the name of its image file; a case put in
    // the middle renumbers those after it.
    return {setChosenOverStored(),
            rowsPickedAndSetChosen(),
            codeWithoutRow(),
            keptValue(std::nullopt),
            keptValue(1),
            sentenceWithDecimalPoint(),
            voicedKana(),
            textsOutsideTheImage(),
            noFont(),
            englishGraveler,
            offering("English KADABRA stays a KADABRA", "en blue 1.0", "KADABRA"),
            yellowKadabra,
            offering("French GRAVELER stays a GRAVELER", "fr red 1.0", "GRAVELER"),
            nicknamedAsItsSpecies(),
            evolutionsOutsideTheBank()};
}

// ---- JSON, written by hand: the support library builds for the browser too.

std::string jsonString(std::string_view text)
{
    std::string json = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (c == '\n') {
            // A text's line break is the common control character here, so it gets the short
            // escape; other control characters take the general form.
            json += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

// `show` must take exactly a const T&, which is why number has a reference to int. The chosen set
// is a byte and not an int, so caseJson writes it without this helper.
template <class T>
std::string orNull(const std::optional<T>& value, std::string (*show)(const T&))
{
    return value ? show(*value) : "null";
}

std::string number(const int& value) { return std::to_string(value); }
std::string text(const std::string& value) { return jsonString(value); }

std::string shadesText(const std::vector<std::uint8_t>& shades)
{
    std::string digits;
    // One digit per pixel, row by row; a boxed picture becomes a string of 56 × 56 = 3136 digits.
    for (const std::uint8_t shade : shades) digits += static_cast<char>('0' + shade);
    return jsonString(digits);
}

std::string speciesJson(const ExpectedSpecies& species)
{
    return "{\"code\": " + std::to_string(species.code) + ", \"row\": " + orNull(species.row, number) +
           ", \"list_name\": " + orNull(species.listName, text) + ", \"game_name\": " + jsonString(species.gameName) +
           ", \"picture\": " + (species.picture ? shadesText(species.boxed()) : "null") +
           ", \"picture_placeholder\": " + jsonString(species.picturePlaceholder) + "}";
}

std::string cellJson(const ExpectedCell& cell)
{
    std::string shows = cell.shows == Shows::Tile ? "tile" : cell.shows == Shows::StandIn ? "stand-in" : "nothing";
    std::string json = "{\"box\": " + std::to_string(cell.box) + ", \"row\": " + std::to_string(cell.row) +
                       ", \"column\": " + std::to_string(cell.column) + ", \"shows\": \"" + shows + "\"";
    // A tile is described by its eight font bytes as well as its code, so a reader of the JSON can
    // compare the drawn pixels without a font of its own.
    if (cell.shows == Shows::Tile) {
        json += ", \"code\": " + std::to_string(cell.code) + ", \"tile\": [";
        for (int row = 0; row < 8; ++row) json += (row ? ", " : "") + std::to_string(facts::fontByte(cell.code, row));
        json += "]";
    }
    return json + "}";
}

std::string textJson(const ExpectedText& expected, std::string_view caption)
{
    std::string json = "{\"caption\": " + jsonString(caption) + ", \"words\": " + orNull(expected.words, text) +
                       ", \"boxes\": " + std::to_string(expected.boxes) +
                       ", \"placeholder\": " + jsonString(expected.placeholder) + ", \"cells\": [";
    for (std::size_t at = 0; at < expected.cells.size(); ++at) json += (at ? ", " : "") + cellJson(expected.cells[at]);
    return json + "]}";
}

std::string receivedJson(const ExpectedReceived& received)
{
    std::string species = received.species ? speciesJson(*received.species) : "null";
    return "{\"species\": " + species + ", \"nickname\": " + jsonString(received.nickname) +
           ", \"evolves\": " + (received.evolves ? "true" : "false") + ", \"text\": " + jsonString(received.text) + "}";
}

std::string caseJson(const SceneCase& scene, std::size_t index)
{
    const Recipe& recipe = scene.recipe;
    // The file name is built from the index in the same form as in writeSceneCases; the two must
    // be changed together.
    std::string json = "{\"name\": " + jsonString(scene.name) + ", \"file\": \"case-" + std::to_string(index) + ".gb\"" +
                       ", \"release\": " + jsonString(recipe.release) + ", \"location\": " +
                       std::to_string(recipe.location) + ", \"slot\": " + std::to_string(recipe.slot) +
                       ", \"offset\": " + std::to_string(recipe.record) + ",\n  \"user\": {\"given_row\": " +
                       orNull(scene.user.givenRow, number) + ", \"offered_row\": " +
                       orNull(scene.user.offeredRow, number) + ", \"chosen_set\": " +
                       (scene.user.chosenSet ? std::to_string(*scene.user.chosenSet) : "null") + "},\n  \"given\": " +
                       speciesJson(scene.given) + ",\n  \"offered\": " + speciesJson(scene.offered) +
                       ",\n  \"dialog\": {\"current\": " + std::to_string(scene.current) + ", \"options\": [";
    for (std::size_t at = 0; at < scene.options.size(); ++at) {
        const ExpectedOption& option = scene.options[at];
        json += std::string(at ? ", " : "") + "{\"value\": " + std::to_string(option.value) +
                ", \"name\": " + jsonString(option.name) + ", \"writable\": " + (option.writable ? "true" : "false") + "}";
    }
    json += "]},\n  \"received\": " + receivedJson(scene.received) + ",\n  \"texts\": [";
    for (std::size_t kind = 0; kind < scene.texts.size(); ++kind) {
        // Captions are matched to texts by position, so the kinds here and the core's captions
        // must keep the same order.
        json += std::string(kind ? ",\n    " : "\n    ") + textJson(scene.texts[kind], rom::kTradeTextCaptions[kind]);
    }
    return json + "]}";
}

} // namespace

std::vector<std::uint8_t> ExpectedSpecies::boxed() const
{
    if (!picture) return {};
    // pictures.md: 7 - h blank tile rows above, (8 - w) / 2 blank columns left.
    std::vector<std::uint8_t> box(kBoxPixels * kBoxPixels, 0);
    // A picture of 5 × 5 tiles starts (7 - 5) * 8 = 16 pixels down and (8 - 5) / 2 * 8 = 8 pixels
    // in; the division drops the half before the step to pixels. Neither side may exceed 7 tiles,
    // or the writes leave the box.
    const int top = (7 - picture->heightTiles) * 8;
    const int left = (8 - picture->widthTiles) / 2 * 8;
    for (int y = 0; y < picture->height(); ++y) {
        for (int x = 0; x < picture->width(); ++x) {
            box[static_cast<std::size_t>((top + y) * kBoxPixels + left + x)] =
                picture->shades[static_cast<std::size_t>(y * picture->width() + x)];
        }
    }
    return box;
}

const std::vector<SceneCase>& sceneCases()
{
    static const std::vector<SceneCase> cases = makeCases();
    return cases;
}

std::vector<std::uint8_t> caseImage(const SceneCase& scene)
{
    const Recipe& recipe = scene.recipe;
    // A copy, since the cached image is shared by the other cases of the release.
    std::vector<std::uint8_t> bytes = built(recipe.release).bytes;
    const auto put = [&](rom::Offset at, const Bytes& written) {
        std::copy(written.begin(), written.end(), bytes.begin() + at);
    };
    put(recipe.record, {recipe.given, recipe.offered, recipe.dialog});
    if (recipe.name) put(recipe.record + 3, *recipe.name);
    // The changes come after the record and the name, so they win where they touch the same bytes,
    // and among themselves the later one wins.
    for (const Write& change : recipe.changes) put(change.offset, change.bytes);
    return bytes;
}

void writeSceneCases(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    std::string json = "{\"cases\": [\n";
    const auto& cases = sceneCases();
    for (std::size_t index = 0; index < cases.size(); ++index) {
        testimages::writeFile(folder / ("case-" + std::to_string(index) + ".gb"), caseImage(cases[index]));
        json += std::string(index ? ",\n" : "") + caseJson(cases[index], index);
    }
    json += "\n]}\n";
    // Binary mode keeps line ends as written on each platform.
    std::ofstream out(folder / "cases.json", std::ios::binary | std::ios::trunc);
    out << json;
    // Flushing before the test brings out errors of buffered output; a file that could not be
    // opened fails here as well.
    if (!out.flush()) throw std::runtime_error("cannot write " + (folder / "cases.json").string());
}

} // namespace scenecases
