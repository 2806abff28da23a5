/*
 * Turns one trade into pictures, names, a dialog list and text boxes, reading the image through
 * the rom functions. showTrade copies the trade into trade_, which the showing methods and the
 * cached readers lookOf and textsOf then work from. Game graphics are drawn at one pixel per game
 * pixel, enlarged last and cached as pixmaps; a failed read is cached as the text that takes their
 * place. A pick in the dialog list goes back into trade_, redraws the texts and is then announced
 * by dialogChosen. The caches are keyed by species and set codes, not by image, so forgetImage
 * must come before showTrade whenever the image's content has changed.
 */
#include "ui/GamePreview.h"

#include "core/FontTiles.h"
#include "core/SpeciesNames.h"
#include "core/TradeRecords.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <string_view>
#include <vector>

namespace ui {

namespace {

constexpr int kBoxPixels = rom::kPictureBoxTiles * rom::kTilePixels;
// The game's text box: 20 tiles wide, 6 high, bordered, its two lines of
// text on tile rows 2 and 4, each with a row above for voiced kana's marks.
constexpr int kTextBoxColumns = 20;
constexpr int kTextBoxRows = 6;
constexpr int kFirstTextColumn = 1;
// Text takes columns 1 to 18, leaving columns 0 and 19 of the 20 to the border.
constexpr int kTextColumns = 18;
constexpr std::array<int, 2> kLineRows{2, 4};
// In pixels, unlike the tile counts above: the gap between the box's edge and the outer side of
// its border.
constexpr int kBorderInset = 3;

// Indexed by the number that textsOf casts to rom::TradeTextKind, so the order here and in the two
// arrays below must follow that enum. These captions have no key marks because they serve as
// accessible names.
constexpr std::array<const char*, rom::kTradeTextKinds> kKindCaptions{
    "Asks", "Declined", "Wrong Pokémon", "Thanks", "After the trade"};
// The same with the key that takes the keyboard to the words (Alt and the
// marked letter), clear of the Dialog list's D.
constexpr std::array<const char*, rom::kTradeTextKinds> kKindKeys{
    "&Asks", "Dec&lined", "&Wrong Pokémon", "&Thanks", "Afte&r the trade"};
// Endings of the widgets' object names, as in "boxAsks" and "txtAsks"; they are not translated, so
// the names stay the same in every language.
constexpr std::array<const char*, rom::kTradeTextKinds> kKindNames{"Asks", "Declined", "WrongPokemon", "Thanks",
                                                                    "AfterTrade"};

// The length is passed along because a string_view need not end in a null character.
QString fromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString problemOf(rom::ReadProblem problem) { return fromUtf8(rom::problemText(problem)); }

// The fast transformation repeats pixels without blending them, so with a whole-number scale each
// game pixel becomes an even square in its own shade.
QPixmap scaled(const QImage& image)
{
    return QPixmap::fromImage(image.scaled(image.width() * kPreviewScale, image.height() * kPreviewScale,
                                           Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// The right and bottom edges are exclusive: left 3 and width 2 colour columns 3 and 4. Nothing is
// clipped, so callers pass rectangles that lie inside the image.
void fill(QImage& image, int left, int top, int width, int height, QRgb colour)
{
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) image.setPixel(x, y, colour);
    }
}

// One tile of the font at tile column `column`, tile row `row` of the box
// whose top is `top`.
void drawTile(QImage& image, const rom::FontTile& tile, int column, int row, int top)
{
    for (int y = 0; y < rom::kTilePixels; ++y) {
        for (int x = 0; x < rom::kTilePixels; ++x) {
            // The highest bit is the leftmost pixel. Clear bits leave the image as it is, so a
            // tile adds its dark pixels to what is already drawn there.
            if (tile[static_cast<std::size_t>(y)] & (0x80 >> x)) {
                image.setPixel(column * rom::kTilePixels + x, top + row * rom::kTilePixels + y, kShades[3]);
            }
        }
    }
}

// What stands in a box for a code the font does not draw (a name the image
// does not hold, something the reader could not show): a hollow square.
void drawStandIn(QImage& image, int column, int row, int top)
{
    const int left = column * rom::kTilePixels + 1;
    const int upper = top + row * rom::kTilePixels + 1;
    const int side = rom::kTilePixels - 2;
    fill(image, left, upper, side, 1, kShades[2]);
    fill(image, left, upper + side - 1, side, 1, kShades[2]);
    fill(image, left, upper, 1, side, kShades[2]);
    fill(image, left + side - 1, upper, 1, side, kShades[2]);
}

void drawBorder(QImage& image, int top)
{
    // The inset is taken off twice, once for each side. With 8-pixel tiles the box is 160 pixels
    // wide and the border 154: its left line covers columns 3 and 4, its right line columns 155
    // and 156, leaving three free pixels on both sides.
    const int width = kTextBoxColumns * rom::kTilePixels - 2 * kBorderInset;
    const int height = kTextBoxRows * rom::kTilePixels - 2 * kBorderInset;
    const int left = kBorderInset;
    const int upper = top + kBorderInset;
    fill(image, left, upper, width, 2, kShades[3]);
    fill(image, left, upper + height - 2, width, 2, kShades[3]);
    fill(image, left, upper, 2, height, kShades[3]);
    fill(image, left + width - 2, upper, 2, height, kShades[3]);
}

// The codes of each line, two lines a box: the game clears the box at a new
// box mark, and scrolls a third line in, shown here as the next box.
std::vector<std::array<std::vector<std::uint8_t>, 2>> boxesOf(const rom::TradeText& text)
{
    // Starting with one box means that an empty text still gives one empty box, so the drawn image
    // never has zero height. `line` is 0 or 1 whenever a code is stored.
    std::vector<std::array<std::vector<std::uint8_t>, 2>> boxes(1);
    std::size_t line = 0;
    for (const std::uint8_t code : text.codes) {
        if (code == rom::kNewBoxMark) {
            boxes.emplace_back();
            line = 0;
        } else if (code == rom::kNewLineMark) {
            // For the codes A, new line, B, new line, C, the second mark brings `line` to 2, so C
            // opens a second box: {A, B} and then {C, empty}.
            if (++line == 2) {
                boxes.emplace_back();
                line = 0;
            }
        } else {
            boxes.back()[line].push_back(code);
        }
    }
    return boxes;
}

// The text as the game's boxes draw it in the image's font, one box under
// the other.
QImage drawTextBoxes(const rom::RomImage& image, const rom::GameTables& tables, const rom::TradeText& text)
{
    const auto boxes = boxesOf(text);
    const int boxHeight = kTextBoxRows * rom::kTilePixels;
    // The boxes are stacked with no gap, so box n starts at n times the box height; that offset is
    // the `top` the drawing helpers add to their rows.
    QImage drawn(kTextBoxColumns * rom::kTilePixels, boxHeight * static_cast<int>(boxes.size()), QImage::Format_RGB32);
    drawn.fill(kShades[0]);
    for (std::size_t box = 0; box < boxes.size(); ++box) {
        const int top = static_cast<int>(box) * boxHeight;
        drawBorder(drawn, top);
        for (std::size_t line = 0; line < 2; ++line) {
            const int row = kLineRows[line];
            int column = kFirstTextColumn;
            for (const std::uint8_t code : boxes[box][line]) {
                // The rest of the line is dropped, not wrapped: a 19th character would land on
                // column 19, where the border runs.
                if (column >= kFirstTextColumn + kTextColumns) break; // past the box's edge
                // One code may be drawn as another character plus a mark. The mark goes in the row
                // above, row 1 or 3, and takes no column of its own, so `column` advances once per
                // code.
                const rom::DrawnCharacter drawnCode = rom::drawnCharacter(tables.data(), code);
                const auto tile = rom::fontTile(image, tables, drawnCode.code);
                if (tile) {
                    drawTile(drawn, *tile, column, row, top);
                } else {
                    drawStandIn(drawn, column, row, top);
                }
                if (drawnCode.markAbove) {
                    // A mark without a tile is left out and gets no hollow square, since the
                    // character below it is already drawn.
                    if (const auto mark = rom::fontTile(image, tables, *drawnCode.markAbove)) {
                        drawTile(drawn, *mark, column, row - 1, top);
                    }
                }
                ++column;
            }
        }
    }
    return drawn;
}

// A label whose text can be selected keeps a text document behind it, laid
// out again at every new text; the labels that follow the selection take
// their selection flags only while the pointer is on them or they have the
// focus, so stepping through trades lays out plain text only.
// Qt keeps a document behind every label that can take the focus, so at
// rest they take none: the keyboard reaches the words by their caption's key.
class SelectableWhenUsed final : public QObject {
public:
    // The label becomes the parent and deletes this object with itself, which is why callers can
    // create one and keep no pointer to it.
    SelectableWhenUsed(QLabel* label, Qt::TextInteractionFlags flags)
        : QObject(label), label_(label), flags_(flags)
    {
        rest();
        label->installEventFilter(this);
    }

    // The caption's key gives the label the focus, which Qt's buddies give
    // only to a label that takes it.
    void reachBy(QLabel* caption)
    {
        caption->setBuddy(label_);
        caption_ = caption;
        caption->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the caption's shortcut is handled here, and returning true keeps it from QLabel's
        // own buddy handling. setFocus works whatever the focus policy is; the FocusIn that
        // follows comes through this same filter and turns selection on.
        if (watched == caption_) {
            if (event->type() != QEvent::Shortcut) return false;
            label_->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::FocusIn:
            label_->setTextInteractionFlags(flags_);
            break;
        case QEvent::Leave:
            // Leaving with the pointer does not end the use while the label has the focus, and
            // losing the focus does not while the pointer is on it. The label rests when both are
            // gone, so a selection being made by keyboard survives a mouse movement.
            if (!label_->hasFocus()) rest();
            break;
        case QEvent::FocusOut:
            if (!label_->underMouse()) rest();
            break;
        default:
            break;
        }
        // The filter just watches these events; the label must still receive them to do its own
        // selecting.
        return false;
    }

private:
    void rest()
    {
        // The flags go first because setting them also changes the label's focus policy; the next
        // line then has the last word.
        label_->setTextInteractionFlags(Qt::NoTextInteraction);
        label_->setFocusPolicy(Qt::NoFocus);
    }

    QLabel* label_;
    // Stays null for labels without a caption key, such as the species names, and then matches no
    // watched object.
    QLabel* caption_ = nullptr;
    Qt::TextInteractionFlags flags_;
};

QLabel* pictureLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    // The size is fixed so that the layout does not move when a picture gives way to a message;
    // word wrap below lets a long message fit the same square.
    label->setFixedSize(kBoxPixels * kPreviewScale, kBoxPixels * kPreviewScale);
    // Opaque, so that a new picture repaints the label and not the group
    // box around it.
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QLabel* nameLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    // Names come from the image's bytes, so a "<" in one must not be taken as the start of markup.
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    new SelectableWhenUsed(label, Qt::TextSelectableByMouse);
    return label;
}

} // namespace

QImage pictureInBox(const rom::Picture& picture)
{
    QImage box(kBoxPixels, kBoxPixels, QImage::Format_RGB32);
    box.fill(kShades[0]);
    // The placement is in whole tiles: with one column to the left and two rows above, the
    // picture's first pixel lands one tile in and two tiles down. Whatever would pass the box's
    // right or bottom edge is cut off.
    const rom::BoxPlacement place = rom::placeInBox(picture.widthTiles, picture.heightTiles);
    const int left = place.columnsLeft * rom::kTilePixels;
    const int top = place.rowsAbove * rom::kTilePixels;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (left + x < kBoxPixels && top + y < kBoxPixels) {
                // The mask keeps the index within the four entries of kShades.
                box.setPixel(left + x, top + y, kShades[picture.shade(x, y) & 3]);
            }
        }
    }
    return box;
}

