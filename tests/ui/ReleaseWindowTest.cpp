// The main window on images of every official release, built from the
// releases' facts: what it shows, what it refuses, and that a save changes
// only what the user changed.
#include "MainWindowFixture.h"
#include "ScriptedPrompts.h"
#include "core/TradeRecords.h"
#include "tests/support/ReleaseFacts.h"
#include "tests/support/TestImages.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using Bytes = std::vector<std::uint8_t>;

namespace {

// Pads the expected name bytes below: after the last character, the rest of a name field holds
// this value.
constexpr std::uint8_t kEnd = rom::kTerminator;

// Only the digits go through toUpper, so the caption keeps its mixed case. An offset of 0xABC
// gives "Trade Data Offset: $ABC", with no leading zeros.
QString offsetText(rom::Offset offset)
{
    return QStringLiteral("Trade Data Offset: $") + QString::number(offset, 16).toUpper();
}

} // namespace

// Each test builds the expected bytes or texts from the facts, works the window's controls by
// object name and then reads the window or the file back. A list row is not a record slot: row 6
// of Japanese Blue is slot 7, so records are looked up through the slot in rom::tradeLocations.
class ReleaseWindowTest : public QObject, protected MainWindowFixture {
    Q_OBJECT

    QListWidget* locations() const { return control<QListWidget>("lstLocation"); }
    QLineEdit* nickname() const { return control<QLineEdit>("txtNickname"); }
    // The name is the same for every image, so a test that opens several must finish with one file
    // before it opens the next.
    std::filesystem::path openImage(const Bytes& bytes)
    {
        const auto file = writeRom("rom.gb", bytes);
        open(file);
        return file;
    }
    void save() { control<QAction>("mnuSave")->trigger(); }
    // Sends one key event per character, so the field accepts or refuses each one on its own, as
    // with real typing. Going through UCS-4 keeps a surrogate pair together in one event. The key
    // code is unknown because the event's text carries the character.
    void typeIntoNickname(const QString& text)
    {
        window_->show();
        window_->activateWindow();
        // Keyboard focus takes effect only in an active window, so the activation is awaited
        // before the focus is set.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        nickname()->setFocus();
        for (const char32_t character : text.toUcs4()) {
            QTest::sendKeyEvent(QTest::Click, nickname(), Qt::Key_unknown, QString::fromUcs4(&character, 1),
                                Qt::NoModifier);
        }
    }

private slots:
    // Qt Test calls this before every data row as well as every plain test, so no row sees the
    // window or the recorded boxes of another.
    void init() { createWindow(); }
    void cleanup() { destroyWindow(); }

    // Every location of every release, as built and as a hack leaves it (its
    // checksum changed, one trade given a species no list row has): its own
    // name, species and offset shown, and a save without edits leaves the
    // file byte for byte.
    void everyReleaseShowsItsTradesAndSavesNothingUnasked_data()
    {
        QTest::addColumn<bool>("modified");
        QTest::newRow("as built") << false;
        QTest::newRow("modified") << true;
    }
    void everyReleaseShowsItsTradesAndSavesNothingUnasked()
    {
        QFETCH(bool, modified);
        constexpr int kOddSlot = 6;            // the Cerulean City trade of Red and Blue
        constexpr std::uint8_t kNoRow = 0x1F; // a species code the lists have no row for
        for (const auto& facts : facts::releases()) {
            // A release without records has nothing to compare, and the at() calls below would
            // throw on it.
            if (facts.records.empty()) continue;
            const QString label = QString::fromStdString(facts::label(facts));
            Bytes before = facts::makeImage(facts);
            if (modified) {
                // Flipping all eight bits makes the byte differ whatever value the image was built
                // with.
                before[rom::kGlobalChecksumByte] ^= 0xFF;
                before[std::size_t(facts.records.at(kOddSlot).offset + rom::kGivenSpeciesByte)] = kNoRow;
            }
            // The file is compared with this modified image, so a save that repaired the checksum
            // or the odd species would fail.
            const auto file = openImage(before);
            const auto& locationsOfGame = rom::tradeLocations(facts::game(facts));
            QCOMPARE(locations()->count(), static_cast<int>(locationsOfGame.size()));
            for (int row = 0; row < locations()->count(); ++row) {
                locations()->setCurrentRow(row);
                const auto& record = facts.records.at(static_cast<std::size_t>(locationsOfGame[row].slot));
                const bool odd = modified && record.slot == kOddSlot;
                QVERIFY2(nickname()->text() == QString::fromStdString(record.name), qPrintable(label));
                // A combo box reports -1 when no row is selected, which is how a species without a
                // row must appear. Otherwise the number from dexNumber is itself the row index.
                QCOMPARE(control<QComboBox>("cmbyourpoke")->currentIndex(), odd ? -1 : facts::dexNumber(record.give));
                QCOMPARE(control<QComboBox>("cmbtradepoke")->currentIndex(), facts::dexNumber(record.get));
                QCOMPARE(panel(0), offsetText(record.offset));
                // Saving after every selection shows that filling the controls for a location does
                // not count as an edit. The saves go to one file, so a stray byte fails at the row
                // that wrote it.
                save();
                QVERIFY2(testimages::readFile(file) == before, qPrintable(label + QStringLiteral(" row %1").arg(row)));
            }
        }
        // The boxes of all releases add up here. Without this check the loop below would pass on
        // an empty list, even if no save had reported anything.
        QVERIFY(!prompts_->boxes.empty());
        // Opening a modified image must not warn or ask either: a box of another kind fails here.
        for (const auto& box : prompts_->boxes) QCOMPARE(box.kind, QStringLiteral("information"));
    }

