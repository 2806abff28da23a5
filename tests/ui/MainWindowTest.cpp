// The main window driven as a user would: through its menu, keys, clicks and
// the scripted open dialog, checking what it shows and what lands on disk.
#include "MainWindowFixture.h"
#include "ScriptedPrompts.h"
#include "core/SpeciesTable.h"
#include "core/Texts.h"
#include "tests/support/TestImages.h"
#include "tests/support/TradeRoms.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QtTest>

#include <map>
#include <memory>

using traderoms::recordOffset;
using traderoms::sampleTrade;
using Bytes = std::vector<std::uint8_t>;
using ByteChanges = std::map<rom::Offset, std::uint8_t>; // offset in the record -> new value

// Drives the editor's main window through menu actions, shortcuts, clicks and typed text, then
// compares its controls, the recorded boxes and the ROM file's bytes with expected values. init()
// builds a new window, folder and prompts for each data row, so no row sees another's state. A
// typical test writes a sample ROM, opens it through the scripted dialog, edits a control and
// saves; verifyFile() then allows a difference just at the listed record bytes. Both types are
// registered with Qt so that test data columns can hold them.
Q_DECLARE_METATYPE(Bytes)
Q_DECLARE_METATYPE(ByteChanges)

namespace {

// Places inside a group box are given within its client area, which lies
// under the 16-pixel caption and inside the 2-pixel frame.
const QPoint kClientArea(2, 16);

// toUpper() applies to the digits alone. An offset of 0x1ab gives "Trade Data Offset: $1AB", with
// no leading zeros.
QString offsetText(rom::Offset offset)
{
    return QStringLiteral("Trade Data Offset: $") + QString::number(offset, 16).toUpper();
}

QString path(const std::filesystem::path& file) { return QString::fromStdString(file.string()); }

// Types `text` one Unicode character per key press, as a keyboard would.
void typeText(QWidget* widget, const QString& text)
{
    // toUcs4() gives one element per code point. An emoji takes two UTF-16 units in a QString, and
    // a loop over the QString would send its halves as two key presses. The line edit inserts the
    // event's text, so the key code can stay unknown.
    for (const char32_t character : text.toUcs4()) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString::fromUcs4(&character, 1), Qt::NoModifier);
    }
}

} // namespace

// QObject has to stay the first base class, because moc requires it; the fixture comes second.
class MainWindowTest : public QObject, protected MainWindowFixture {
    Q_OBJECT

    QListWidget* locations() const { return control<QListWidget>("lstLocation"); }
    QComboBox* yourPoke() const { return control<QComboBox>("cmbyourpoke"); }
    QComboBox* tradePoke() const { return control<QComboBox>("cmbtradepoke"); }
    QLineEdit* nickname() const { return control<QLineEdit>("txtNickname"); }
    QAction* action(const char* name) const { return control<QAction>(name); }
    QList<QGroupBox*> groupBoxes() const
    {
        return {control<QGroupBox>("GroupBox1"), control<QGroupBox>("GroupBox2"), control<QGroupBox>("GroupBox3")};
    }

    // Uses a real mouse click, because setCurrentRow() on the row already current changes nothing
    // and signals nothing, while a click there still reaches the window.
    void clickRow(int row)
    {
        auto* list = locations();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    // Shortcuts and keyboard focus depend on an active window, so tests that send keys call this
    // first. QVERIFY returns from this helper alone: after a timeout the calling test runs on,
    // already marked as failed.
    void showActive()
    {
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    }

    // Expects the trade that the sample ROM holds at `row`, so it fits rows whose record the test
    // has not altered. The offset panel is checked too, which ties the fields shown to the record
    // they were read from.
    void verifyShowsSampleTrade(rom::Game game, int row)
    {
        const auto trade = sampleTrade(row);
        QCOMPARE(locations()->currentRow(), row);
        QCOMPARE(yourPoke()->currentIndex(), trade.givenSpecies);
        QCOMPARE(tradePoke()->currentIndex(), trade.offeredSpecies);
        QCOMPARE(nickname()->text(), QString::fromStdString(trade.nickname));
        QCOMPARE(panel(0), offsetText(recordOffset(game, row)));
    }
    // The same empty state is expected at the start and after a refused file. Just the text of the
    // game panel tells the two apart, so the caller passes it in.
    void verifyShowsNoTrade(const QString& gamePanel)
    {
        QCOMPARE(panel(0), QString::fromUtf8(rom::kCreditText.data(), qsizetype(rom::kCreditText.size())));
        QCOMPARE(panel(1), gamePanel);
        QCOMPARE(locations()->count(), 0);
        for (auto* box : groupBoxes()) QVERIFY(!box->isEnabled());
        QVERIFY(!action("mnuSave")->isEnabled());
        // -1 is Qt's index for a combo box with nothing chosen; index 0 would be a real entry,
        // Missingno.
        QCOMPARE(yourPoke()->currentIndex(), -1);
        QCOMPARE(tradePoke()->currentIndex(), -1);
        QCOMPARE(nickname()->text(), QString());
    }
    // The file equals `before` except for `changes` in the record at `record`.
    static void verifyFile(const std::filesystem::path& file, Bytes before, rom::Offset record, const ByteChanges& changes)
    {
        // `before` is a copy, so patching it turns it into the expected file. Keys count from the
        // start of the record: key 1 with a record at 0x100 patches byte 0x101.
        for (const auto& [at, value] : changes) before[static_cast<std::size_t>(record + at)] = value;
        const Bytes after = testimages::readFile(file);
        // The sizes must agree before the loop, which indexes `before` by positions in `after`.
        QCOMPARE(after.size(), before.size());
        // Comparing byte by byte lets a failure name the first offset that differs.
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] != before[i]) QFAIL(qPrintable(QStringLiteral("byte 0x%1 differs").arg(i, 0, 16)));
        }
    }
    // Lists each byte that a save writes for a nickname: the given codes from kNicknameByte on,
    // then terminators until nameWritten bytes are covered. One code thus comes with nameWritten -
    // 1 terminators, and an empty list gives terminators alone. The width is Red's, and the Blue
    // and Yellow tests use it too, so those layouts must share it.
    static ByteChanges nicknameBytes(std::initializer_list<std::uint8_t> codes)
    {
        ByteChanges changes;
        rom::Offset at = rom::kNicknameByte;
        for (const auto code : codes) changes[at++] = code;
        while (at < rom::kNicknameByte + rom::englishRelease(rom::Game::Red).layout.nameWritten) {
            changes[at++] = rom::kTerminator;
        }
        return changes;
    }