QString firstSentence(const QString& text)
{
    // The search stops at the first blank line, which separates boxes, so a sentence that runs on
    // into the next box is not found and the first line is used instead.
    const QString firstBox = text.section(QStringLiteral("\n\n"), 0, 0);
    const QString firstLine = text.section(u'\n', 0, 0);
    static const QString ends = QStringLiteral(".!?。！？");
    for (qsizetype i = 0; i < firstBox.size(); ++i) {
        if (ends.contains(firstBox[i])) {
            // Kept whole: a sentence ends with its last mark ("?!").
            while (i + 1 < firstBox.size() && ends.contains(firstBox[i + 1])) ++i;
            // A sentence may run over a line break, which becomes a space: "Do you have\none?!
            // Please." gives "Do you have one?!".
            return firstBox.left(i + 1).replace(u'\n', u' ');
        }
    }
    return firstLine;
}

GamePreview::GamePreview(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmGamePreview"));
    setWindowTitle(tr("Game Preview"));

    // The widgets and inner layouts are created without a parent; they come to belong to this
    // window once their layouts are added to the one installed on it below.
    auto* pokemon = new QHBoxLayout;
    const auto addPokemon = [pokemon](const QString& title, QLabel* picture, QLabel* name) {
        auto* group = new QGroupBox(title);
        auto* column = new QVBoxLayout(group);
        column->addWidget(picture, 0, Qt::AlignHCenter);
        column->addWidget(name);
        pokemon->addWidget(group);
    };
    offeredPicture_ = pictureLabel("picOffered");
    offeredName_ = nameLabel("lblOffered");
    givenPicture_ = pictureLabel("picGiven");
    givenName_ = nameLabel("lblGiven");
    addPokemon(tr("Offered Pokémon"), offeredPicture_, offeredName_);
    addPokemon(tr("Your Pokémon"), givenPicture_, givenName_);

    dialog_ = new QComboBox;
    dialog_->setObjectName(QStringLiteral("cmbDialog"));
    dialog_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* dialogRow = new QFormLayout;
    dialogRow->addRow(tr("&Dialog:"), dialog_);
    // `activated` is sent for a user's pick and not for setCurrentIndex, so showing a trade never
    // reports a choice. The kept item carries no data, which is how picking it turns into "none".
    connect(dialog_, &QComboBox::activated, this, [this](int index) {
        const QVariant set = dialog_->itemData(index);
        const std::optional<std::uint8_t> chosen =
            set.isValid() ? std::optional(static_cast<std::uint8_t>(set.toInt())) : std::nullopt;
        // The choice is stored and drawn before the signal goes out. If a listener answers with
        // showTrade for the same trade and choice, the texts' key already matches and they are not
        // drawn again.
        trade_.chosenDialog = chosen;
        showTexts();
        emit dialogChosen(chosen);
    });

    auto* texts = new QWidget;
    auto* textColumn = new QVBoxLayout(texts);
    for (int kind = 0; kind < rom::kTradeTextKinds; ++kind) {
        const auto at = static_cast<std::size_t>(kind);
        auto* caption = new QLabel(tr(kKindKeys[at]));
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        textBoxes_[at] = new QLabel;
        textBoxes_[at]->setObjectName(QStringLiteral("box%1").arg(QLatin1String(kKindNames[at])));
        textBoxes_[at]->setAccessibleName(tr(kKindCaptions[at]));
        texts_[at] = new QLabel;
        texts_[at]->setObjectName(QStringLiteral("txt%1").arg(QLatin1String(kKindNames[at])));
        texts_[at]->setTextFormat(Qt::PlainText);
        textBoxes_[at]->setAutoFillBackground(true);
        texts_[at]->setAutoFillBackground(true);
        (new SelectableWhenUsed(texts_[at], Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))->reachBy(caption);
        textColumn->addWidget(caption);
        textColumn->addWidget(textBoxes_[at]);
        textColumn->addWidget(texts_[at]);
    }
    textColumn->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidget(texts);
    scroll->setWidgetResizable(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pokemon);
    layout->addLayout(dialogRow);
    layout->addWidget(scroll, 1);
    resize(420, 720);
    // Runs last because it writes to all the controls made above.
    showNoTrade();
}

