// The main window on images of every official release, built from the
// releases' facts: what it shows, what it refuses, and that a save changes
// only what the user changed.
#include "ReleaseFacts.h"
#include "ScriptedPrompts.h"
#include "TestImages.h"
#include "TradeRecords.h"
#include "Unit1.h"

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

const facts::ReleaseFacts& release(const std::string& label)
{
    for (const auto& release : facts::releases()) {
        if (facts::label(release) == label) return release;
    }
    qFatal("no release %s in the facts", label.c_str());
}

QString offsetText(rom::Offset offset)
{
    return QStringLiteral("Trade Data Offset: $") + QString::number(offset, 16).toUpper();
}

} // namespace

class ReleaseWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<testimages::TempFolder> folder_;
    std::unique_ptr<TfrmMain> window_;

    template <typename Control>
    Control* control(const char* name) const
    {
        auto* found = window_->findChild<Control*>(QString::fromLatin1(name));
        if (!found) qFatal("the main window has no %s", name);
        return found;
    }
    QListWidget* locations() const { return control<QListWidget>("lstLocation"); }
    QLineEdit* nickname() const { return control<QLineEdit>("txtNickname"); }
    QString panel(int index) const
    {
        return control<QStatusBar>("StatusBar1")->findChild<QLabel*>(QStringLiteral("Panel%1").arg(index))->text();
    }

    std::filesystem::path open(const Bytes& bytes)
    {
        const auto file = *folder_ / "rom.gb";
        testimages::writeFile(file, bytes);
        prompts_->chosenFiles.push_back(QString::fromStdString(file.string()));
        control<QAction>("mnuOpen")->trigger();
        return file;
    }
    void save() { control<QAction>("mnuSave")->trigger(); }
    void typeIntoNickname(const QString& text)
    {
        window_->show();
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        nickname()->setFocus();
        for (const char32_t character : text.toUcs4()) {
            QTest::sendKeyEvent(QTest::Click, nickname(), Qt::Key_unknown, QString::fromUcs4(&character, 1),
                                Qt::NoModifier);
        }
    }