private slots:
    void initTestCase()
    {
        // The error box tests below expect this name as the caption.
        QApplication::setApplicationName(QStringLiteral("Kelvane"));
    }
    void init() { createWindow(); }
    void cleanup() { destroyWindow(); }

    void windowIsFixedAtItsPlace()
    {
        QCOMPARE(window_->objectName(), QStringLiteral("frmMain"));
        QCOMPARE(window_->windowTitle(), QStringLiteral("Kelvane"));
        QCOMPARE(window_->size(), QSize(431, 360));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(window_->minimumSize(), QSize(431, 360));
        QCOMPARE(window_->maximumSize(), QSize(431, 360));
        QCOMPARE(window_->pos(), QPoint(197, 154));
        const auto flags = window_->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

        // The window is shown before the geometry of its parts is read, since Qt lays out a main
        // window's parts when it is shown.
        showActive();
        QCOMPARE(control<QMenuBar>("MainMenu1")->geometry(), QRect(0, 0, 431, 20));
        // The heights fill the window without a gap: 20 for the menu bar, 317 for the middle and
        // 23 for the status bar make 360.
        QCOMPARE(window_->centralWidget()->geometry(), QRect(0, 20, 431, 317));
        auto* statusBar = control<QStatusBar>("StatusBar1");
        QCOMPARE(statusBar->geometry(), QRect(0, 337, 431, 23));
        QVERIFY(!statusBar->isSizeGripEnabled());
        const auto panel0 = statusBar->findChild<QLabel*>(QStringLiteral("Panel0"));
        const auto panel1 = statusBar->findChild<QLabel*>(QStringLiteral("Panel1"));
        QCOMPARE(panel0->geometry(), QRect(0, 0, 260, 23));
        // The second panel starts where the first ends, and 260 + 171 gives the full width of 431.
        QCOMPARE(panel1->geometry(), QRect(260, 0, 171, 23));
        QCOMPARE(panel0->alignment(), Qt::AlignCenter);
        QCOMPARE(panel1->alignment(), Qt::AlignCenter);
        QCOMPARE(control<QLabel>("Image1")->pixmap().size(), QSize(431, 96));
    }

    void fontIsCalibriAt13Pixels()
    {
        // QFont reports the family that was asked for, whether it is installed or not. QFontInfo,
        // used below, reports the family that text is really drawn with, so the two checks answer
        // different questions.
        const QFont font = nickname()->font();
        QCOMPARE(font.family(), QStringLiteral("Calibri"));
        QCOMPARE(font.pixelSize(), 13);
        // Carlito (fonts-crosextra-carlito) has Calibri's metrics; any other
        // stand-in would move the texts.
        const QString drawnWith = QFontInfo(font).family();
        QVERIFY2(drawnWith == u"Calibri" || drawnWith == u"Carlito", qPrintable(drawnWith));
        // Equality with the window's font shows that these controls have no font of their own.
        QCOMPARE(locations()->font(), window_->font());
        QCOMPARE(control<QStatusBar>("StatusBar1")->font(), window_->font());
    }

    void controlsSitAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        // When true, `place` counts from the client area of the group box, and the test adds
        // kClientArea before comparing.
        QTest::addColumn<bool>("inGroupBox");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Image1") << "Image1" << QRect(0, 0, 431, 96) << false << "";
        QTest::newRow("GroupBox1") << "GroupBox1" << QRect(9, 112, 152, 194) << false << "Trade Location";
        QTest::newRow("lstLocation") << "lstLocation" << QRect(13, 16, 118, 144) << true << "";
        QTest::newRow("GroupBox2") << "GroupBox2" << QRect(179, 112, 237, 75) << false << "Your Pok\u00e9mon";
        QTest::newRow("Label1") << "Label1" << QRect(41, 21, 45, 16) << true << "Species:";
        QTest::newRow("cmbyourpoke") << "cmbyourpoke" << QRect(91, 14, 122, 23) << true << "";
        QTest::newRow("GroupBox3") << "GroupBox3" << QRect(179, 193, 237, 113) << false << "Offered Pok\u00e9mon";
        QTest::newRow("Label3") << "Label3" << QRect(41, 23, 45, 16) << true << "Species:";
        QTest::newRow("cmbtradepoke") << "cmbtradepoke" << QRect(91, 16, 122, 23) << true << "";
        QTest::newRow("Label2") << "Label2" << QRect(28, 63, 58, 16) << true << "Nickname:";
        QTest::newRow("txtNickname") << "txtNickname" << QRect(91, 56, 122, 23) << true << "";
    }
    void controlsSitAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(bool, inGroupBox);
        QFETCH(QString, caption);
        auto* widget = control<QWidget>(qPrintable(name));
        // For lstLocation, (13, 16) in the client area becomes (15, 32) in the group box, while
        // the size stays 118 by 144.
        QCOMPARE(widget->geometry(), inGroupBox ? place.translated(kClientArea) : place);
        QCOMPARE(qobject_cast<QGroupBox*>(widget->parentWidget()) != nullptr, inGroupBox);
        if (auto* box = qobject_cast<QGroupBox*>(widget)) QCOMPARE(box->title(), caption);
        // Image1 is a label as well, but its row has an empty caption, so its text is not
        // compared. For widgets that are neither group box nor label the caption column has no
        // effect.
        if (auto* label = qobject_cast<QLabel*>(widget); label && !caption.isEmpty()) QCOMPARE(label->text(), caption);
    }

    // The focus chain is a ring that also holds widgets Tab passes over, so the walk keeps those
    // with a Tab focus policy and stops when it is back at the list. The loop tests at its end
    // because it starts on the very widget that ends it.
    void tabOrderFollowsTheGroupBoxes()
    {
        QStringList order;
        QWidget* widget = locations();
        do {
            if (widget->focusPolicy() & Qt::TabFocus) order << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != locations());
        QCOMPARE(order, (QStringList{"lstLocation", "cmbyourpoke", "cmbtradepoke", "txtNickname"}));
    }

    void menusHoldTheirItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hasIcon");
        QTest::newRow("mnuOpen") << "mnuOpen" << "mnuFile" << "Open ROM..." << QKeySequence(Qt::CTRL | Qt::Key_O) << true << true;
        // Save starts disabled, because these rows look at a new window with no ROM open.
        QTest::newRow("mnuSave") << "mnuSave" << "mnuFile" << "Save ROM" << QKeySequence(Qt::CTRL | Qt::Key_S) << false << true;
        QTest::newRow("mnuBreak") << "mnuBreak" << "mnuFile" << "" << QKeySequence() << true << false;
        QTest::newRow("mnuQuit") << "mnuQuit" << "mnuFile" << "Quit" << QKeySequence(Qt::ALT | Qt::Key_F4) << true << true;
        QTest::newRow("mnuGamePreview") << "mnuGamePreview" << "mnuView" << "Game Preview" << QKeySequence(Qt::Key_F5) << true << false;
        QTest::newRow("mnuAbout") << "mnuAbout" << "mnuHelp" << "About Kelvane" << QKeySequence() << true << true;
    }
    void menusHoldTheirItems()
    {
        QFETCH(QString, name);
        QFETCH(QString, menu);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, enabled);
        QFETCH(bool, hasIcon);
        auto* item = action(qPrintable(name));
        QVERIFY(control<QMenu>(qPrintable(menu))->actions().contains(item));
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->shortcut(), shortcut);
        QCOMPARE(item->isEnabled(), enabled);
        // mnuBreak is an ordinary item with an empty caption. Turning it into a separator would
        // leave its other columns as they are but fail here.
        QVERIFY(!item->isSeparator());
        QCOMPARE(!item->icon().isNull(), hasIcon);
        // A QIcon made from a missing file is not null, yet it yields no pixmap. Asking for one at
        // 16 pixels shows that the image really loads.
        if (hasIcon) QVERIFY(!item->icon().pixmap(16, 16).isNull());
    }

    void menuBarHasFileViewHelp()
    {
        QStringList titles;
        for (auto* menu : control<QMenuBar>("MainMenu1")->actions()) titles << menu->text();
        // text() keeps the ampersand that marks the mnemonic letter. Comparing whole lists also
        // pins the order of the menus and items.
        QCOMPARE(titles, (QStringList{"&File", "&View", "&Help"}));
        QStringList items;
        for (auto* item : control<QMenu>("mnuFile")->actions()) items << item->objectName();
        QCOMPARE(items, (QStringList{"mnuOpen", "mnuSave", "mnuBreak", "mnuQuit"}));
    }

    void startsWithNoRom()
    {
        verifyShowsNoTrade(QStringLiteral("No ROM Loaded"));
        for (auto* list : {yourPoke(), tradePoke()}) {
            QVERIFY(!list->isEditable());
            QCOMPARE(list->count(), rom::kSpeciesCount);
            for (int i = 0; i < rom::kSpeciesCount; ++i) {
                // The position in the combo box must equal the position in speciesTable(), because
                // the tests, like the sample trades, name species by that index: 151 is Mew.
                QCOMPARE(list->itemText(i), QString::fromUtf8(rom::speciesTable()[static_cast<std::size_t>(i)].name.data()));
            }
            QCOMPARE(list->view()->sizeHintForRow(0), 15);
        }
        QCOMPARE(nickname()->alignment(), Qt::AlignCenter);
    }

    void blankItemDoesNothing()
    {
        // The item is enabled, so the trigger would reach a handler if one did something.
        action("mnuBreak")->trigger();
        QVERIFY(prompts_->boxes.empty());
        QVERIFY(prompts_->openRequests.empty());
        verifyShowsNoTrade(QStringLiteral("No ROM Loaded"));
    }

    void ctrlSDoesNothingWithoutRom()
    {
        showActive();
        QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(prompts_->boxes.empty());
        // The same window does answer its other shortcut.
        QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
        // No file is scripted, so the dialog counts as cancelled; the recorded request alone shows
        // that the key arrived.
        QCOMPARE(prompts_->openRequests.size(), std::size_t{1});
    }

    // Two ROMs are opened in one window, so that the second must replace the first list and not
    // add to it: after Red's nine rows, Yellow has to show seven. The Blue row opens the same game
    // twice under the same file name.
    void openShowsTheGamesLocations_data()
    {
        QTest::addColumn<char>("firstLetter");
        QTest::addColumn<char>("secondLetter");
        QTest::newRow("Red, then Yellow") << 'R' << 'Y';
        QTest::newRow("Yellow, then Red") << 'Y' << 'R';
        QTest::newRow("Blue, then Blue") << 'B' << 'B';
    }
    void openShowsTheGamesLocations()
    {
        QFETCH(char, firstLetter);
        QFETCH(char, secondLetter);
        for (const char letter : {firstLetter, secondLetter}) {
            open(writeRom(std::string(1, letter) + ".gb", traderoms::makeTradeRom(letter)));
            const auto game = letter == 'Y' ? rom::Game::Yellow : letter == 'R' ? rom::Game::Red : rom::Game::Blue;
            QStringList expected;
            for (const auto name : rom::locationNames(game)) expected << QString::fromUtf8(name.data(), qsizetype(name.size()));
            QStringList shown;
            for (int row = 0; row < locations()->count(); ++row) shown << locations()->item(row)->text();
            QCOMPARE(shown, expected);
            // `expected` comes from locationNames() itself, so the fixed counts catch a change in
            // that table which the comparison above would follow.
            QCOMPARE(shown.size(), game == rom::Game::Yellow ? 7 : 9);
            QCOMPARE(panel(1), QString::fromUtf8(rom::gameName(game).data()));
            QVERIFY(action("mnuSave")->isEnabled());
            for (auto* box : groupBoxes()) QVERIFY(box->isEnabled());
            // Opening a ROM selects its first location without a click.
            verifyShowsSampleTrade(game, 0);
        }
        QVERIFY(prompts_->boxes.empty());
    }

    void unsupportedFileClearsTheWindow_data()
    {
        QTest::addColumn<Bytes>("bytes");
        QTest::newRow("lower-case letter") << testimages::makeBytes('r');
        QTest::newRow("unknown letter") << testimages::makeBytes('X');
        // A file of kIdentificationByte bytes ends just before the offset where the letter would
        // be.
        QTest::newRow("too short for the letter") << testimages::makeBytes('R', rom::kIdentificationByte);
        QTest::newRow("empty file") << Bytes{};
        const rom::Release& red = rom::englishRelease(rom::Game::Red);
        const rom::Release& yellow = rom::englishRelease(rom::Game::Yellow);
        // The record furthest into the table belongs to row 2 of the list, since the list does not
        // follow the slot order.
        const auto lastRed = rom::recordOffset(red, rom::tradeLocations(red.game)[2]); // Route 5, slot 9
        QTest::newRow("cut before the last trade record")
            << testimages::makeBytes('R', std::size_t(lastRed + red.layout.recordSize - 1));
        QTest::newRow("Yellow cut at its first record")
            << testimages::makeBytes('Y', std::size_t(yellow.tableOffset + rom::kNicknameByte + 2));
    }
    // A good ROM is opened first, so that the refused file has a list, fields and a save target to
    // clear.
    void unsupportedFileClearsTheWindow()
    {
        QFETCH(Bytes, bytes);
        const Bytes good = traderoms::makeTradeRom('R');
        const auto goodFile = writeRom("good.gb", good);
        const auto badFile = writeRom("bad.gb", bytes);
        open(goodFile);
        open(badFile);

        QCOMPARE(prompts_->boxes.size(), std::size_t{1});
        QCOMPARE(prompts_->boxes[0].kind, QStringLiteral("warning"));
        QCOMPARE(prompts_->boxes[0].caption, QStringLiteral("Warning"));
        QCOMPARE(prompts_->boxes[0].text, QStringLiteral("Invalid ROM.\r\nPlease select a Pok\u00e9mon Red, Blue or Yellow ROM."));
        verifyShowsNoTrade(QStringLiteral("Invalid ROM"));

        showActive();
        QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
        // An unedited save would leave good.gb as it was but add a success box. The unchanged
        // count of boxes therefore shows that Ctrl+S did nothing, which the file comparisons alone
        // could not.
        QCOMPARE(prompts_->boxes.size(), std::size_t{1});
        QCOMPARE(testimages::readFile(goodFile), good);
        QCOMPARE(testimages::readFile(badFile), bytes);
    }

    // Even with nothing edited, a save reports success, and the file must stay the same byte for
    // byte.
    void unchangedSaveKeepsTheFile()
    {
        const Bytes before = traderoms::makeTradeRom('R');
        const auto file = writeRom("red.gb", before);
        open(file);
        showActive();
        QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(prompts_->boxes.size(), std::size_t{1});
        QCOMPARE(prompts_->boxes[0].kind, QStringLiteral("information"));
        QCOMPARE(prompts_->boxes[0].caption, QStringLiteral("Information"));
        QCOMPARE(prompts_->boxes[0].text, QStringLiteral("Trade Data saved successfully!"));
        QCOMPARE(testimages::readFile(file), before);
        verifyShowsSampleTrade(rom::Game::Red, 0);
    }

    void savesEachEditedField_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("givenSpecies");   // -1: left as shown
        QTest::addColumn<int>("offeredSpecies"); // -1: left as shown
        QTest::addColumn<QString>("typed");      // empty: box left as shown
        QTest::addColumn<ByteChanges>("changes");
        QTest::addColumn<QString>("shownAfter");

        // 0x8F, 0x88, 0x8F spell PIP, the nickname stored at row 0. The rows that change just a
        // species expect these bytes and the terminators after them, with one species byte
        // replaced.
        const auto pip = [] { return nicknameBytes({0x8F, 0x88, 0x8F}); };
        // Record byte 0 holds the species the player gives and byte 1 the species offered. Mew at
        // offset 0 makes the change 0 -> 0x15.
        auto withSpecies = [&](rom::Offset at, std::uint8_t code) {
            auto changes = pip();
            changes[at] = code;
            return changes;
        };
        QTest::newRow("your species: Mew") << 0 << 151 << -1 << "" << withSpecies(0, 0x15) << "PIP";
        QTest::newRow("offered species: Bulbasaur") << 0 << -1 << 1 << "" << withSpecies(1, 0x99) << "PIP";
        QTest::newRow("offered species: Missingno.") << 0 << -1 << 0 << "" << withSpecies(1, 0x00) << "PIP";
        // The two leading spaces are trimmed before encoding, so three letter codes are written
        // and the box then shows ASH without them.
        QTest::newRow("nickname with leading spaces") << 0 << -1 << -1 << "  ASH"
                                                      << nicknameBytes({0x80, 0x92, 0x87}) << "ASH";
        QTest::newRow("nickname with a space") << 0 << -1 << -1 << "Mr Mime"
                                               << nicknameBytes({0x8C, 0xB1, 0x7F, 0x8C, 0xA8, 0xAC, 0xA4}) << "Mr Mime";
        QTest::newRow("nickname of ten letters") << 0 << -1 << -1 << "ABCDEFGHIJ"
                                                 << nicknameBytes({0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89})
                                                 << "ABCDEFGHIJ";
        QTest::newRow("nickname with an accent") << 0 << -1 << -1 << "Ren\u00e9e"
                                                 << nicknameBytes({0x91, 0xA4, 0xAD, 0xBA, 0xA4}) << "Ren\u00e9e";
        QTest::newRow("nickname with the game's signs") << 0 << -1 << -1 << "NIDO\u2642(X)$5"
                                                        << nicknameBytes({0x8D, 0x88, 0x83, 0x8E, 0xEF, 0x9A, 0x97, 0x9B, 0xF0, 0xFB})
                                                        << "NIDO\u2642(X)$5";
        // # is written as 0xF5, which the game's character table reads back as the female sign, so
        // the box shows other text after the save than was typed.
        QTest::newRow("nickname with #") << 0 << -1 << -1 << "A#" << nicknameBytes({0x80, 0xF5}) << "A\u2640";
        // @ is written as the terminator, but the letters after it are still written: 0x80, 0x81,
        // the terminator, 0x82, 0x83. Reading stops at the terminator, so the box shows AB.
        QTest::newRow("nickname cut by @") << 0 << -1 << -1 << "AB@CD" << nicknameBytes({0x80, 0x81, rom::kTerminator, 0x82, 0x83}) << "AB";
        QTest::newRow("all three at Vermillion City")
            << 3 << 25 << 63 << "Kit" << [] {
                   // The lambda is called on the spot, because the row needs one value while the
                   // map takes several statements to fill. Species 25 has code 0x54 and species 63
                   // has code 0x94.
                   auto changes = nicknameBytes({0x8A, 0xA8, 0xB3});
                   changes[0] = 0x54;
                   changes[1] = 0x94;
                   return changes;
               }() << "Kit";
    }
    void savesEachEditedField()
    {
        QFETCH(int, row);
        QFETCH(int, givenSpecies);
        QFETCH(int, offeredSpecies);
        QFETCH(QString, typed);
        QFETCH(ByteChanges, changes);
        QFETCH(QString, shownAfter);

        const Bytes before = traderoms::makeTradeRom('R');
        const auto file = writeRom("red.gb", before);
        open(file);
        showActive();
        // Row 0 is already current after opening, so no click is needed for it.
        if (row != 0) clickRow(row);
        if (givenSpecies >= 0) yourPoke()->setCurrentIndex(givenSpecies);
        if (offeredSpecies >= 0) tradePoke()->setCurrentIndex(offeredSpecies);
        if (!typed.isEmpty()) {
            // The box takes ten characters, so the stored name has to go first or the typed text
            // would not fit.
            nickname()->clear();
            typeText(nickname(), typed);
        }
        action("mnuSave")->trigger();

        QCOMPARE(prompts_->boxes.size(), std::size_t{1});
        QCOMPARE(prompts_->boxes[0].kind, QStringLiteral("information"));
        // Compares the whole file, so a byte written to another location's record or outside the
        // table fails too.
        verifyFile(file, before, recordOffset(rom::Game::Red, row), changes);
        // The location is shown again as now stored.
        QCOMPARE(locations()->currentRow(), row);
        QCOMPARE(nickname()->text(), shownAfter);
        QCOMPARE(panel(0), offsetText(recordOffset(rom::Game::Red, row)));
    }

    void choosingALocationDiscardsEdits_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("another location, then back") << "away and back";
        QTest::newRow("click on the selected row") << "click selected";
        QTest::newRow("arrow down, then up") << "arrows";
    }
    void choosingALocationDiscardsEdits()
    {
        QFETCH(QString, how);
        open(writeRom("red.gb", traderoms::makeTradeRom('R')));
        showActive();
        yourPoke()->setCurrentIndex(151);
        tradePoke()->setCurrentIndex(151);
        nickname()->setText(QStringLiteral("EDITED"));
        if (how == "away and back") {
            clickRow(2);
            // Checks the stop in between as well, so that the return to row 0 is a real change of
            // location.
            verifyShowsSampleTrade(rom::Game::Red, 2);
            clickRow(0);
        } else if (how == "click selected") {
            // The current row does not change here, so the window has to react to the click itself
            // to show the stored trade again.
            clickRow(0);
        } else {
            locations()->setFocus();
            QTest::keyClick(locations(), Qt::Key_Down);
            verifyShowsSampleTrade(rom::Game::Red, 1);
            QTest::keyClick(locations(), Qt::Key_Up);
        }
        verifyShowsSampleTrade(rom::Game::Red, 0);
    }

    void arrowKeysShowEveryLocation()
    {
        open(writeRom("yellow.gb", traderoms::makeTradeRom('Y')));
        showActive();
        locations()->setFocus();
        // Starts at 1 because opening already shows row 0; six presses reach row 6, the last of
        // Yellow's seven.
        for (int row = 1; row < 7; ++row) {
            QTest::keyClick(locations(), Qt::Key_Down);
            verifyShowsSampleTrade(rom::Game::Yellow, row);
        }
        QTest::keyClick(locations(), Qt::Key_Home);
        verifyShowsSampleTrade(rom::Game::Yellow, 0);
    }

    void openThatChoosesNoFileKeepsTheSaveTarget_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("cancelled") << false;
        QTest::newRow("refused: read-only file") << true;
    }
    void openThatChoosesNoFileKeepsTheSaveTarget()
    {
        QFETCH(bool, refused);
        const Bytes before = traderoms::makeTradeRom('R');
        const auto file = writeRom("red.gb", before);
        open(file);
        if (refused) {
            // A Yellow ROM is used so that loading it by mistake would change the fields and the
            // offset that are checked below.
            const auto readOnly = writeRom("read-only.gb", traderoms::makeTradeRom('Y'));
            std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
            open(readOnly);
            QCOMPARE(prompts_->boxes.back().kind, QStringLiteral("refusal"));
        } else {
            action("mnuOpen")->trigger(); // nothing scripted: the user cancels
        }
        QCOMPARE(prompts_->openRequests.size(), std::size_t{2});
        verifyShowsSampleTrade(rom::Game::Red, 0);
        nickname()->setText(QStringLiteral("KEPT"));
        action("mnuSave")->trigger();
        // The four codes for KEPT land in red.gb, which shows that neither a cancelled nor a
        // refused choice moved the save target.
        verifyFile(file, before, recordOffset(rom::Game::Red, 0), nicknameBytes({0x8A, 0x84, 0x8F, 0x93}));
    }

    void failedSaveReportsOnlyTheError()
    {
        const auto folder = *folder_ / "roms";
        std::filesystem::create_directory(folder);
        const Bytes before = traderoms::makeTradeRom('R');
        const auto file = folder / "red.gb";
        testimages::writeFile(file, before);
        open(file);
        // The folder goes away, which stops even root from writing there.
        std::filesystem::rename(folder, *folder_ / "gone");
        tradePoke()->setCurrentIndex(151);
        nickname()->setText(QStringLiteral(" \u00e9"));
        action("mnuSave")->trigger();

        // A failed write must end the save before the success box, so the error is the one box
        // recorded.
        QCOMPARE(prompts_->boxes.size(), std::size_t{1});
        QCOMPARE(prompts_->boxes[0].kind, QStringLiteral("error"));
        QCOMPARE(prompts_->boxes[0].caption, QStringLiteral("Kelvane"));
        QVERIFY2(prompts_->boxes[0].text.contains(path(file)), qPrintable(prompts_->boxes[0].text));
        // Not shown again from the image: the trimmed text stays as typed.
        QCOMPARE(nickname()->text(), QStringLiteral("\u00e9"));
        QCOMPARE(tradePoke()->currentIndex(), 151);

        // The image kept the new trade: the next save writes it.
        std::filesystem::rename(*folder_ / "gone", folder);
        tradePoke()->setCurrentIndex(1);
        nickname()->setText(QStringLiteral("A"));
        // Read before the second save, to show that the failed one left the file as it was.
        const auto stored = testimages::readFile(file);
        QCOMPARE(stored, before);
        action("mnuSave")->trigger();
        QCOMPARE(prompts_->boxes.back().kind, QStringLiteral("information"));
        auto changes = nicknameBytes({0x80});
        // Both edited fields were set again, so the expected bytes are Bulbasaur's 0x99 and the
        // letter A, 0x80. Nothing of the first attempt, Mew and the accented letter, may remain.
        changes[1] = 0x99;
        verifyFile(file, before, recordOffset(rom::Game::Red, 0), changes);
    }

    void failedOpenBringsBackWhatWasThere_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file in an existing folder") << "missing.gb";
        QTest::newRow("a folder") << "folder.gb";
    }
    void failedOpenBringsBackWhatWasThere()
    {
        QFETCH(QString, name);
        // The folder is made for both rows, but just the "a folder" row tries to open it.
        std::filesystem::create_directory(*folder_ / "folder.gb");
        const Bytes before = traderoms::makeTradeRom('Y');
        const auto file = writeRom("yellow.gb", before);
        open(file);
        showActive();
        clickRow(1);
        nickname()->setText(QStringLiteral("UNSAVED"));

        const auto failing = *folder_ / name.toStdString();
        // The dialog does return a file here and the failure comes while reading it, so the window
        // must still hold the old game, row and unsaved text afterwards.
        open(failing);
        QCOMPARE(prompts_->boxes.size(), std::size_t{1});
        QCOMPARE(prompts_->boxes[0].kind, QStringLiteral("error"));
        QCOMPARE(prompts_->boxes[0].caption, QStringLiteral("Kelvane"));
        QVERIFY2(prompts_->boxes[0].text.contains(path(failing)), qPrintable(prompts_->boxes[0].text));

        QCOMPARE(panel(1), QStringLiteral("Pok\u00e9mon Yellow"));
        QCOMPARE(locations()->count(), 7);
        QCOMPARE(locations()->currentRow(), 1);
        QCOMPARE(nickname()->text(), QStringLiteral("UNSAVED"));
        QVERIFY(action("mnuSave")->isEnabled());
        action("mnuSave")->trigger();
        // The save goes to yellow.gb at row 1 and holds the seven codes of UNSAVED, so both the
        // save target and the edit outlived the failed open.
        verifyFile(file, before, recordOffset(rom::Game::Yellow, 1),
                   nicknameBytes({0x94, 0x8D, 0x92, 0x80, 0x95, 0x84, 0x83}));
        // The save must not have created the missing file. A check for mere existence would fail
        // in the other row, where a folder has that name.
        QVERIFY(!std::filesystem::is_regular_file(failing));
        // The game is still known: the locations still show their trades.
        clickRow(2);
        verifyShowsSampleTrade(rom::Game::Yellow, 2);
    }

    void codeWithoutSpeciesIsKept_data()
    {
        QTest::addColumn<int>("byte"); // +0 your species, +1 offered species
        QTest::addColumn<int>("code");
        QTest::newRow("your species 0x1F") << 0 << 0x1F;
        QTest::newRow("offered species 0xBF") << 1 << 0xBF;
    }
    void codeWithoutSpeciesIsKept()
    {
        QFETCH(int, byte);
        QFETCH(int, code);
        Bytes before = traderoms::makeTradeRom('R');
        const rom::Offset record = recordOffset(rom::Game::Red, 1);
        before[static_cast<std::size_t>(record + byte)] = static_cast<std::uint8_t>(code);
        const auto file = writeRom("red.gb", before);
        open(file);
        showActive();
        // Row 0 has a known species in both boxes, so the -1 found below must come from row 1's
        // code and not from a box that was empty before.
        QVERIFY(yourPoke()->currentIndex() >= 0 && tradePoke()->currentIndex() >= 0);

        clickRow(1);
        auto* unknown = byte == 0 ? yourPoke() : tradePoke();
        auto* known = byte == 0 ? tradePoke() : yourPoke();
        QCOMPARE(unknown->currentIndex(), -1);
        QCOMPARE(known->currentIndex(), byte == 0 ? sampleTrade(1).offeredSpecies : sampleTrade(1).givenSpecies);
        action("mnuSave")->trigger();
        // With nothing chosen in the box there is no index to turn into a code, so a save has to
        // leave the stored byte alone. The whole file is compared.
        QCOMPARE(testimages::readFile(file), before);
        QCOMPARE(unknown->currentIndex(), -1);

        unknown->setCurrentIndex(151);
        action("mnuSave")->trigger();
        // Once a species is chosen it replaces the unknown code: the one byte becomes 0x15 for
        // Mew, and the nickname, not edited, is not rewritten.
        verifyFile(file, before, record, {{byte, 0x15}});
    }

    void nicknameBoxCutsStoredText_data()
    {
        QTest::addColumn<Bytes>("stored"); // from +3, with the terminator
        QTest::addColumn<QString>("shown");
        QTest::addColumn<ByteChanges>("savedEdited"); // after the last character is deleted
        // Each 0x52 is one byte that shows as the four letters HIRO, so three of them make twelve
        // letters, and the box keeps ten. Deleting the last leaves HIROHIROH, which is saved as
        // nine single letter codes and no longer as 0x52.
        QTest::newRow("HIRO three times") << Bytes{0x52, 0x52, 0x52, rom::kTerminator} << "HIROHIROHI"
                                          << nicknameBytes({0x87, 0x88, 0x91, 0x8E, 0x87, 0x88, 0x91, 0x8E, 0x87});
        QTest::newRow("POK\u00e9 three times") << Bytes{0x54, 0x54, 0x54, rom::kTerminator} << "POK\u00e9POK\u00e9PO"
                                               << nicknameBytes({0x8F, 0x8E, 0x8A, 0xBA, 0x8F, 0x8E, 0x8A, 0xBA, 0x8F});
        // Deleting the A leaves a single space, which is trimmed away, so the saved name consists
        // of terminators alone.
        QTest::newRow("a space first") << Bytes{0x7F, 0x80, rom::kTerminator} << " A" << nicknameBytes({});
    }
    // A name the box cuts is kept as stored until the user edits it.
    void nicknameBoxCutsStoredText()
    {
        QFETCH(Bytes, stored);
        QFETCH(QString, shown);
        QFETCH(ByteChanges, savedEdited);
        Bytes before = traderoms::makeTradeRom('B');
        const rom::Offset record = recordOffset(rom::Game::Blue, 0);
        // Writes just the listed bytes over the sample name. What follows the stored terminator
        // stays as it was and must also survive an unedited save.
        std::copy(stored.begin(), stored.end(), before.begin() + record + rom::kNicknameByte);
        const auto file = writeRom("blue.gb", before);
        open(file);
        QCOMPARE(nickname()->text(), shown);
        action("mnuSave")->trigger();
        // An empty change list means the file must equal `before`: cutting the text for display
        // does not count as an edit.
        verifyFile(file, before, record, {});

        // An edit that leaves the text as it was shown writes nothing either.
        nickname()->setText(shown + QStringLiteral("X"));
        nickname()->setText(shown);
        action("mnuSave")->trigger();
        verifyFile(file, before, record, {});

        showActive();
        nickname()->setFocus();
        // End puts the cursor behind the last character shown, so that Backspace removes that one.
        QTest::keyClick(nickname(), Qt::Key_End);
        QTest::keyClick(nickname(), Qt::Key_Backspace);
        action("mnuSave")->trigger();
        verifyFile(file, before, record, savedEdited);
    }

    void nicknameBoxTakesTenCharacters_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("cursorHome");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("an eleventh letter") << "" << false << "ABCDEFGHIJK" << "" << "ABCDEFGHIJ";
        // Nine letters leave one place free, so the emoji is turned away for what it is and not
        // for lack of room.
        QTest::newRow("an emoji typed is refused") << "" << false << "ABCDEFGHI" + emoji << "" << "ABCDEFGHI";
        // The ten signs up to the multiplication sign fill the box, so / and $ find no room. The
        // sign $ itself is accepted, as the last row shows.
        QTest::newRow("the game's signs typed") << "" << false << "\u00e9()[]:;\u2642\u2640\u00d7/$" << ""
                                                << "\u00e9()[]:;\u2642\u2640\u00d7";
        // Each key is judged by itself: the two letters in the middle are dropped, while N and o
        // are taken.
        QTest::newRow("\u00f1 and \u00e4 typed are refused") << "" << false << "N\u00f1\u00e4o" << "" << "No";
        QTest::newRow("an emoji as the eleventh") << "" << false << "ABCDEFGHIJ" + emoji << "" << "ABCDEFGHIJ";
        QTest::newRow("eleven accented letters") << "" << false << QString(11, QChar(0xE9)) << "" << QString(10, QChar(0xE9));
        // A full box takes no further letter at its start either; the last letter is not pushed
        // out to make room.
        QTest::newRow("typing at the start of a full box") << "ABCDEFGHIJ" << true << "X" << "" << "ABCDEFGHIJ";
        // Three letters are there already, so the first seven of the paste, D to J, go in and the
        // rest is cut.
        QTest::newRow("a paste cut to fit") << "ABC" << false << "" << "DEFGHIJKLMNOP" << "ABCDEFGHIJ";
        // A paste is taken or refused as a whole: the C alone would fit, but it stays out together
        // with the emoji.
        QTest::newRow("a paste with an emoji is refused") << "AB" << false << "" << "C" + emoji << "AB";
        QTest::newRow("a paste of the game's signs") << "" << false << "" << "$5 NIDO\u2642!" << "$5 NIDO\u2642!";
    }
    void nicknameBoxTakesTenCharacters()
    {
        QFETCH(QString, start);
        QFETCH(bool, cursorHome);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        open(writeRom("red.gb", traderoms::makeTradeRom('R')));
        showActive();
        // setText() replaces the sample ROM's nickname, so each row starts from its own text,
        // which may be empty.
        nickname()->setText(start);
        nickname()->setFocus();
        QTest::keyClick(nickname(), cursorHome ? Qt::Key_Home : Qt::Key_End);
        typeText(nickname(), typed);
        // The clipboard is left alone in rows that just type, where `pasted` is empty.
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(nickname(), Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(nickname()->text(), shown);
    }

    void quitClosesTheWindow_data()
    {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("Quit") << false;
        QTest::newRow("Alt+F4") << true;
    }
    void quitClosesTheWindow()
    {
        QFETCH(bool, byShortcut);
        open(writeRom("red.gb", traderoms::makeTradeRom('R')));
        nickname()->setText(QStringLiteral("UNSAVED"));
        // The window has to be visible before it is told to quit, or the check that it is hidden
        // would pass without anything having happened.
        showActive();
        if (byShortcut) {
            QTest::keyClick(window_.get(), Qt::Key_F4, Qt::AltModifier);
        } else {
            action("mnuQuit")->trigger();
        }
        QVERIFY(!window_->isVisible());
        QCOMPARE(prompts_->boxes.size(), std::size_t{0}); // no question about unsaved changes
    }

    void aboutShowsTheAboutWindow()
    {
        TfrmAbout about(window_.get());
        // The menu action reaches the About window through this global pointer. It is set to a
        // local object for the one trigger and cleared again before that object is destroyed, so
        // that it never points to a dead window.
        frmAbout = &about;
        action("mnuAbout")->trigger();
        frmAbout = nullptr;
        QCOMPARE(prompts_->boxes.size(), std::size_t{1});
        QCOMPARE(prompts_->boxes[0].kind, QStringLiteral("window"));
        QCOMPARE(prompts_->boxes[0].caption, QStringLiteral("About Kelvane"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
