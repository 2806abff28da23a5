// Drives the ROM core as the window does, over an image and the user's
// actions described by the input (FuzzInput.h): name the release, show every
// location, save it without edits, then save the user's edit at every
// location; and identify an official release's image modified as the input
// says (ModifiedRelease.h). It checks properties the core must keep, never a
// second copy of its rules; what a release is, which species a code is and
// what a stored name shows come from the facts (tests/data).
#include "core/CharacterSets.h"
#include "core/FrontPicture.h"
#include "core/NicknameCodec.h"
#include "core/OpenDecision.h"
#include "core/OpenedGame.h"
#include "core/Release.h"
#include "core/RomImage.h"
#include "core/SpeciesTable.h"
#include "core/TradeEdit.h"
#include "core/TradeEvolution.h"
#include "core/TradeRecords.h"
#include "core/TradeScene.h"
#include "files/FileError.h"
#include "fuzz/Check.h"
#include "fuzz/FuzzImages.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ModifiedRelease.h"
#include "tests/support/EvolutionFacts.h"
#include "tests/support/ReleaseFacts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzzcheck::check;
using fuzzimages::ExpectedImage;

// ---- What the facts say, read once.

// The species row of every code by the facts (the National Pokédex
// number), -1 for a code of none.
const std::array<int, 256>& rowOfCode()
{
    static const std::array<int, 256> rows = [] {
        std::array<int, 256> byCode;
        byCode.fill(-1);
        for (const auto& [dex, code] : facts::speciesCodes()) byCode[code] = dex;
        return byCode;
    }();
    return rows;
}

int rowOf(std::optional<std::uint8_t> code) { return code ? rowOfCode()[*code] : -1; }

// The release whose every header field the facts give the image holds
// (a checksum the facts do not know matches any).
const rom::Release* releaseOfFactsHeader(const ExpectedImage& raw)
{
    if (!raw.holds(rom::kTitleByte, fuzzinput::kHeaderEnd - rom::kTitleByte)) return nullptr;
    for (const facts::ReleaseFacts& release : facts::releases()) {
        bool same = raw.at(rom::kDestinationByte) == release.destination && raw.at(rom::kVersionByte) == release.version;
        for (std::size_t i = 0; same && i < release.title.size(); ++i) {
            same = raw.at(rom::kTitleByte + rom::Offset(i)) == release.title[i];
        }
        if (same && release.globalChecksum >= 0) {
            same = raw.at(rom::kGlobalChecksumByte) == (release.globalChecksum >> 8) &&
                   raw.at(rom::kGlobalChecksumByte + 1) == (release.globalChecksum & 0xFF);
        }
        if (same) return &facts::release(release);
    }
    return nullptr;
}

// The facts' record of `release` at `offset`, when the image holds its bytes
// exactly as the facts give them.
const facts::Record* unchangedRecord(const ExpectedImage& raw, const rom::Release& release, rom::Offset offset)
{
    static const std::map<std::pair<const rom::Release*, rom::Offset>, const facts::Record*> records = [] {
        std::map<std::pair<const rom::Release*, rom::Offset>, const facts::Record*> byPlace;
        for (const facts::ReleaseFacts& known : facts::releases()) {
            for (const facts::Record& record : known.records) byPlace[{&facts::release(known), record.offset}] = &record;
        }
        return byPlace;
    }();
    const auto found = records.find({&release, offset});
    if (found == records.end()) return nullptr;
    const std::vector<std::uint8_t>& bytes = found->second->bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (raw.at(offset + rom::Offset(i)) != bytes[i]) return nullptr;
    }
    return found->second;
}

