// The Game Preview window beside the main window: opened by F5 and by a
// double-click on a location, following the selected trade and the species
// chosen but not saved, its pictures pixel for pixel as the core decodes
// them, its Dialog list, and the dialog set it saves.
#include "MainWindowFixture.h"

#include "core/FrontPicture.h"
#include "core/GameTables.h"
#include "core/SpeciesTable.h"
#include "core/TradeRecords.h"
#include "tests/support/GameImages.h"
#include "ui/GamePreview.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QLabel>
#include <QListWidget>

namespace {

constexpr const char* kRelease = "en red 1.0";
constexpr std::array<QRgb, 4> kScreenShades{0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555, 0xFF000000};

// The shade the game's 7 × 7-tile box shows at (x, y): white around the
// picture, which sits at the foot of the box, centred.
int boxShade(const rom::Picture& picture, int x, int y)
{
    const rom::BoxPlacement place = rom::placeInBox(picture.widthTiles, picture.heightTiles);
    const int px = x - place.columnsLeft * rom::kTilePixels;
    const int py = y - place.rowsAbove * rom::kTilePixels;
    if (px < 0 || py < 0 || px >= picture.width() || py >= picture.height()) return 0;
    return picture.shade(px, py);
}

} // namespace

class GamePreviewTest : public QObject, MainWindowFixture {
    Q_OBJECT

    facts::GameImage built_;
    std::vector<std::uint8_t> bytes_; // what the window opened
    std::filesystem::path file_;

    const rom::Release& release() const { return facts::release(kRelease); }
    rom::Offset recordAt(int row) const
    {
        return rom::recordOffset(release(), rom::tradeLocations(release().game)[static_cast<std::size_t>(row)]);
    }
    void openWith(const std::vector<std::uint8_t>& bytes)
    {
        bytes_ = bytes;
        file_ = writeRom("game.gb", bytes_);
        open(file_);
        QCOMPARE(prompts_->boxes.size(), std::size_t{0});
    }
    ui::GamePreview* preview() const { return window_->findChild<ui::GamePreview*>(); }
    template <typename Control>
    Control* inPreview(const char* name) const
    {
        auto* found = preview()->findChild<Control*>(QString::fromLatin1(name));
        if (!found) qFatal("the preview has no %s", name);
        return found;
    }
    void openPreview()
    {
        control<QAction>("mnuGamePreview")->trigger();
        QVERIFY(preview() && preview()->isVisible());
    }

    // The picture label shows species `code` exactly as the core decodes it,
    // placed in its box, each game pixel kPreviewScale wide and high.
    void expectPicture(const char* label, std::uint8_t code)
    {
        const rom::RomImage image(bytes_);
        const auto picture = rom::frontPicture(image, rom::findGameTables(image, release()), code);
        QVERIFY(picture);
        const QImage shown = inPreview<QLabel>(label)->pixmap().toImage();
        const int side = rom::kPictureBoxTiles * rom::kTilePixels;
        QCOMPARE(shown.size(), QSize(side * ui::kPreviewScale, side * ui::kPreviewScale));
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb expected = kScreenShades[static_cast<std::size_t>(
                    boxShade(*picture, x / ui::kPreviewScale, y / ui::kPreviewScale))];
                if (shown.pixel(x, y) != expected) {
                    QFAIL(qPrintable(QStringLiteral("%1 differs at %2,%3").arg(QLatin1String(label)).arg(x).arg(y)));
                }
            }
        }
        QCOMPARE(inPreview<QLabel>(label == std::string_view("picGiven") ? "lblGiven" : "lblOffered")->text(),
                 QString::fromStdString(built_.names.at(code)));
    }
    void expectTrade(int row)
    {
        const rom::TradeSpecies stored = rom::readTradeSpecies(rom::RomImage(bytes_), recordAt(row));
        expectPicture("picGiven", *stored.given);
        expectPicture("picOffered", *stored.offered);
    }
    void save()
    {
        control<QAction>("mnuSave")->trigger();
        QCOMPARE(prompts_->boxes.back().kind, QStringLiteral("information"));
    }

