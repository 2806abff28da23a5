#pragma once

#include "core/FrontPicture.h"
#include "core/GameTables.h"
#include "core/RomImage.h"
#include "core/TradeRecords.h"
#include "core/TradeTexts.h"

#include <QImage>
#include <QWidget>

#include <QPixmap>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

class QComboBox;
class QLabel;

namespace ui {

// The game's pixels are drawn this many screen pixels wide and high, a whole
// number so that every pixel stays a sharp square.
inline constexpr int kPreviewScale = 2;

// The four shades of the game's screen, white to black.
inline constexpr std::array<QRgb, 4> kShades{0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555, 0xFF000000};

// The trade the preview shows, as the main window now has it: the species
// codes chosen in its lists (or stored, where the lists have no row for
// them; none outside the image), the stored dialog byte and the set chosen
// anew, if any. The image and its tables belong to the main window.
struct PreviewedTrade {
    const rom::RomImage* image = nullptr;
    const rom::GameTables* tables = nullptr;
    std::optional<std::uint8_t> given;   // the species the player gives
    std::optional<std::uint8_t> offered; // the species the trader gives
    std::optional<std::uint8_t> storedDialog;
    std::optional<std::uint8_t> chosenDialog;
};

// A picture in its 7 × 7-tile box, where the game places it, one pixel a
// game pixel.
QImage pictureInBox(const rom::Picture& picture);

// The words that name dialog set `set` in the list: the trader's first
// sentence of the text, or its first line where no sentence ends there.
QString firstSentence(const QString& text);

// The "Game Preview" window: the two Pokémon as the game draws them, under
// the ROM's names for them, the dialog set, and the trader's five texts as
// the game's text box draws them in the ROM's font. What cannot be read
// shows as a plain placeholder.
class GamePreview : public QWidget {
    Q_OBJECT
public:
    explicit GamePreview(QWidget* parent = nullptr);

    void showTrade(const PreviewedTrade& trade);
    void showNoTrade();
    // The image's pictures, names, font or texts may have changed (another
    // file opened, the image saved): what was read from it is read again.
    void forgetImage();

signals:
    // The user picked a set in the Dialog list; none for the stored value,
    // kept as it is.
    void dialogChosen(std::optional<std::uint8_t> set);

private:
    // What the preview shows of one species, read once for each code: the
    // selection steps through a few trades, their species again and again.
    struct PokemonLook {
        QPixmap picture; // null where it could not be read
        QString pictureText;
        QString name;
    };
    // One of the trader's texts as shown: its words, and the text box drawn
    // in the font or the words that stand in for it.
    struct TextLook {
        QString words;
        QPixmap box;
        QString boxText;
    };
    using TextsKey = std::tuple<std::optional<std::uint8_t>, std::uint8_t, std::uint8_t>; // set, given, received
    using DialogKey = std::tuple<std::uint8_t, std::uint8_t, std::optional<std::uint8_t>>; // given, received, kept value

    void showPokemon(QLabel* picture, QLabel* name, std::optional<std::uint8_t> code);
    const PokemonLook& lookOf(std::uint8_t code);
    void showDialogSets();
    void showTexts();
    const std::array<TextLook, rom::kTradeTextKinds>& textsOf(const TextsKey& key);

    PreviewedTrade trade_;
    std::map<std::uint8_t, PokemonLook> pokemon_;
    std::map<TextsKey, std::array<TextLook, rom::kTradeTextKinds>> textLooks_;
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::array<QString, rom::kDialogSets>> dialogSetNames_;
    // What the controls now show, so that a selection changing one part
    // redraws that part only.
    std::optional<std::optional<std::uint8_t>> shownOffered_;
    std::optional<std::optional<std::uint8_t>> shownGiven_;
    std::optional<DialogKey> shownDialogSets_;
    std::optional<TextsKey> shownTexts_;
    QLabel* offeredPicture_ = nullptr;
    QLabel* offeredName_ = nullptr;
    QLabel* givenPicture_ = nullptr;
    QLabel* givenName_ = nullptr;
    QComboBox* dialog_ = nullptr;
    std::array<QLabel*, rom::kTradeTextKinds> textBoxes_{};
    std::array<QLabel*, rom::kTradeTextKinds> texts_{};
};

} // namespace ui