    // English releases show the bare game name, the others add their language in brackets. The
    // version is part of the lookup label but not of the text shown.
    void panelNamesTheRelease_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English Red") << "en red 1.0" << "Pok\u00e9mon Red";
        QTest::newRow("French Red") << "fr red 1.0" << "Pok\u00e9mon Red (French)";
        QTest::newRow("German Yellow") << "de yellow 1.0" << "Pok\u00e9mon Yellow (German)";
        QTest::newRow("Spanish Blue") << "es blue 1.0" << "Pok\u00e9mon Blue (Spanish)";
        QTest::newRow("Italian Red") << "it red 1.0" << "Pok\u00e9mon Red (Italian)";
        QTest::newRow("Japanese Red") << "jp red 1.0" << "Pok\u00e9mon Red (Japanese)";
        QTest::newRow("Japanese Green") << "jp green 1.1" << "Pok\u00e9mon Green (Japanese)";
        QTest::newRow("Japanese Blue") << "jp blue 1.0" << "Pok\u00e9mon Blue (Japanese)";
        QTest::newRow("Japanese Yellow") << "jp yellow 1.2" << "Pok\u00e9mon Yellow (Japanese)";
    }
    void panelNamesTheRelease()
    {
        QFETCH(QString, release);
        QFETCH(QString, shown);
        openImage(facts::makeImage(facts::find(release.toStdString())));
        QCOMPARE(panel(1), shown);
        // The longest name fits its panel.
        const auto* label = control<QStatusBar>("StatusBar1")->findChild<QLabel*>(QStringLiteral("Panel1"));
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) < label->contentsRect().width());
    }

    // The length of each code list is the size of the name field: ten bytes in the Western
    // releases, five in Japanese Red, Green and Yellow, four in Japanese Blue.
    void typedNameLandsInItsRecordOnly_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Bytes>("codes"); // the name bytes a save writes, from +3
        QTest::newRow("French Zo\u00e9") << "fr red 1.0" << "Zo\u00e9"
                                        << Bytes{0x99, 0xAE, 0xBC, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd};
        QTest::newRow("German J\u00fcrgen") << "de blue 1.0" << "J\u00fcrgen"
                                           << Bytes{0x89, 0xC5, 0xB1, 0xA6, 0xA4, 0xAD, kEnd, kEnd, kEnd, kEnd};
        QTest::newRow("Spanish Pe\u00f1a") << "es red 1.0" << "Pe\u00f1a"
                                          << Bytes{0x8F, 0xA4, 0xD2, 0xA0, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd};
        // Only the refused letter is lost: the typed name becomes "Nio", and its three codes are
        // followed by seven terminators. The Spanish row above stores the same letter as 0xD2.
        QTest::newRow("French Yellow, an \u00f1 refused") << "fr yellow 1.0" << "Ni\u00f1o"
                                                          << Bytes{0x8D, 0xA8, 0xAE, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd};
        // The same letter can have another code in another release: this accented e is 0xBA here
        // and 0xBC in the French row.
        QTest::newRow("English Ren\u00e9e") << "en red 1.0" << "Ren\u00e9e"
                                            << Bytes{0x91, 0xA4, 0xAD, 0xBA, 0xA4, kEnd, kEnd, kEnd, kEnd, kEnd};
        QTest::newRow("English Yellow, an \u00f1 refused") << "en yellow 1.0" << "Ni\u00f1o"
                                                           << Bytes{0x8D, 0xA8, 0xAE, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd, kEnd};
        QTest::newRow("Japanese Red \u30d4\u30ab") << "jp red 1.1" << "ピカ" << Bytes{0x41, 0x85, kEnd, kEnd, kEnd};
        QTest::newRow("Japanese Blue \u30d4\u30ab") << "jp blue 1.0" << "ピカ" << Bytes{0x41, 0x85, kEnd, kEnd};
        QTest::newRow("Japanese Green, a Latin letter refused") << "jp green 1.0" << "ピAカ"
                                                                << Bytes{0x41, 0x85, kEnd, kEnd, kEnd};
        // Five kana fill the five bytes, so the name is stored without a terminator.
        QTest::newRow("Japanese Red, a sixth kana refused") << "jp red 1.0" << "ピカチュウだ"
                                                            << Bytes{0x41, 0x85, 0x90, 0xAE, 0x82};
        QTest::newRow("Japanese Blue, a fifth kana refused") << "jp blue 1.0" << "ピカチュウ"
                                                             << Bytes{0x41, 0x85, 0x90, 0xAE};
        // The field has five bytes as in Japanese Red, but only four kana are taken, so the last
        // byte stays a terminator.
        QTest::newRow("Japanese Yellow, a fifth kana refused") << "jp yellow 1.0" << "ピカチュウ"
                                                               << Bytes{0x41, 0x85, 0x90, 0xAE, kEnd};
    }
    void typedNameLandsInItsRecordOnly()
    {
        QFETCH(QString, release);
        QFETCH(QString, typed);
        QFETCH(Bytes, codes);
        const auto& shown = facts::find(release.toStdString());
        Bytes expected = facts::makeImage(shown);
        const auto file = openImage(expected);
        // Any row but the first would do: a save that ignored the selection and wrote to the first
        // location would fail.
        const int row = 1;
        locations()->setCurrentRow(row);
        // Without this the typed characters would join the old name, and its length would count
        // towards the limit.
        nickname()->clear();
        typeIntoNickname(typed);
        save();
        const auto slot = static_cast<std::size_t>(rom::tradeLocations(facts::game(shown))[row].slot);
        // Only the name field of the expected image changes. The whole file is compared, so the
        // save must leave every other byte alone, the checksum included.
        std::copy(codes.begin(), codes.end(), expected.begin() + shown.records.at(slot).offset + rom::kNicknameByte);
        QVERIFY(testimages::readFile(file) == expected);
    }

    // A paste is taken whole or not at all, unlike typing, which drops single characters. Each
    // refused text therefore mixes a plain "a" with one letter the release cannot write.
    void aPasteWithAnUnwritableCharacterIsRefused_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("taken");
        QTest::newRow("German") << "de red 1.0" << "\u00f1a" << "\u00e4";
        QTest::newRow("English") << "en blue 1.0" << "a\u00e4" << "\u00e9\u2642$";
    }
    void aPasteWithAnUnwritableCharacterIsRefused()
    {
        QFETCH(QString, release);
        QFETCH(QString, refused);
        QFETCH(QString, taken);
        openImage(facts::makeImage(facts::find(release.toStdString())));
        nickname()->clear();
        window_->show();
        nickname()->setFocus();
        QApplication::clipboard()->setText(refused);
        QTest::keyClick(nickname(), Qt::Key_V, Qt::ControlModifier);
        // Empty means that not even the writable "a" got in.
        QCOMPARE(nickname()->text(), QString());
        QApplication::clipboard()->setText(taken);
        QTest::keyClick(nickname(), Qt::Key_V, Qt::ControlModifier);
        // The second paste also proves that the shortcut reaches the field, so the empty text
        // before it was a refusal and not a paste that never happened.
        QCOMPARE(nickname()->text(), taken);
    }

    // A name untouched keeps its bytes, so the shared kana never flip script;
    // one edited is written whole, terminators to the end of its field.
    void kanaNamesAreShownWholeAndRewrittenOnlyWhenEdited()
    {
        const auto& blue = facts::find("jp blue 1.0");
        Bytes expected = facts::makeImage(blue);
        const auto file = openImage(expected);
        const int row = 6; // Cinnabar Island (1), slot 7: four kana filling the field
        locations()->setCurrentRow(row);
        QCOMPARE(nickname()->text(), QStringLiteral("さぶろう"));
        save();
        QVERIFY(testimages::readFile(file) == expected);

        nickname()->setText(QStringLiteral("リン"));
        save();
        const auto& record = blue.records.at(7);
        // The two terminators cover the third and fourth kana of the old name, which would
        // otherwise remain behind the new one.
        const Bytes codes{0xD8, 0xAB, kEnd, kEnd};
        std::copy(codes.begin(), codes.end(), expected.begin() + record.offset + rom::kNicknameByte);
        QVERIFY(testimages::readFile(file) == expected);
        // The save must leave the text in the box as it was typed, still in katakana.
        QCOMPARE(nickname()->text(), QStringLiteral("リン"));
    }
};

// Supplies a main function with a QApplication, which the widgets and the clipboard need.
QTEST_MAIN(ReleaseWindowTest)
#include "ReleaseWindowTest.moc"
