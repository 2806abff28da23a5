/*
 * Builds everything a face needs to draw one trade from the opened game, the record's stored bytes
 * and the user's edits. The two species are settled first because the trader's texts name them;
 * the Asks texts then name the dialog options, the current option selects which set's texts are
 * laid out, and the received Pokémon is worked out last from the offered species and the nickname.
 * A part that cannot be read carries its problem in place of a value, so the rest of the scene
 * still stands. The closing functions turn those values and problems into words.
 */
#include "core/TradeScene.h"

#include "core/Shades.h"
#include "core/SpeciesTable.h"
#include "core/NicknameCodec.h"
#include "core/Texts.h"
#include "core/TradeEvolution.h"
#include "core/TradeRecords.h"

#include <algorithm>

namespace rom {

namespace {

constexpr int kBoxPixels = kPictureBoxTiles * kTilePixels;

// A row the user has wins over the stored byte. Without one, the row is looked up from the stored
// code, and a code that has no row still gets its game name and picture, just no list name.
SceneSpecies speciesOf(const OpenedGame& game, std::optional<int> row, std::optional<std::uint8_t> stored)
{
    SceneSpecies species;
    species.code = row ? std::optional(speciesIndexToCode(*row)) : stored;
    species.row = row ? row : speciesRowOf(stored);
    if (species.row) species.listName = speciesTable()[static_cast<std::size_t>(*species.row)].name;
    // With no code there is nothing to look up, so the game name and picture keep their
    // OutsideImage defaults.
    if (!species.code) return species;
    species.gameName = game.gameName(*species.code);
    const auto picture = frontPicture(game.image(), game.tables(), *species.code);
    species.picture = picture ? GameRead<Picture>(pictureInBox(*picture)) : GameRead<Picture>(*picture.problem());
    return species;
}

// The words of a text as every face shows them.
std::string wordsOf(const Release& release, const TradeText& text)
{
    std::string words = textOf(release, text);
    if (text.cutShort) words += "\n(" + std::string(problemText(*text.cutShort)) + ")";
    return words;
}

std::string optionName(const Release& release, std::uint8_t set, const GameRead<TradeText>& asks)
{
    // Uses textOf rather than wordsOf, so the note on a text cut short stays out of the list's
    // one-line names.
    if (!asks) return unreadDialogSetName(set, *asks.problem());
    std::string sentence = firstSentence(textOf(release, *asks));
    if (sentence.empty()) return dialogSetLabel(set);
    return sentence;
}

SceneDialog dialogOf(const Release& release, const std::array<GameRead<TradeText>, kDialogSets>& asks,
                     const TradeView& shown, const TradeView& now)
{
    SceneDialog dialog;
    // The sets go in first and in order, so set n is option n and a kept value can only be option
    // 3.
    for (std::uint8_t set = 0; set < kDialogSets; ++set) {
        dialog.options.push_back({set, optionName(release, set, asks[set]), isWritableDialog(set)});
    }
    // Taken from the trade as shown, not as edited, so the stored value stays on offer after the
    // user picks a set.
    if (shown.dialog && !namesDialogSet(*shown.dialog)) {
        dialog.options.push_back({*shown.dialog, keptDialogName(*shown.dialog), isWritableDialog(*shown.dialog)});
    }
    // With 1 stored and 2 chosen, 2 is current; with nothing chosen, or a value no save may write,
    // it is 1.
    const std::optional<std::uint8_t> chosen = now.dialog && isWritableDialog(*now.dialog) ? now.dialog : std::nullopt;
    const std::optional<std::uint8_t> current = chosen ? chosen : shown.dialog;
    if (current) {
        const auto option = std::find_if(dialog.options.begin(), dialog.options.end(),
                                         [&](const DialogOption& each) { return each.value == *current; });
        // The index is not checked against the list's end, so the current value must be among the
        // options. The stored one is there through the steps above; a chosen one is as long as
        // isWritableDialog accepts only values the list holds.
        dialog.current = static_cast<std::size_t>(option - dialog.options.begin());
    }
    return dialog;
}

// The codes the record's name field holds for the name the user has: the
// stored ones while the name is as shown, else the typed name's (none for
// one the release cannot write, which no species' name equals).
NicknameCodes nicknameCodes(const OpenedGame& game, Offset record, const TradeView& shown, const TradeView& now)
{
    NicknameCodes codes;
    // An untouched name is taken from the record's own bytes, so no trip through text and back can
    // alter the codes compared with the species' name.
    if (now.name == shown.name) {
        for (Offset i = 0; i < game.release()->layout.nameField; ++i) {
            const auto code = game.image().readByte(record + kNicknameByte + i);
            // The terminator is left out. A name that fills its field has none, and the loop then
            // ends with the field.
            if (!code || *code == kTerminator) break;
            codes.push_back(*code);
        }
        return codes;
    }
    // Any terminators among these codes do no harm: receivedPokemon compares only up to the first.
    const auto typed = encodeNickname(*game.release(), trimNickname(now.name));
    if (typed) codes = *typed;
    return codes;
}

GameRead<Received> receivedOf(const OpenedGame& game, Offset record, const SceneSpecies& offered,
                              const TradeView& shown, const TradeView& now)
{
    if (!offered.code) return ReadProblem::OutsideImage;
    const NicknameCodes nickname = nicknameCodes(game, record, shown, now);
    const auto pokemon = receivedPokemon(game.image(), game.tables(), *offered.code, nickname);
    if (!pokemon) return *pokemon.problem();
    Received received;
    // An evolved species is looked up afresh by its code, with no row; otherwise the offered one,
    // picture included, is copied.
    received.species = pokemon->evolved ? speciesOf(game, std::nullopt, pokemon->species) : offered;
    received.evolved = pokemon->evolved;
    // Needs the species set just above: receivedPokemon reports a rename only along with an
    // evolution, so this is the new species' name.
    received.nickname = pokemon->renamed ? gameNameText(received.species) : trimNickname(now.name);
    return received;
}

} // namespace

TradeScene composeTradeScene(const OpenedGame& game, Offset record, const TradeView& shown, const TradeView& now)
{
    const GameTables& tables = game.tables();
    const RomImage& image = game.image();
    const TradeSpecies stored = readTradeSpecies(image, record);
    TradeScene scene;
    scene.given = speciesOf(game, now.givenRow, stored.given);
    scene.offered = speciesOf(game, now.offeredRow, stored.offered);

    // The texts name the species the player gives and the one received.
    const auto readText = [&](std::uint8_t set, TradeTextKind kind) {
        return readTradeText(image, tables, set, kind, scene.given.code, scene.offered.code);
    };
    // All three are read whichever set is current, because each names an option in the list.
    // currentText reuses them instead of reading the current one again.
    std::array<GameRead<TradeText>, kDialogSets> asks{readText(0, TradeTextKind::Asks),
                                                     readText(1, TradeTextKind::Asks),
                                                     readText(2, TradeTextKind::Asks)};
    scene.dialog = dialogOf(tables.release, asks, shown, now);

    // The texts of the current option's set; a kept value names none.
    const auto currentText = [&](TradeTextKind kind) -> GameRead<TradeText> {
        if (!scene.dialog.current) return ReadProblem::OutsideImage;
        const std::uint8_t set = scene.dialog.options[*scene.dialog.current].value;
        // Must come before asks is indexed: a kept value would lie past the array's three entries.
        if (!namesDialogSet(set)) return ReadProblem::NoSuchDialogSet;
        return kind == TradeTextKind::Asks ? asks[set] : readText(set, kind);
    };
    for (int kind = 0; kind < kTradeTextKinds; ++kind) {
        SceneText& text = scene.texts[static_cast<std::size_t>(kind)];
        // The loop number serves as kind, caption index and place in the scene, so the captions
        // must follow the order of TradeTextKind.
        text.kind = static_cast<TradeTextKind>(kind);
        text.caption = kTradeTextCaptions[static_cast<std::size_t>(kind)];
        const GameRead<TradeText> read = currentText(text.kind);
        // An unread text puts its problem in both words and boxes. When only the boxes fail, the
        // words remain, and boxesPlaceholder tells the two cases apart by that.
        if (!read) {
            text.words = *read.problem();
            text.boxes = *read.problem();
            continue;
        }
        text.words = wordsOf(tables.release, *read);
        text.boxes = layOutText(image, tables, *read);
    }
    scene.received = receivedOf(game, record, scene.offered, shown, now);
    return scene;
}

Picture pictureInBox(const Picture& picture)
{
    // The box starts all white, so whatever the picture does not cover needs no further drawing.
    Picture box{kPictureBoxTiles, kPictureBoxTiles,
                std::vector<std::uint8_t>(static_cast<std::size_t>(kBoxPixels * kBoxPixels), kWhite)};
    const BoxPlacement place = placeInBox(picture.widthTiles, picture.heightTiles);
    const int left = place.columnsLeft * kTilePixels;
    const int top = place.rowsAbove * kTilePixels;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Pixels placed outside the box are dropped. Unchecked, column -1 of row 5 would land
            // on the last pixel of row 4, since the shades are one run of rows.
            if (left + x < 0 || left + x >= kBoxPixels || top + y < 0 || top + y >= kBoxPixels) continue;
            box.shades[static_cast<std::size_t>((top + y) * kBoxPixels + left + x)] = picture.shade(x, y);
        }
    }
    return box;
}

std::string gameNameText(const SceneSpecies& species)
{
    if (species.gameName) return *species.gameName;
    return std::string(problemText(*species.gameName.problem()));
}

std::string picturePlaceholder(const SceneSpecies& species)
{
    if (species.picture) return {};
    return placeholderText(kNoPictureText, *species.picture.problem());
}

std::string boxesPlaceholder(const SceneText& text)
{
    if (text.boxes) return {};
    // Words without boxes: the font is what is missing.
    if (text.words) return placeholderText(kNoFontText, *text.boxes.problem());
    return std::string(problemText(*text.boxes.problem()));
}

std::string receivedText(const TradeScene& scene)
{
    if (!scene.received) return std::string(problemText(*scene.received.problem()));
    // Empty means the game is known not to evolve it; when that cannot be told, the problem's text
    // was returned above.
    if (!scene.received->evolved) return {};
    return evolvesAtOnceText(gameNameText(scene.received->species));
}

} // namespace rom