// Leaves the controls and trade_ as they are, so the window keeps its old content until showTrade
// is called. The dialog list's and texts' shown keys are dropped with the caches; otherwise the
// same trade would match them and its new words would not appear.
void GamePreview::forgetImage()
{
    pokemon_.clear();
    textLooks_.clear();
    dialogSetNames_.clear();
    shownOffered_.reset();
    shownGiven_.reset();
    shownDialogSets_.reset();
    shownTexts_.reset();
}

void GamePreview::showNoTrade()
{
    // Lets go of the image and table pointers too. The caches stay, so going back to a trade of
    // the same image needs no new reading.
    trade_ = {};
    shownOffered_.reset();
    shownGiven_.reset();
    shownDialogSets_.reset();
    shownTexts_.reset();
    for (QLabel* label : {offeredPicture_, givenPicture_}) label->setText(tr("No picture"));
    offeredName_->clear();
    givenName_->clear();
    dialog_->clear();
    dialog_->setEnabled(false);
    for (std::size_t kind = 0; kind < texts_.size(); ++kind) {
        textBoxes_[kind]->clear();
        texts_[kind]->clear();
    }
}

void GamePreview::showTrade(const PreviewedTrade& trade)
{
    // Everything after this check dereferences both pointers without testing them again.
    if (!trade.image || !trade.tables) {
        showNoTrade();
        return;
    }
    // Copied before anything is shown, because the methods below read trade_ and not the argument.
    // The image and tables must outlive this call: a later pick in the dialog list reads through
    // the same pointers.
    trade_ = trade;
    if (shownOffered_ != trade.offered) {
        showPokemon(offeredPicture_, offeredName_, trade.offered);
        shownOffered_ = trade.offered;
    }
    if (shownGiven_ != trade.given) {
        showPokemon(givenPicture_, givenName_, trade.given);
        shownGiven_ = trade.given;
    }
    showDialogSets();
    showTexts();
}