private slots:
    void init()
    {
        prompts_ = std::make_unique<ScriptedPrompts>();
        folder_ = std::make_unique<testimages::TempFolder>();
        window_ = std::make_unique<TfrmMain>();
    }
    void cleanup()
    {
        window_.reset();
        folder_.reset();
        prompts_.reset();
    }

    // Every location of every western release: its own name, species and
    // offset shown, and a save without edits leaves the file byte for byte.
    void everyWesternReleaseShowsItsTradesAndSavesNothingUnasked()
    {
        for (const auto& facts : facts::releases()) {
            if (facts.language == "jp" || facts.records.empty()) continue;
            const QString label = QString::fromStdString(facts::label(facts));
            const Bytes before = facts::makeImage(facts);
            const auto file = open(before);
            const auto& locationsOfGame = rom::tradeLocations(facts::game(facts));
            QCOMPARE(locations()->count(), static_cast<int>(locationsOfGame.size()));
            for (int row = 0; row < locations()->count(); ++row) {
                locations()->setCurrentRow(row);
                const auto& record = facts.records.at(static_cast<std::size_t>(locationsOfGame[row].slot));
                QVERIFY2(nickname()->text() == QString::fromStdString(record.name), qPrintable(label));
                QCOMPARE(control<QComboBox>("cmbyourpoke")->currentIndex(), facts::dexNumber(record.give));
                QCOMPARE(control<QComboBox>("cmbtradepoke")->currentIndex(), facts::dexNumber(record.get));
                QCOMPARE(panel(0), offsetText(record.offset));
                save();
                QVERIFY2(testimages::readFile(file) == before, qPrintable(label + QStringLiteral(" row %1").arg(row)));
            }
        }
        QVERIFY(!prompts_->boxes.empty());
        for (const auto& box : prompts_->boxes) QCOMPARE(box.kind, QStringLiteral("information"));
    }

    void panelNamesTheRelease_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("shown");
        QTest::newRow("English Red") << "en red 1.0" << "Pok\u00e9mon Red";
        QTest::newRow("French Red") << "fr red 1.0" << "Pok\u00e9mon Red (French)";
        QTest::newRow("German Yellow") << "de yellow 1.0" << "Pok\u00e9mon Yellow (German)";
        QTest::newRow("Spanish Blue") << "es blue 1.0" << "Pok\u00e9mon Blue (Spanish)";
        QTest::newRow("Italian Red") << "it red 1.0" << "Pok\u00e9mon Red (Italian)";
    }
    void panelNamesTheRelease()
    {
        QFETCH(QString, release);
        QFETCH(QString, shown);
        open(facts::makeImage(::release(release.toStdString())));
        QCOMPARE(panel(1), shown);
        // The longest name fits its panel.
        const auto* label = control<QStatusBar>("StatusBar1")->findChild<QLabel*>(QStringLiteral("Panel1"));
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) < label->contentsRect().width());
    }

    void typedNameLandsInItsRecordOnly_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Bytes>("codes"); // the ten name bytes from +3
        QTest::newRow("French Zo\u00e9") << "fr red 1.0" << "Zo\u00e9"
                                        << Bytes{0x99, 0xAE, 0xBC, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50};
        QTest::newRow("German J\u00fcrgen") << "de blue 1.0" << "J\u00fcrgen"
                                           << Bytes{0x89, 0xC5, 0xB1, 0xA6, 0xA4, 0xAD, 0x50, 0x50, 0x50, 0x50};
        QTest::newRow("Spanish Pe\u00f1a") << "es red 1.0" << "Pe\u00f1a"
                                          << Bytes{0x8F, 0xA4, 0xD2, 0xA0, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50};
        QTest::newRow("French Yellow, an \u00f1 refused") << "fr yellow 1.0" << "Ni\u00f1o"
                                                          << Bytes{0x8D, 0xA8, 0xAE, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50};
        QTest::newRow("English \u00e9, byte by byte") << "en red 1.0" << "\u00e9"
                                                     << Bytes{0x25, 0x25, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50, 0x50};
    }
    void typedNameLandsInItsRecordOnly()
    {
        QFETCH(QString, release);
        QFETCH(QString, typed);
        QFETCH(Bytes, codes);
        const auto& facts = ::release(release.toStdString());
        Bytes expected = facts::makeImage(facts);
        const auto file = open(expected);
        const int row = 1;
        locations()->setCurrentRow(row);
        nickname()->clear();
        typeIntoNickname(typed);
        save();
        const auto slot = static_cast<std::size_t>(rom::tradeLocations(facts::game(facts))[row].slot);
        std::copy(codes.begin(), codes.end(), expected.begin() + facts.records.at(slot).offset + rom::kNicknameByte);
        QVERIFY(testimages::readFile(file) == expected);
    }

    void aPasteWithAnUnwritableCharacterIsRefused()
    {
        open(facts::makeImage(release("de red 1.0")));
        const QString stored = nickname()->text();
        window_->show();
        nickname()->setFocus();
        QTest::keyClick(nickname(), Qt::Key_End);
        QApplication::clipboard()->setText(QStringLiteral("\u00f1a"));
        QTest::keyClick(nickname(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(nickname()->text(), stored);
        QApplication::clipboard()->setText(QStringLiteral("\u00e4"));
        QTest::keyClick(nickname(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(nickname()->text(), stored + QStringLiteral("\u00e4"));
    }

    void japaneseReleasesAreRefusedAndLeftAlone_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("game");
        QTest::newRow("Red") << "jp red 1.1" << "Pok\u00e9mon Red";
        QTest::newRow("Green") << "jp green 1.0" << "Pok\u00e9mon Green";
        QTest::newRow("Blue") << "jp blue 1.0" << "Pok\u00e9mon Blue";
        QTest::newRow("Yellow") << "jp yellow 1.3" << "Pok\u00e9mon Yellow";
    }
    void japaneseReleasesAreRefusedAndLeftAlone()
    {
        QFETCH(QString, release);
        QFETCH(QString, game);
        const Bytes before = facts::makeImage(::release(release.toStdString()));
        const auto file = open(before);
        QCOMPARE(prompts_->boxes.size(), std::size_t{1});
        QCOMPARE(prompts_->boxes[0].kind, QStringLiteral("warning"));
        QCOMPARE(prompts_->boxes[0].text, QStringLiteral("This is the Japanese release of %1. Kelvane edits the "
                                                         "English, French, German, Spanish and Italian releases.")
                                              .arg(game));
        QCOMPARE(panel(1), QStringLiteral("Invalid ROM"));
        QCOMPARE(locations()->count(), 0);
        QVERIFY(!control<QAction>("mnuSave")->isEnabled());
        QVERIFY(testimages::readFile(file) == before);
    }
};

QTEST_MAIN(ReleaseWindowTest)
#include "ReleaseWindowTest.moc"
