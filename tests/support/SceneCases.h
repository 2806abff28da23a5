#pragma once

#include "core/RomImage.h"
#include "tests/support/PicturePacker.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// One table of cases of the game's view of a trade (core/TradeScene.h), for
// every face: each case an image, the trade as the user has it, and what
// every face must show of it, taken from what the image builder wrote
// (facts::makeGameImage's names, pictures and texts, charsets.md's codes)
// and never from the core's readers. The C++ tests read the table here; the
// page's and the command line's tests read it as written by
// writeSceneCases (make_trade_rom --scene-cases DIR).
namespace scenecases {

// Bytes a case writes into its image.
struct Write {
    rom::Offset offset;
    std::vector<std::uint8_t> bytes;
};

// How a case's image is made: facts::makeGameImage of the release, its
// trade at row `location` of the location list (the facts' record at
// `record`) given these species, dialog byte and name bytes, then the
// further changes (texts of the case's own, hostile addresses).
struct Recipe {
    std::string release; // "en red 1.0"
    int location = 0;
    int slot = 0;
    rom::Offset record = 0;
    std::uint8_t given = 0;
    std::uint8_t offered = 0;
    std::uint8_t dialog = 0;
    std::optional<std::vector<std::uint8_t>> name; // the whole field; none: as the facts have it
    std::vector<Write> changes;
};

// The trade as the user has it: a row picked in each list (none: the row
// shown), the dialog set chosen since (none: the stored byte stands).
struct UserTrade {
    std::optional<int> givenRow;
    std::optional<int> offeredRow;
    std::optional<std::uint8_t> chosenSet;
};

struct ExpectedSpecies {
    std::uint8_t code = 0;
    std::optional<int> row;
    std::optional<std::string> listName;
    std::string gameName; // the game's name, or the sentence shown in its place
    // The picture the builder packed, none where a placeholder stands instead.
    std::optional<pictures::Pixels> picture;
    std::string picturePlaceholder;
    // The picture in the game's 7 × 7-tile box (pictures.md): 56 × 56
    // shades, row by row, white around; empty without a picture.
    std::vector<std::uint8_t> boxed() const;
};

struct ExpectedOption {
    std::uint8_t value;
    std::string name;
    bool writable;
};

// A cell of a text's boxes that tells whether they are laid out as the game
// draws them.
struct ExpectedCell {
    enum class Shows { Nothing, Tile, StandIn };
    int box = 0;
    int row = 0;
    int column = 0;
    Shows shows = Shows::Nothing;
    // The code whose font tile the cell draws (rows facts::fontByte), or the
    // code the font does not draw.
    std::uint8_t code = 0;
};

struct ExpectedText {
    std::optional<std::string> words; // none: the text cannot be read
    int boxes = 0;                    // 0: a placeholder stands instead
    std::string placeholder;
    std::vector<ExpectedCell> cells;
};

// What the player receives after the trade: the offered species, evolved
// where the release's game evolves it, and its name then; or, where that
// cannot be told, nothing but what a face says in its place.
struct ExpectedReceived {
    std::optional<ExpectedSpecies> species; // none: it cannot be told
    std::string nickname;
    bool evolves = false;
    // What a face says beside the offered Pokémon: "evolves into GOLEM at
    // once", nothing, or why it cannot be told.
    std::string text;
};

struct SceneCase {
    std::string name;
    Recipe recipe;
    UserTrade user;
    ExpectedSpecies given;
    ExpectedSpecies offered;
    std::vector<ExpectedOption> options;
    std::size_t current = 0;
    std::array<ExpectedText, 5> texts; // in TradeTextKind order
    ExpectedReceived received;
};

const std::vector<SceneCase>& sceneCases();

// The image of a case, made by its recipe.
std::vector<std::uint8_t> caseImage(const SceneCase& scene);

// Writes the table into `folder` (made if missing): case-N.gb, the image of
// the N-th case from 0, and cases.json, every case with its file name.
void writeSceneCases(const std::filesystem::path& folder);

} // namespace scenecases