const GamePreview::PokemonLook& GamePreview::lookOf(std::uint8_t code)
{
    // Failed reads are found here as well, so a species that cannot be read is tried once until
    // forgetImage.
    const auto known = pokemon_.find(code);
    if (known != pokemon_.end()) return known->second;
    PokemonLook look;
    const auto read = rom::frontPicture(*trade_.image, *trade_.tables, code);
    if (read) {
        look.picture = scaled(pictureInBox(*read));
    } else {
        look.pictureText = tr("No picture") + QStringLiteral("\n") + problemOf(*read.problem());
    }
    // The name is read separately from the picture, so when one of them fails the other is still
    // shown.
    const auto shownName = rom::speciesName(*trade_.image, *trade_.tables, code);
    look.name = shownName ? fromUtf8(*shownName) : problemOf(*shownName.problem());
    // Map entries do not move when others are added, so the returned reference holds until
    // forgetImage clears the map.
    return pokemon_.emplace(code, std::move(look)).first->second;
}

void GamePreview::showPokemon(QLabel* picture, QLabel* name, std::optional<std::uint8_t> code)
{
    if (!code) {
        picture->setText(tr("No picture"));
        name->setText(problemOf(rom::ReadProblem::OutsideImage));
        picture->setAccessibleName(name->text());
        return;
    }
    const PokemonLook& look = lookOf(*code);
    // A null pixmap is the sign that reading failed. On a QLabel, setting a pixmap replaces the
    // text and the other way round, so nothing has to be cleared first.
    if (!look.picture.isNull()) {
        picture->setPixmap(look.picture);
    } else {
        picture->setText(look.pictureText);
    }
    name->setText(look.name);
    // A picture has no words of its own, so a screen reader is given the species' name for it.
    picture->setAccessibleName(look.name);
}

