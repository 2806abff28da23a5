#pragma once

#include "core/FrontPicture.h"
#include "core/GameRead.h"
#include "core/OpenedGame.h"
#include "core/RomImage.h"
#include "core/TextBox.h"
#include "core/TradeEdit.h"
#include "core/TradeTexts.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rom {

// The game's view of one trade, composed once by the core and drawn as it
// stands by every face: the two species, the Dialog list and the trader's
// five texts, for the trade as the user now has it, saved or not.

// One species of the trade as the game shows it.
struct SceneSpecies {
    // The code shown: the row's the user has, else the stored one (a code
    // no row has too); none only where the record lies outside the image.
    std::optional<std::uint8_t> code;
    std::optional<int> row;                   // its row in the species lists
    std::optional<std::string_view> listName; // the lists' name of that row
    GameRead<std::string> gameName = ReadProblem::OutsideImage;
    // Its front picture in the game's box: kPictureBoxTiles tiles each way,
    // the picture where the game places it (placeInBox), white around.
    GameRead<Picture> picture = ReadProblem::OutsideImage;
};

// What the player receives, as the game hands it over after the trade.
struct Received {
    SceneSpecies species; // after the trade: evolved where the game evolves it
    std::string nickname; // the received Pokémon's name after the trade
    bool evolved = false;
};

// One choice of the Dialog list.
struct DialogOption {
    std::uint8_t value;
    // On one line: the first sentence of the set's Asks text (firstSentence)
    // for this trade's species; the set's label where there is none or the
    // text cannot be read; a stored value that names no set, kept.
    std::string name;
    bool writable; // isWritableDialog
};

struct SceneDialog {
    // The three sets, then the stored value where it names none.
    std::vector<DialogOption> options;
    // The set chosen since the trade was shown, else the stored byte; none
    // where the record lies outside the image and no set is chosen.
    std::optional<std::size_t> current;
};

// One of the trader's five texts, of the current option's set.
struct SceneText {
    TradeTextKind kind = TradeTextKind::Asks;
    std::string_view caption; // kTradeTextCaptions
    // The words (textOf); a text cut short ends "\n(" and its problem ")".
    GameRead<std::string> words = ReadProblem::NoSuchDialogSet;
    // The boxes as the game draws them (layOutText), or why not: the text's
    // problem, or TableNotFound where the image's font is not known.
    GameRead<LaidOutText> boxes = ReadProblem::NoSuchDialogSet;
};

struct TradeScene {
    SceneSpecies given;   // "Your Pokémon", the one the player gives
    SceneSpecies offered; // "Offered Pokémon", the trader's
    SceneDialog dialog;
    std::array<SceneText, kTradeTextKinds> texts;
    // What the player receives after the trade (receivedPokemon): the
    // offered species, evolved where the game evolves it, with its name; or
    // why that cannot be told, never a guess.
    GameRead<Received> received = ReadProblem::OutsideImage;
};

// The scene of the record at `record` of an opened game (not a refused
// one: std::logic_error), given the trade as shown (viewTrade: the stored
// dialog byte) and as the user now has it (the rows in the lists, the set
// chosen since, none while the stored byte stands; a value no save may
// write counts as none).
TradeScene composeTradeScene(const OpenedGame& game, Offset record, const TradeView& shown, const TradeView& now);

// A picture in the game's 7 × 7-tile box, where the game places it.
Picture pictureInBox(const Picture& picture);

// What a face shows where the scene has no value: the species' game name
// or the problem's sentence; "" where there is a picture, or "No picture"
// and why; "" where there are boxes, or what stands in for them ("No font"
// and why where only the font is missing, otherwise the text's problem).
std::string gameNameText(const SceneSpecies& species);
std::string picturePlaceholder(const SceneSpecies& species);
std::string boxesPlaceholder(const SceneText& text);

// What a face says of the received Pokémon beside the offered one: "evolves
// into GOLEM at once" where the game evolves it, nothing where it does not,
// or why it cannot be told.
std::string receivedText(const TradeScene& scene);

} // namespace rom