private slots:
    void init()
    {
        createWindow();
        built_ = facts::makeGameImage(facts::find(kRelease));
    }
    void cleanup() { destroyWindow(); }

    void opensByF5AndByDoubleClick_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F5") << true;
        QTest::newRow("double-click") << false;
    }
    void opensByF5AndByDoubleClick()
    {
        QFETCH(bool, byKey);
        openWith(built_.bytes);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QVERIFY(!preview() || !preview()->isVisible());
        auto* locations = control<QListWidget>("lstLocation");
        const int row = 2;
        if (byKey) {
            locations->setCurrentRow(row);
            QTest::keyClick(window_.get(), Qt::Key_F5);
        } else {
            const QPoint at = locations->visualItemRect(locations->item(row)).center();
            // A double-click as the platform delivers it: a click, then the
            // second press as a double-click.
            QTest::mouseClick(locations->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(locations->viewport(), Qt::LeftButton, {}, at);
        }
        QVERIFY(preview() && preview()->isVisible());
        QCOMPARE(locations->currentRow(), row);
        expectTrade(row);
    }

    void followsTheSelectionAndUnsavedSpecies()
    {
        openWith(built_.bytes);
        openPreview();
        auto* locations = control<QListWidget>("lstLocation");
        for (int row = 0; row < locations->count(); ++row) {
            locations->setCurrentRow(row);
            expectTrade(row);
            if (QTest::currentTestFailed()) return;
        }
        // Species chosen and not saved: Mew given, Bulbasaur offered.
        control<QComboBox>("cmbyourpoke")->setCurrentIndex(151);
        control<QComboBox>("cmbtradepoke")->setCurrentIndex(1);
        expectPicture("picGiven", rom::speciesIndexToCode(151));
        expectPicture("picOffered", rom::speciesIndexToCode(1));
        // The texts name them.
        QVERIFY(inPreview<QLabel>("txtAsks")->text().contains(QString::fromStdString(built_.names.at(0x15))));
    }

    // Each set named by the first line of its Asks text; a stored value the
    // game has no words for is an item of its own, current, and kept.
    void dialogListNamesTheSets_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("set 1") << 1;
        QTest::newRow("value 7") << 7;
    }
    void dialogListNamesTheSets()
    {
        QFETCH(int, stored);
        // The trade the facts' texts name: Bulbasaur given, Mew received.
        std::vector<std::uint8_t> bytes = built_.bytes;
        const auto record = static_cast<std::size_t>(recordAt(0));
        bytes.at(record) = facts::kGivenInTexts;
        bytes.at(record + 1) = facts::kReceivedInTexts;
        bytes.at(record + rom::kDialogByte) = static_cast<std::uint8_t>(stored);
        openWith(bytes);
        openPreview();
        auto* dialog = inPreview<QComboBox>("cmbDialog");
        const bool kept = !rom::namesDialogSet(static_cast<std::uint8_t>(stored));
        QCOMPARE(dialog->count(), kept ? 4 : 3);
        for (int set = 0; set < 3; ++set) {
            const QString first = QString::fromStdString(built_.texts[std::size_t(set)][0]).section(u'\n', 0, 0);
            QCOMPARE(dialog->itemText(set), QStringLiteral("%1: %2").arg(set).arg(first));
        }
        QCOMPARE(dialog->currentIndex(), kept ? 3 : stored);
        if (kept) {
            QVERIFY(dialog->itemText(3).contains(QStringLiteral("kept")));
            QVERIFY(inPreview<QLabel>("txtAsks")->text().isEmpty());
        } else {
            QCOMPARE(inPreview<QLabel>("txtThanks")->text(), QString::fromStdString(built_.texts[1][3]));
            QVERIFY(!inPreview<QLabel>("boxThanks")->pixmap().isNull());
        }
    }

    // A set chosen anew writes the one dialog byte; a save without edits,
    // the preview open, writes nothing new.
    void savesTheChosenSetAndNothingElse_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("chosen"); // -1: none
        QTest::newRow("0 to 2") << 0 << 2;
        QTest::newRow("7 to 1") << 7 << 1;
        QTest::newRow("7 back to kept") << 7 << 3;
        QTest::newRow("no edit") << 2 << -1;
        QTest::newRow("no edit, 7") << 7 << -1;
    }
    void savesTheChosenSetAndNothingElse()
    {
        QFETCH(int, stored);
        QFETCH(int, chosen);
        const int row = 1;
        const auto at = static_cast<std::size_t>(recordAt(row) + rom::kDialogByte);
        std::vector<std::uint8_t> bytes = built_.bytes;
        bytes.at(at) = static_cast<std::uint8_t>(stored);
        openWith(bytes);
        control<QListWidget>("lstLocation")->setCurrentRow(row);
        openPreview();
        auto* dialog = inPreview<QComboBox>("cmbDialog");
        if (chosen >= 0) {
            dialog->setCurrentIndex(chosen);
            emit dialog->activated(chosen);
        }
        save();
        std::vector<std::uint8_t> expected = bytes;
        if (chosen >= 0 && chosen < 3) expected.at(at) = static_cast<std::uint8_t>(chosen);
        QVERIFY(testimages::readFile(file_) == expected);
        // Shown afresh after the save: the stored set is current again.
        QCOMPARE(dialog->currentIndex(), rom::namesDialogSet(expected.at(at)) ? expected.at(at) : 3);
    }

    // A location left for another forgets the set chosen there.
    void aSetChosenIsForgottenWithItsTrade()
    {
        openWith(built_.bytes);
        openPreview();
        auto* dialog = inPreview<QComboBox>("cmbDialog");
        const int other = (dialog->currentIndex() + 1) % 3;
        dialog->setCurrentIndex(other);
        emit dialog->activated(other);
        control<QListWidget>("lstLocation")->setCurrentRow(1);
        control<QListWidget>("lstLocation")->setCurrentRow(0);
        save();
        QVERIFY(testimages::readFile(file_) == bytes_);
    }

    // Another image opened with the preview open shows that image's
    // pictures and words, not those read from the first.
    void anotherImageIsReadAfresh()
    {
        openWith(built_.bytes);
        openPreview();
        expectTrade(0);
        QVERIFY(!inPreview<QLabel>("txtAsks")->text().isEmpty());
        openWith(facts::makeImage(facts::find(kRelease), 0, 0xFF));
        for (const char* picture : {"picGiven", "picOffered"}) QVERIFY(inPreview<QLabel>(picture)->pixmap().isNull());
        QVERIFY(inPreview<QLabel>("txtAsks")->text().isEmpty());
        openWith(built_.bytes);
        expectTrade(0);
    }

    // The trader's words and the names can be selected and copied as text
    // once the pointer is on them.
    void textsAreSelectableWhenUsed_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("words") << QStringLiteral("txtThanks");
        QTest::newRow("name") << QStringLiteral("lblGiven");
    }
    void textsAreSelectableWhenUsed()
    {
        QFETCH(QString, label);
        openWith(built_.bytes);
        openPreview();
        auto* words = inPreview<QLabel>(qPrintable(label));
        QVERIFY(words->text().size() > 3);
        const QPointF inside(1, 1);
        QEnterEvent enter(inside, inside, inside);
        QCoreApplication::sendEvent(words, &enter);
        QVERIFY(words->textInteractionFlags() & Qt::TextSelectableByMouse);
        words->setSelection(0, 2);
        QCOMPARE(words->selectedText(), words->text().left(2));
        // A new trade while the pointer stays shows the new words, selectable.
        control<QListWidget>("lstLocation")->setCurrentRow(2);
        expectTrade(2);
        words->setSelection(0, 2);
        QCOMPARE(words->selectedText(), words->text().left(2));
    }

    // The keyboard reaches the trader's words by their caption's key, and
    // selects them there.
    void captionKeysReachTheWords()
    {
        openWith(built_.bytes);
        openPreview();
        preview()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(preview()));
        auto* words = inPreview<QLabel>("txtThanks");
        QTest::keyClick(preview(), Qt::Key_T, Qt::AltModifier);
        QTRY_VERIFY(words->hasFocus());
        QVERIFY(words->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        QTest::keySequence(words, QKeySequence::SelectAll);
        QCOMPARE(words->selectedText().replace(QChar::ParagraphSeparator, u'\n'), words->text());
    }

    // An image whose pictures, names and texts cannot be read: plain
    // placeholders, and the editor still edits and saves.
    void unreadableGameDataShowsPlaceholders()
    {
        openWith(facts::makeImage(facts::find(kRelease), 0, 0xFF));
        openPreview();
        for (const char* picture : {"picGiven", "picOffered"}) {
            QVERIFY(inPreview<QLabel>(picture)->pixmap().isNull());
            QVERIFY(inPreview<QLabel>(picture)->text().startsWith(QStringLiteral("No picture")));
        }
        for (const char* box : {"boxAsks", "boxAfterTrade"}) QVERIFY(!inPreview<QLabel>(box)->text().isEmpty());
        control<QComboBox>("cmbyourpoke")->setCurrentIndex(25);
        QVERIFY(inPreview<QLabel>("picGiven")->pixmap().isNull());
        save();
        const std::vector<std::uint8_t> saved = testimages::readFile(file_);
        QCOMPARE(saved.at(static_cast<std::size_t>(recordAt(0))), rom::speciesIndexToCode(25));
    }
};

QTEST_MAIN(GamePreviewTest)
#include "GamePreviewTest.moc"