void GamePreview::showDialogSets()
{
    // A species that is not known counts as code 0, both for reading the texts and in the cache
    // keys.
    const std::uint8_t given = trade_.given.value_or(0);
    const std::uint8_t offered = trade_.offered.value_or(0);
    // Set only when the stored byte names none of the sets; such a byte gets an item of its own so
    // that it can be shown and picked again.
    const std::optional<std::uint8_t> kept =
        trade_.storedDialog && !rom::namesDialogSet(*trade_.storedDialog) ? trade_.storedDialog : std::nullopt;
    // Refilling the list and setting its index change the current item, and the list's signals for
    // that stay silent until this method returns.
    const QSignalBlocker quiet(dialog_);
    // The items name the sets by the words that name this trade's species;
    // made again only when those or the kept value change.
    const DialogKey key{given, offered, kept};
    // The chosen set is not part of the key, so picking another one moves the selection without
    // rebuilding the items.
    if (shownDialogSets_ != key) {
        // The names are cached apart from the list: when only the kept value differs, the items
        // are rebuilt without reading the texts again.
        auto names = dialogSetNames_.find({given, offered});
        if (names == dialogSetNames_.end()) {
            std::array<QString, rom::kDialogSets> made;
            const rom::Release& release = trade_.tables->release;
            for (std::uint8_t set = 0; set < rom::kDialogSets; ++set) {
                const auto asks = rom::readTradeText(*trade_.image, *trade_.tables, set, rom::TradeTextKind::Asks,
                                                     given, offered);
                const QString words =
                    asks ? firstSentence(fromUtf8(rom::textOf(release, *asks))) : problemOf(*asks.problem());
                made[set] = QStringLiteral("%1: %2").arg(set).arg(words);
            }
            names = dialogSetNames_.emplace(std::pair{given, offered}, std::move(made)).first;
        }
        dialog_->clear();
        // The sets go in first and in order, so that an item's index equals its set number; the
        // selection below relies on this.
        for (std::uint8_t set = 0; set < rom::kDialogSets; ++set) dialog_->addItem(names->second[set], int{set});
        // Added last and without data. A stored byte of 200 that names no set reads "Stored value
        // 200 (0xc8), kept".
        if (kept) dialog_->addItem(tr("Stored value %1 (0x%2), kept").arg(*kept).arg(*kept, 2, 16, QLatin1Char('0')));
        shownDialogSets_ = key;
    }
    dialog_->setEnabled(true);
    const std::optional<std::uint8_t> current =
        trade_.chosenDialog ? trade_.chosenDialog : trade_.storedDialog;
    // A set's number is used directly as its index. A stored value that names no set selects the
    // last item, which is then the kept one.
    dialog_->setCurrentIndex(current && rom::namesDialogSet(*current) ? *current : dialog_->count() - 1);
}

