// A ROM named on the command line or dropped on the window opens as one
// chosen in "Open ROM..." does: the same states, boxes and save target. A
// command line Kelvane cannot follow ends the start before any window.
#include "Credits.h"
#include "NicknameCodec.h"
#include "ScriptedPrompts.h"
#include "StartUp.h"
#include "TestImages.h"
#include "TradeRoms.h"
#include "Unit1.h"
#include "Unit2.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QStatusBar>
#include <QtTest>

#include <memory>

namespace fs = std::filesystem;

namespace {

const QString kRedPanel = QStringLiteral("Pok\u00e9mon Red");
const QString kNoRomPanel = QStringLiteral("No ROM Loaded");

QString path(const fs::path& file) { return QString::fromStdString(file.string()); }

template <typename Control>
Control* control(const char* name)
{
    auto* found = frmMain->findChild<Control*>(QString::fromLatin1(name));
    if (!found) qFatal("the main window has no %s", name);
    return found;
}

QString panel(int index)
{
    return control<QStatusBar>("StatusBar1")->findChild<QLabel*>(QStringLiteral("Panel%1").arg(index))->text();
}

// Drags `data` over the main window and drops it there; true when the window
// took the drag. The open waits for the drop to finish, so it runs here
// from the posted events.
bool dropOnMainWindow(const QMimeData& data)
{
    const QPoint middle = frmMain->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frmMain, &enter);
    QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frmMain, &drop);
    QCoreApplication::sendPostedEvents();
    return enter.isAccepted() && drop.isAccepted();
}

} // namespace

class OpenByNameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<testimages::TempFolder> folder_;

    // The files the rows name, in a fresh folder.
    void writeFiles()
    {
        testimages::writeFile(*folder_ / "red.gb", traderoms::makeTradeRom('R'));
        testimages::writeFile(*folder_ / "no-rom.gb", testimages::makeBytes('X'));
        testimages::writeFile(*folder_ / "read-only.gb", traderoms::makeTradeRom('R'));
        fs::permissions(*folder_ / "read-only.gb", fs::perms::owner_read);
        fs::create_directory(*folder_ / "folder.gb");
    }

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Kelvane")); }
    void init()
    {
        prompts_ = std::make_unique<ScriptedPrompts>();
        folder_ = std::make_unique<testimages::TempFolder>();
        writeFiles();
    }
    void cleanup()
    {
        app::shutDown();
        folder_.reset();
        prompts_.reset();
    }

    void namedFileOpensAsTheOpenCommandOpensIt_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("file"); // in the fresh folder
        QTest::addColumn<QString>("box");  // the kind of box shown, if any
        QTest::addColumn<QString>("gamePanel");
        for (const QString& way : {QStringLiteral("command line"), QStringLiteral("drop")}) {
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(what), way)));
            };
            row("a ROM") << way << "red.gb" << "" << kRedPanel;
            row("a file that is no ROM") << way << "no-rom.gb" << "warning" << "Invalid ROM";
            row("a missing file") << way << "missing.gb" << "error" << kNoRomPanel;
            row("a folder") << way << "folder.gb" << "error" << kNoRomPanel;
            row("a read-only file") << way << "read-only.gb" << "refusal" << kNoRomPanel;
        }
    }
    void namedFileOpensAsTheOpenCommandOpensIt()
    {
        QFETCH(QString, way);
        QFETCH(QString, file);
        QFETCH(QString, box);
        QFETCH(QString, gamePanel);
        const fs::path named = *folder_ / file.toStdString();

        if (way == u"command line") {
            const auto line = app::startUp({QStringLiteral("kelvane"), path(named)});
            QVERIFY(!line.exitCode);
            QVERIFY(line.standardError.isEmpty());
        } else {
            app::startUp({QStringLiteral("kelvane")});
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path(named))});
            QVERIFY(dropOnMainWindow(data));
        }

        QVERIFY(frmMain && frmMain->isVisible());
        QCOMPARE(prompts_->openRequests.size(), std::size_t{0}); // no dialog in between
        QCOMPARE(prompts_->boxes.size(), box.isEmpty() ? std::size_t{0} : std::size_t{1});
        if (!box.isEmpty()) {
            QCOMPARE(prompts_->boxes[0].kind, box);
            QVERIFY2(box == u"warning" || prompts_->boxes[0].text.contains(path(named)),
                     qPrintable(prompts_->boxes[0].text));
        }
        QCOMPARE(panel(1), gamePanel);
        if (gamePanel != kRedPanel) {
            QCOMPARE(control<QListWidget>("lstLocation")->count(), 0);
            QVERIFY(!control<QAction>("mnuSave")->isEnabled());
            return;
        }

        // Red's trades, from the first location, and a save writes the named file.
        QCOMPARE(control<QListWidget>("lstLocation")->count(), 9);
        QCOMPARE(control<QListWidget>("lstLocation")->currentRow(), 0);
        QCOMPARE(control<QLineEdit>("txtNickname")->text(), QString::fromStdString(traderoms::sampleTrade(0).nickname));
        control<QLineEdit>("txtNickname")->setText(QStringLiteral("NAMED"));
        control<QAction>("mnuSave")->trigger();
        rom::RomImage saved;
        saved.load(named);
        QCOMPARE(rom::readNickname(saved, rom::englishRelease(rom::Game::Red), traderoms::recordOffset(rom::Game::Red, 0)),
                 std::string("NAMED"));
    }

    void dropOfAnythingButOneLocalFileIsIgnored_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        const QUrl red = QUrl::fromLocalFile(QStringLiteral("red.gb"));
        QTest::newRow("two files") << QList<QUrl>{red, QUrl::fromLocalFile(QStringLiteral("no-rom.gb"))} << "";
        QTest::newRow("a web address") << QList<QUrl>{QUrl(QStringLiteral("https://marrowick.example/red.gb"))} << "";
        QTest::newRow("text naming a ROM") << QList<QUrl>{} << "red.gb";
    }
    void dropOfAnythingButOneLocalFileIsIgnored()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        // Relative names stand for files in the fresh folder.
        for (QUrl& url : urls) {
            if (url.isLocalFile()) url = QUrl::fromLocalFile(path(*folder_ / url.toLocalFile().toStdString()));
        }
        app::startUp({QStringLiteral("kelvane")});
        QMimeData data;
        if (!urls.isEmpty()) data.setUrls(urls);
        if (!text.isEmpty()) data.setText(path(*folder_ / text.toStdString()));

        QVERIFY(!dropOnMainWindow(data));
        QVERIFY(prompts_->boxes.empty());
        QCOMPARE(panel(1), kNoRomPanel);
        QCOMPARE(control<QListWidget>("lstLocation")->count(), 0);
    }

    // Qt gives a drop to the innermost widget that accepts drops: none but
    // the window may, or a ROM dropped on the nickname box would type its name.
    void dropsAnywhereOnTheWindowReachTheWindow()
    {
        app::startUp({QStringLiteral("kelvane")});
        QVERIFY(frmMain->acceptDrops());
        for (const QWidget* child : frmMain->findChildren<QWidget*>()) {
            QVERIFY2(!child->acceptDrops(), qPrintable(child->objectName()));
        }
    }

    void commandLineThatEndsTheStartBeforeAnyWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("standardError"); // a line it must hold
        QTest::newRow("two arguments") << QStringList{"red.gb", "blue.gb"} << 2 << "Usage: kelvane [FILE]";
        QTest::newRow("an unknown option") << QStringList{"--fast"} << 2 << "Usage: kelvane [FILE]";
        QTest::newRow("an option and a file") << QStringList{"-x", "red.gb"} << 2 << "Usage: kelvane [FILE]";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "";
        QTest::newRow("--help-all") << QStringList{"--help-all"} << 0 << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "";
    }
    void commandLineThatEndsTheStartBeforeAnyWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, standardError);
        const auto line = app::startUp(QStringList{QStringLiteral("/usr/bin/kelvane")} + arguments);

        QCOMPARE(line.exitCode, std::optional<int>(exitCode));
        QVERIFY(!frmMain);
        QVERIFY(prompts_->boxes.empty());
        if (exitCode != 0) {
            QVERIFY2(line.standardError.split(u'\n').contains(standardError), qPrintable(line.standardError));
            QVERIFY(line.standardOutput.isEmpty());
            return;
        }
        QVERIFY(line.standardError.isEmpty());
        QVERIFY(line.standardOutput.endsWith(u'\n'));
        if (arguments[0].startsWith(u"--help")) {
            for (const char* mentioned : {"[FILE]", "--help", "--version"})
                QVERIFY2(line.standardOutput.contains(QLatin1String(mentioned)), mentioned);
        } else {
            // The version the about window shows, "Kelvane v1.0.1".
            TfrmAbout about;
            QString shown = about.findChild<QLabel*>(QStringLiteral("Label1"))->text();
            QCOMPARE(line.standardOutput, shown.replace(QStringLiteral(" v"), QStringLiteral(" ")) + u'\n');
        }
    }
};

QTEST_MAIN(OpenByNameTest)
#include "OpenByNameTest.moc"