std::size_t characterCount(std::string_view utf8)
{
    return std::size_t(std::count_if(utf8.begin(), utf8.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

// ---- Identifying.

void checkIdentification(const ExpectedImage& raw, const rom::Release* release)
{
    if (const rom::Release* byHeader = releaseOfFactsHeader(raw)) {
        check(release == byHeader, "an image with a release's header is that release");
    }
}

// ---- Showing a location, as the window does.

rom::TradeView showTrade(const rom::RomImage& image, const ExpectedImage& raw, const rom::Release& release,
                         rom::Offset record)
{
    const rom::TradeSpecies species = rom::readTradeSpecies(image, record);
    check(species.given == raw.at(record + rom::kGivenSpeciesByte), "+0 reads the stored byte");
    check(species.offered == raw.at(record + rom::kOfferedSpeciesByte), "+1 reads the stored byte");
    const rom::TradeView shown = rom::viewTrade(image, release, record);
    // Row 0, "Missingno.", is the lists' own row, for a code no species of
    // the facts has.
    const auto rowAgrees = [](std::optional<int> row, std::optional<std::uint8_t> code) {
        return rowOf(code) >= 0 ? row == rowOf(code) : row.value_or(0) == 0;
    };
    check(rowAgrees(shown.givenRow, species.given) && rowAgrees(shown.offeredRow, species.offered),
          "a code selects the row of its species by the facts");
    check(characterCount(shown.name) <= release.layout.nameChars, "the box shows no more than the game does");
    if (const facts::Record* known = unchangedRecord(raw, release, record)) {
        check(shown.name == known->name, "a stored name shows as the game shows it");
    }
    return shown;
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

// An edit at a record that does not fit, as no window makes: refused
// before it could write.
void checkRefusedEdit(const rom::RomImage& image, const rom::Release& release, rom::Offset record)
{
    bool refused = false;
    try {
        rom::TradeEdit(release, image, record, {}, {1, 2, {}});
    } catch (const rom::OutsideImageError&) {
        refused = true;
    }
    check(refused, "an edit of a record that does not fit is refused");
}

// The window opens only a release that holds every record; any other table
// is read here where it runs past the image's end, where a read could too.
void readEveryTable(rom::RomImage& image, const ExpectedImage& raw)
{
    for (const rom::Release* release : distinctTables()) {
        bool holdsEvery = true;
        bool refusedOne = false;
        for (const rom::TradeLocation& location : rom::tradeLocations(release->game)) {
            const rom::Offset record = rom::recordOffset(*release, location);
            if (raw.holds(record, release->layout.recordSize)) continue;
            holdsEvery = false;
            showTrade(image, raw, *release, record);
            // One refusal per table: an exception costs more than the reads.
            if (refusedOne || raw.holds(record, rom::kNicknameByte + release->layout.nameWritten)) continue;
            checkRefusedEdit(image, *release, record);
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
        const rom::TradeView shown = showTrade(image, raw, release, record);
        const rom::TradeEdit edit(release, image, record, shown, shown);
        check(edit.writes().empty() && !edit.boxText() && !edit.refusal(), "a trade as shown writes nothing");
        edit.apply(image);
    });
    check(raw.matches(image.bytes()), "a save without edits leaves every byte as it was");
}

// Trimming drops only a leading part that is all blank, and leaves nothing
// more to drop.
void checkTrimmed(std::string_view typed, const std::string& trimmed)
{
    check(typed.ends_with(trimmed), "trimming only drops leading bytes");
    check(rom::trimNickname(typed.substr(0, typed.size() - trimmed.size())).empty() &&
              rom::trimNickname(trimmed) == trimmed,
          "trimming drops the whole blank start, and only that");
}

// The name bytes an edit writes, from +3 on.
std::vector<std::uint8_t> nameWritten(const rom::TradeEdit& edit, rom::Offset record)
{
    std::vector<std::uint8_t> codes;
    for (const rom::ByteWrite& write : edit.writes()) {
        if (write.offset - record >= rom::kNicknameByte) codes.push_back(write.value);
    }
    return codes;
}

// The user's edit at one location, as the window makes it: the trade as
// shown, then the rows picked and the text typed.
void saveEdits(rom::RomImage& image, ExpectedImage& raw, const rom::Release& release, rom::Offset record,
               const fuzzinput::UserActions& user)
{
    const rom::TradeView shown = showTrade(image, raw, release, record);
    const rom::TradeView now{user.givenRow ? user.givenRow : shown.givenRow,
                             user.offeredRow ? user.offeredRow : shown.offeredRow, user.typed};
    const rom::TradeEdit edit(release, image, record, shown, now);
    check(edit.boxText().has_value() == (user.typed != shown.name), "the box is trimmed exactly when edited");
    if (edit.boxText()) checkTrimmed(user.typed, *edit.boxText());
    if (edit.refusal()) {
        check(edit.writes().empty(), "a refused name writes nothing");
        return;
    }

    const auto sizeBefore = image.size();
    edit.apply(image);
    for (const rom::ByteWrite& write : edit.writes()) {
        const rom::Offset at = write.offset - record;
        check(at == rom::kGivenSpeciesByte || at == rom::kOfferedSpeciesByte ||
                  (at >= rom::kNicknameByte && at < rom::kNicknameByte + release.layout.nameWritten),
              "an edit that leaves the dialog set untouched writes only the species and name bytes");
        raw.write(write.offset, write.value);
    }
    check(image.size() == sizeBefore, "a save never changes the image's size");
    check(raw.matches(image.bytes()), "a save changes only the bytes its edit names");

    const rom::TradeView saved = showTrade(image, raw, release, record);
    check(saved.givenRow == now.givenRow && saved.offeredRow == now.offeredRow, "the species picked shows after the save");
    if (!edit.boxText()) return;
    // What the box shows after the save is what was typed, trimmed: written
    // again it gives the same codes up to where the name ends (a half-width
    // digit shows full-width, a shared kana in its neighbours' script, "#"
    // as ♀), and it holds as many characters as the game shows of it.
    std::vector<std::uint8_t> typed = nameWritten(edit, record);
    std::fill(std::find(typed.begin(), typed.end(), rom::kTerminator), typed.end(), rom::kTerminator);
    check(rom::encodeNickname(release, saved.name) == typed, "a typed name reads back as typed");
    const auto shownCodes = std::count_if(typed.begin(), typed.end(), [](auto c) { return c != rom::kTerminator; });
    check(characterCount(saved.name) == std::size_t(shownCodes), "a typed name shows every character written");
}

// decode(encode(x)) == x for every character of every set.
void checkEveryCharacterReadsBack()
{
    for (const rom::Release& release : rom::knownReleases()) {
        for (unsigned code = 0; code < 256; ++code) {
            const std::string_view shown = rom::decodeTable(release.characterSet)[code];
            if (characterCount(shown) != 1) continue;
            const auto written = rom::encodeNickname(release, shown);
            if (!written) continue;
            check(rom::decodeEntry(release.characterSet, written->front()) == shown,
                  "a character the game writes reads back as itself");
        }
    }
}

} // namespace

// The game's view of the image, composed whatever it holds, as every face
// shows it: at every location the scene of the trade (core/TradeScene.h)
// as stored, and at the first one with each other dialog set chosen, so
// that every set's words are read, naming the two species the record names
// (bytes the input chose), and the Pokémon the player receives. Each read
// stays inside the image (the sanitizers watch) and ends within its own
// bound of work; a picture is exactly its box, the text
// boxes a whole number of boxes, in four shades. Only the species the
// records name are decoded, so that an input costs a few pictures rather
// than all 256 codes.
void checkShades(const rom::Picture& picture, const char* what)
{
    check(picture.shades.size() == std::size_t(picture.width()) * std::size_t(picture.height()), what);
    check(std::ranges::all_of(picture.shades, [](std::uint8_t shade) { return shade <= 3; }),
          "a picture's pixels are one of four shades");
}

// The facts' check for a traded Pokémon, of the release.
const facts::TradeEvolutionFacts& tradeEvolutionFacts(const rom::Release& release)
{
    static const std::map<const rom::Release*, const facts::TradeEvolutionFacts*> byRelease = [] {
        std::map<const rom::Release*, const facts::TradeEvolutionFacts*> rules;
        for (const facts::ReleaseFacts& known : facts::releases()) {
            rules[&facts::release(known)] = &facts::evolution(known).tradeEvolution;
        }
        return rules;
    }();
    return *byRelease.at(&release);
}

// The codes of the record's name field, up to its terminator or its end.
std::vector<std::uint8_t> storedNickname(const rom::RomImage& image, const rom::Release& release, rom::Offset record)
{
    std::vector<std::uint8_t> codes;
    for (rom::Offset i = 0; i < release.layout.nameField; ++i) {
        const auto code = image.readByte(record + rom::kNicknameByte + i);
        if (!code || *code == rom::kTerminator) break;
        codes.push_back(*code);
    }
    return codes;
}

// The Pokémon received for the offered species: unknown exactly where the
// facts do not know the release's check; the species offered, nothing read,
// where its game has no check or the code is not one Yellow checks;
// otherwise the species offered, its nickname kept, or a species the
// release has.
void checkReceived(const rom::RomImage& image, const rom::GameTables& tables, const rom::Release& release,
                   rom::Offset record, std::uint8_t offered)
{
    using Kind = facts::TradeEvolutionFacts::Kind;
    const facts::TradeEvolutionFacts& rule = tradeEvolutionFacts(release);
    const auto received = rom::receivedPokemon(image, tables, offered, storedNickname(image, release, record));
    check((received.problem() == rom::ReadProblem::TradeEvolutionUnknown) == (rule.kind == Kind::Unknown),
          "what the player receives is unknown exactly where the facts do not know the release's check");
    const bool checked =
        rule.kind == Kind::Name || (rule.kind == Kind::Species && std::ranges::count(rule.speciesCodes, offered) > 0);
    if (!checked && rule.kind != Kind::Unknown) {
        check(received && !received->evolved && received->species == offered && !received->renamed,
              "a species the release's game does not check stays as it is, and nothing is read");
    }
    if (!received) return;
    if (received->evolved) {
        check(rowOf(received->species) >= 1 && received->fromLevel >= 1,
              "a traded Pokémon evolves only into a species the release has");
    } else {
        check(received->species == offered && !received->renamed && received->fromLevel == 0,
              "a traded Pokémon that does not evolve is the species offered, its nickname kept");
    }
}

void checkSpecies(const rom::SceneSpecies& species)
{
    if (!species.picture) return;
    check(species.picture->widthTiles == rom::kPictureBoxTiles && species.picture->heightTiles == rom::kPictureBoxTiles,
          "a front picture is shown in its 7 x 7-tile box");
    checkShades(*species.picture, "a picture in its box is exactly 56 by 56 pixels");
}

void checkScene(const rom::TradeScene& scene)
{
    checkSpecies(scene.given);
    checkSpecies(scene.offered);
    const auto& options = scene.dialog.options;
    check(options.size() == rom::kDialogSets || options.size() == rom::kDialogSets + 1,
          "the Dialog list holds the three sets and at most the stored value");
    check(!scene.dialog.current || *scene.dialog.current < options.size(), "the current option is one of the list");
    check(std::ranges::none_of(options, [](const rom::DialogOption& option) {
              return option.name.empty() || option.name.find('\n') != std::string::npos;
          }),
          "every option is named on one line");
    for (const rom::SceneText& text : scene.texts) {
        if (!text.boxes) continue;
        const rom::LaidOutText& laid = *text.boxes;
        check(!laid.boxes.empty() && laid.boxes.size() <= std::size_t(rom::kMostTextBoxes),
              "a text is laid out in one box or more, and no more than the most");
        check(laid.picture.widthTiles == rom::kTextBoxColumns &&
                  laid.picture.heightTiles == rom::kTextBoxRows * int(laid.boxes.size()),
              "the text boxes' picture is a whole number of boxes");
        checkShades(laid.picture, "the text boxes' picture is exactly its boxes' size");
    }
}

void composeTheGameView(const rom::RomImage& image)
{
    const rom::OpenedGame game(image);
    bool first = true;
    visitEveryLocation(*game.release(), [&](rom::Offset record) {
        const rom::TradeView shown = rom::viewTrade(image, *game.release(), record);
        checkScene(rom::composeTradeScene(game, record, shown, shown));
        // Every set's words at the first location; a scene costs two
        // pictures and five text boxes, too many to compose every set's
        // at every location.
        for (std::uint8_t set = 0; first && set < rom::kDialogSets; ++set) {
            if (shown.dialog == set) continue;
            rom::TradeView now = shown;
            now.dialog = set;
            checkScene(rom::composeTradeScene(game, record, shown, now));
        }
        const rom::TradeSpecies species = rom::readTradeSpecies(image, record);
        if (species.offered) checkReceived(image, game.tables(), *game.release(), record, *species.offered);
        first = false;
    });
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool charactersChecked = (checkEveryCharacterReadsBack(), true);
    (void)charactersChecked;
    static fuzzimages::ImageCache cache;
    const fuzzinput::Description input({data, size});
    rom::RomImage& image = cache.imageFor(input);
    try {
        fuzzmodified::checkModifiedReleaseIsItself(input.modification());
        ExpectedImage raw(input);
        const rom::Release* release = rom::identifyRelease(image);
        checkIdentification(raw, release);
        readEveryTable(image, raw);

        // Every face opens only a release that holds every record.
        const rom::OpenDecision opened = rom::decideOpen(image);
        check(opened.release == (release && rom::holdsEveryTradeRecord(image, *release) ? release : nullptr) &&
                  opened.refusal.has_value() == !opened.release,
              "an image is edited as its release exactly when it holds every record, and refused otherwise");
        if (opened.release) {
            composeTheGameView(image);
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