const std::array<GamePreview::TextLook, rom::kTradeTextKinds>& GamePreview::textsOf(const TextsKey& key)
{
    const auto known = textLooks_.find(key);
    if (known != textLooks_.end()) return known->second;
    const auto& [set, given, offered] = key;
    std::array<TextLook, rom::kTradeTextKinds> looks;
    const bool fontKnown = trade_.tables->font.has_value();
    for (int kind = 0; kind < rom::kTradeTextKinds; ++kind) {
        TextLook& look = looks[static_cast<std::size_t>(kind)];
        // Without a set there is nothing to read: all the boxes show the same message and the
        // words stay empty.
        if (!set) {
            look.boxText = problemOf(rom::ReadProblem::NoSuchDialogSet);
            continue;
        }
        const auto text = rom::readTradeText(*trade_.image, *trade_.tables, *set, static_cast<rom::TradeTextKind>(kind),
                                             given, offered);
        if (!text) {
            look.boxText = problemOf(*text.problem());
            continue;
        }
        look.words = fromUtf8(rom::textOf(trade_.tables->release, *text));
        // A text that breaks off keeps the words read so far, with the reason in brackets on a
        // line of its own. The drawn box shows the codes without that note.
        if (text->cutShort) look.words += QStringLiteral("\n(") + problemOf(*text->cutShort) + u')';
        // The words do not depend on the font, so without one they still appear below the message
        // that replaces the box.
        if (fontKnown) {
            look.box = scaled(drawTextBoxes(*trade_.image, *trade_.tables, *text));
        } else {
            look.boxText = tr("No font: ") + problemOf(rom::ReadProblem::TableNotFound);
        }
    }
    return textLooks_.emplace(key, std::move(looks)).first->second;
}

void GamePreview::showTexts()
{
    std::optional<std::uint8_t> set = trade_.chosenDialog ? trade_.chosenDialog : trade_.storedDialog;
    // Values that name no set all become "none", so stored bytes 200 and 201, if neither names a
    // set, share one key and one cache entry.
    if (set && !rom::namesDialogSet(*set)) set.reset();
    const TextsKey key{set, trade_.given.value_or(0), trade_.offered.value_or(0)};
    // Moving between trades with the same set and species ends here, before any label is touched.
    if (shownTexts_ == key) return;
    const auto& looks = textsOf(key);
    for (std::size_t kind = 0; kind < looks.size(); ++kind) {
        const TextLook& look = looks[kind];
        QLabel* box = textBoxes_[kind];
        if (!look.box.isNull()) {
            box->setPixmap(look.box);
        } else {
            box->setText(look.boxText);
        }
        // The words the box draws, for those who cannot see it.
        if (!look.words.isEmpty()) box->setAccessibleDescription(look.words);
        texts_[kind]->setText(look.words);
    }
    // Recorded after the labels are filled, so the key describes what they really show.
    shownTexts_ = key;
}

} // namespace ui
