// A ROM named on the command line or dropped on the window opens as one
// chosen in "Open ROM..." does: the same states, boxes and save target. A
// command line Kelvane cannot follow ends the start before any window.
#include "ScriptedPrompts.h"
#include "app/StartUp.h"
#include "core/NicknameCodec.h"
#include "files/RomImageFile.h"
#include "tests/support/TestImages.h"
#include "tests/support/TradeRoms.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QStatusBar>
#include <QtTest>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Doubles as the marker for a successful open: rows that expect this panel text go on to the trade
// and save checks, other rows stop before them. The é is an escape, so the literal does not depend
// on the encoding assumed for the source.
const QString kRedPanel = QStringLiteral("Pok\u00e9mon Red");
const QString kNoRomPanel = QStringLiteral("No ROM Loaded");

// Decodes the name as UTF-8, which suits comparing with shown text. Bytes that are no UTF-8 would
// be replaced on the way, so files are opened through the fs::path or its encoded address instead.
QString path(const fs::path& file) { return QString::fromStdString(file.string()); }

// The start as main makes it: the command line read, then the windows,
// unless the command line ends the program first.
app::CommandLine start(const std::vector<std::string>& arguments)
{
    // Stands where argv[0] does; callers pass only the words after it.
    std::vector<std::string> all{"/usr/bin/kelvane"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const app::CommandLine line = app::readCommandLine(all);
    // Tests whether a code is present, not its value: --help yields 0, and that still has to keep
    // the windows from being made.
    if (!line.exitCode) app::startUp(line);
    return line;
}

// A file:// address of `file`, every byte but letters, digits and "/._-"
// percent-encoded, as file managers write them.
std::string addressOf(const fs::path& file)
{
    std::string address = "file://";
    for (const char c : file.native()) {
        // isalnum is undefined for negative values, and a byte such as \xff is negative where char
        // is signed, hence the cast.
        if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-", c)) {
            address += c;
        } else {
            // Room for "%", two hex digits and the closing zero. The cast below keeps a byte like
            // \xfe from being widened with its sign to FFFFFFFE, whose first two digits would give
            // "%FF" instead of "%FE".
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            address += escaped;
        }
    }
    return address;
}

// Looks a control up by its object name at any depth below the main window, so start() must have
// made the window. A wrong name ends the run with that name in the message rather than in a null
// pointer used later.
template <typename Control>
Control* control(const char* name)
{
    auto* found = frmMain->findChild<Control*>(QString::fromLatin1(name));
    if (!found) qFatal("the main window has no %s", name);
    return found;
}

// The panels are labels inside the status bar, named by number: panel(1) reads "Panel1", which
// carries the game or says that none is loaded.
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
    // The enter event has to come before the drop, as Qt hands a drop to a widget that accepted
    // the drag. Both are sent straight to the window, so this does not show which widget a real
    // pointer would hit; dropsAnywhereOnTheWindowReachTheWindow covers that.
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frmMain, &enter);
    QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frmMain, &drop);
    QCoreApplication::sendPostedEvents();
    return enter.isAccepted() && drop.isAccepted();
}

} // namespace

// QtTest runs init and cleanup around every data row, so each row has fresh files, fresh prompts
// and no window left from the row before. A row starts the program through start(), perhaps drops
// something, then reads the result from frmMain's controls, from the requests and boxes recorded
// in prompts_, and from the file on disk. The last two tests only call app::readCommandLine and
// need no window.
class OpenByNameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPrompts> prompts_;
    std::unique_ptr<testimages::TempFolder> folder_;

    // The files the rows name, in a fresh folder.
    void writeFiles()
    {
        // red.gb, the badly named file and read-only.gb get the same content, so differing results
        // among them come from the name or the permissions alone.
        testimages::writeFile(*folder_ / "red.gb", traderoms::makeTradeRom('R'));
        // Linux takes any byte but "/" and zero in a file name, and neither \xff nor \xfe occurs
        // in UTF-8. The space also ends the second escape, which would otherwise take in any hex
        // digits after it.
        testimages::writeFile(*folder_ / "bad\xff\xfe name.gb", traderoms::makeTradeRom('R'));
        testimages::writeFile(*folder_ / "no-rom.gb", testimages::makeBytes('X'));
        testimages::writeFile(*folder_ / "read-only.gb", traderoms::makeTradeRom('R'));
        // The permission goes only after the content is written; the other way round the file
        // could not be filled.
        fs::permissions(*folder_ / "read-only.gb", fs::perms::owner_read);
        // Has a ROM's extension, so only its being a folder can make the open fail.
        fs::create_directory(*folder_ / "folder.gb");
    }

private slots:
    // The main that QTEST_MAIN makes sets no name, and Qt would then fall back on the name of the
    // test's executable.
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Kelvane")); }
    void init()
    {
        // Constructing the prompts puts them in place, so this must happen before start(), which
        // may show a box while it opens the named file.
        prompts_ = std::make_unique<ScriptedPrompts>();
        folder_ = std::make_unique<testimages::TempFolder>();
        writeFiles();
    }
    void cleanup()
    {
        // The windows go first, while the folder and prompts they work with still exist. This also
        // runs after rows whose command line ended the start, so it has to cope with windows that
        // were never made.
        app::shutDown();
        folder_.reset();
        prompts_.reset();
    }

    void namedFileOpensAsTheOpenCommandOpensIt_data()
    {
        // Four ways times six files make 24 rows: the expected box and panel depend on the file
        // only, never on the way, which is the rule under test.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QByteArray>("file"); // in the fresh folder, its name's bytes
        QTest::addColumn<QString>("box");  // the kind of box shown, if any
        QTest::addColumn<QString>("gamePanel");
        for (const QString& way : {QStringLiteral("command line"), QStringLiteral("command line after --"),
                                   QStringLiteral("file:// address"), QStringLiteral("drop")}) {
            // Puts both halves in the row's tag, such as "a ROM, drop", so a failure tells the
            // file and the way. The reference returned lets the caller stream the columns in their
            // declared order.
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(what), way)));
            };
            // QtTest stores a bare literal as a QString, so the file column needs an explicit
            // QByteArray, which also carries names that are no UTF-8 unchanged.
            row("a ROM") << way << QByteArray("red.gb") << "" << kRedPanel;
            row("a name that is no UTF-8") << way << QByteArray("bad\xff\xfe name.gb") << "" << kRedPanel;
            // Differs from the rows below: the file can be read, so the panel calls it invalid
            // instead of staying at "No ROM Loaded".
            row("a file that is no ROM") << way << QByteArray("no-rom.gb") << "warning" << "Invalid ROM";
            row("a missing file") << way << QByteArray("missing.gb") << "error" << kNoRomPanel;
            row("a folder") << way << QByteArray("folder.gb") << "error" << kNoRomPanel;
            // Readable and a good ROM, yet refused at opening, since a save could not write it
            // back.
            row("a read-only file") << way << QByteArray("read-only.gb") << "refusal" << kNoRomPanel;
        }
    }
    void namedFileOpensAsTheOpenCommandOpensIt()
    {
        QFETCH(QString, way);
        QFETCH(QByteArray, file);
        QFETCH(QString, box);
        QFETCH(QString, gamePanel);
        // Goes from bytes to path without a QString in between, so \xff\xfe survives.
        const fs::path named = *folder_ / file.toStdString();

        if (way == u"drop") {
            start({});
            QMimeData data;
            // fromEncoded keeps an escape such as %FF as it stands. Building the URL from a
            // QString path would already have lost that byte.
            data.setUrls({QUrl::fromEncoded(QByteArray::fromStdString(addressOf(named)))});
            QVERIFY(dropOnMainWindow(data));
        } else {
            // The third way, "command line after --", is the final branch and puts the dashes
            // before the plain path.
            const std::vector<std::string> arguments = way == u"command line" ? std::vector<std::string>{named}
                                                     : way == u"file:// address" ? std::vector<std::string>{addressOf(named)}
                                                                                 : std::vector<std::string>{"--", named};
            const auto line = start(arguments);
            // Holds for the missing file and the folder as well: a name that cannot be opened does
            // not end the start, but is reported in a box once the program runs.
            QVERIFY(!line.exitCode);
            QVERIFY(line.standardError.empty());
        }

        QVERIFY(frmMain && frmMain->isVisible());
        QCOMPARE(prompts_->openRequests.size(), std::size_t{0}); // no dialog in between
        // A failed open is reported once, not twice. QCOMPARE leaves the test when it fails, so
        // boxes[0] below is there to be read.
        QCOMPARE(prompts_->boxes.size(), box.isEmpty() ? std::size_t{0} : std::size_t{1});
        if (!box.isEmpty()) {
            QCOMPARE(prompts_->boxes[0].kind, box);
            // Error and refusal boxes must name the full path; the warning about an invalid ROM is
            // let off.
            QVERIFY2(box == u"warning" || prompts_->boxes[0].text.contains(path(named)),
                     qPrintable(prompts_->boxes[0].text));
        }
        QCOMPARE(panel(1), gamePanel);
        // Covers both "Invalid ROM" and "No ROM Loaded": in either state there is nothing to list
        // and nothing to save.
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
        // Triggering a disabled action does nothing, so a save that was not enabled shows up below
        // as the old nickname still in the file.
        control<QAction>("mnuSave")->trigger();
        rom::RomImage saved;
        // Read back from the path that was named, not from the window, so a save that went to
        // another file fails here.
        rom::loadImage(saved, named);
        QCOMPARE(rom::readNickname(saved, rom::englishRelease(rom::Game::Red), traderoms::recordOffset(rom::Game::Red, 0)),
                 std::string("NAMED"));
    }

    void dropOfAnythingButOneLocalFileIsIgnored_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        // QtTest calls the _data function before init, when this row's folder does not exist yet.
        // The names therefore stay relative here and the test completes them.
        const QUrl red = QUrl::fromLocalFile(QStringLiteral("red.gb"));
        QTest::newRow("two files") << QList<QUrl>{red, QUrl::fromLocalFile(QStringLiteral("no-rom.gb"))} << "";
        // Ends in the name of a ROM that does exist in the folder, so matching on the file name
        // alone would be caught.
        QTest::newRow("a web address") << QList<QUrl>{QUrl(QStringLiteral("https://marrowick.example/red.gb"))} << "";
        QTest::newRow("text naming a ROM") << QList<QUrl>{} << "red.gb";
    }
    void dropOfAnythingButOneLocalFileIsIgnored()
    {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        // Relative names stand for files in the fresh folder.
        for (QUrl& url : urls) {
            // The web address is no local file and passes through untouched.
            if (url.isLocalFile()) url = QUrl::fromLocalFile(path(*folder_ / url.toLocalFile().toStdString()));
        }
        start({});
        QMimeData data;
        // Without URLs none are set, so the text row's drag carries text alone.
        if (!urls.isEmpty()) data.setUrls(urls);
        if (!text.isEmpty()) data.setText(path(*folder_ / text.toStdString()));

        QVERIFY(!dropOnMainWindow(data));
        // A drag turned down does not by itself prove that nothing was opened, so the boxes, the
        // panel and the list are checked too.
        QVERIFY(prompts_->boxes.empty());
        QCOMPARE(panel(1), kNoRomPanel);
        QCOMPARE(control<QListWidget>("lstLocation")->count(), 0);
    }

    // Qt gives a drop to the innermost widget that accepts drops: none but
    // the window may, or a ROM dropped on the nickname box would type its name.
    void dropsAnywhereOnTheWindowReachTheWindow()
    {
        start({});
        QVERIFY(frmMain->acceptDrops());
        // findChildren searches all levels, so controls nested in other widgets count too. A
        // QLineEdit accepts drops by default and has to be told not to.
        for (const QWidget* child : frmMain->findChildren<QWidget*>()) {
            QVERIFY2(!child->acceptDrops(), qPrintable(child->objectName()));
        }
    }

    void commandLineThatEndsTheStartBeforeAnyWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("standardError"); // its first line
        // Every rejected command line ends with 2; 0 is kept for --help and --version, which do
        // what was asked.
        QTest::newRow("two arguments") << QStringList{"red.gb", "blue.gb"} << 2 << "kelvane: one ROM at a time, 2 were named.";
        QTest::newRow("an unknown option") << QStringList{"--fast"} << 2 << "kelvane: Unknown option 'fast'.";
        QTest::newRow("Qt's --help-all, which the program does not offer") << QStringList{"--help-all"} << 2
                                                                          << "kelvane: Unknown option 'help-all'.";
        // The bad option is reported even though the file beside it would be fine.
        QTest::newRow("an option and a file") << QStringList{"-x", "red.gb"} << 2 << "kelvane: Unknown option 'x'.";
        // After "--" the word "-x" is a file name, so with red.gb that makes two files and not an
        // unknown option.
        QTest::newRow("a file after --, one before") << QStringList{"red.gb", "--", "-x"} << 2
                                                     << "kelvane: one ROM at a time, 2 were named.";
        QTest::newRow("Qt's option without its value") << QStringList{"-platform"} << 2
                                                        << "kelvane: Missing value after '-platform'.";
        // Only an empty host or localhost means this machine; fileAddressNamesItsLocalFile has the
        // accepted forms.
        QTest::newRow("an address of another host") << QStringList{"file://example.org/red.gb"} << 2
                                                     << "kelvane: 'file://example.org/red.gb' names no local file.";
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "";
    }
    void commandLineThatEndsTheStartBeforeAnyWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, standardError);
        std::vector<std::string> words;
        for (const QString& argument : arguments) words.push_back(argument.toStdString());
        const auto line = start(words);

        // Compared as an optional, so a start that went on, with no code at all, cannot pass for
        // an exit with 0.
        QCOMPARE(line.exitCode, std::optional<int>(exitCode));
        // Also relies on the shutDown after earlier rows having set the global back to null.
        QVERIFY(!frmMain);
        QVERIFY(prompts_->boxes.empty());
        const QString output = QString::fromStdString(line.standardOutput);
        const QString error = QString::fromStdString(line.standardError);
        if (exitCode != 0) {
            // The row gives only the first line; the usage lines after it are the same for every
            // rejection, and the whole text must match.
            QCOMPARE(error, standardError + "\nUsage: kelvane [FILE]\nTry 'kelvane --help' for more information.\n");
            QVERIFY(output.isEmpty());
            return;
        }
        // What the user asked for goes to standard output and complaints go to standard error, and
        // the other stream stays empty in each case.
        QVERIFY(error.isEmpty());
        QVERIFY(output.endsWith(u'\n'));
        if (arguments[0].startsWith(u"--help")) {
            QVERIFY2(output.startsWith(QStringLiteral("Usage: kelvane [options] [FILE]\n")), qPrintable(output));
            // The space in "FILE " matters: the usage line has "FILE" followed by "]", so this
            // matches only where the argument is described.
            for (const char* mentioned : {"--help", "--version", "FILE "})
                QVERIFY2(output.contains(QLatin1String(mentioned)), mentioned);
        } else {
            // The version the about window shows, "Kelvane v" and the version.
            TfrmAbout about;
            // The about window can be built without startUp. replace() edits the string in place,
            // hence no const: "Kelvane v" plus the version becomes "Kelvane " plus the version,
            // and a line end is added.
            QString shown = about.findChild<QLabel*>(QStringLiteral("Label1"))->text();
            QCOMPARE(output, shown.replace(QStringLiteral(" v"), QStringLiteral(" ")) + u'\n');
        }
    }

    // Qt reads its own options (and their values) before "--" only; after it
    // every argument is a file, even one named like a Qt option.
    void qtReadsOnlyWhatComesBeforeTwoDashes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("qtArguments"); // the program's name included
        // Only "kelvane" is left for Qt, since neither "--" nor what follows is counted.
        QTest::newRow("a file named like Qt's option") << QStringList{"--", "-reverse"} << "-reverse" << 1;
        // Counts kelvane, -platform, offscreen, -reverse and red.gb. The value "offscreen" must
        // not be mistaken for the file.
        QTest::newRow("Qt's options, then a file") << QStringList{"-platform", "offscreen", "-reverse", "red.gb"} << "red.gb" << 5;
        // Counts kelvane, --style and fusion. The first "--" ends the options, and the second is
        // then a file of that name.
        QTest::newRow("Qt's options with two dashes") << QStringList{"--style", "fusion", "--", "--"} << "--" << 3;
        // A dash with nothing after it is a file name, not an option.
        QTest::newRow("a lone dash") << QStringList{"-"} << "-" << 2;
        QTest::newRow("an address with spaces") << QStringList{"file:///roms/red%20one.gb"} << "/roms/red one.gb" << 2;
        // After "--" an address is not decoded: the file is literally called "file:red.gb".
        QTest::newRow("an address after --") << QStringList{"--", "file:red.gb"} << "file:red.gb" << 1;
    }
    void qtReadsOnlyWhatComesBeforeTwoDashes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        QFETCH(int, qtArguments);
        std::vector<std::string> words{"kelvane"};
        for (const QString& argument : arguments) words.push_back(argument.toStdString());
        const auto line = app::readCommandLine(words);
        QVERIFY2(!line.exitCode, line.standardError.c_str());
        QCOMPARE(line.file, std::optional<fs::path>(file.toStdString()));
        QCOMPARE(line.qtArgumentCount, qtArguments);
    }

    // Every "%XX" of a file:// address is the byte XX wherever it stands,
    // the last characters included; a "%" without two hex digits after it
    // is itself.
    void fileAddressNamesItsLocalFile_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("an escape at the end")
            << QByteArray("file:///roms/red%41") << QByteArray("/roms/redA");
        // The digits may mix cases, and the byte must come through although no text could hold it.
        QTest::newRow("a byte no UTF-8 has, at the end")
            << QByteArray("file:///roms/red%fF") << QByteArray("/roms/red\xff");
        QTest::newRow("escapes only")
            << QByteArray("file:///%72%6F%6d") << QByteArray("/rom");
        QTest::newRow("an escape after the first slash")
            << QByteArray("file:///%72oms/red.gb") << QByteArray("/roms/red.gb");
        // Takes exactly two digits: %65 is "e", and the "d" after it stays a letter though it is a
        // hex digit too.
        QTest::newRow("an escape in the middle")
            << QByteArray("file://localhost/roms/r%65d.gb") << QByteArray("/roms/red.gb");
        // Decoded once only: the "%" that comes out does not start another escape.
        QTest::newRow("an escaped percent")
            << QByteArray("file:///roms/100%25.gb") << QByteArray("/roms/100%.gb");
        QTest::newRow("one hex digit at the end")
            << QByteArray("file:///roms/red%4") << QByteArray("/roms/red%4");
        QTest::newRow("a percent at the end")
            << QByteArray("file:///roms/red%") << QByteArray("/roms/red%");
        // Both characters must be hex digits; the valid "1" after "G" does not help.
        QTest::newRow("no hex digits")
            << QByteArray("file:///roms/red%G1.gb") << QByteArray("/roms/red%G1.gb");
    }
    void fileAddressNamesItsLocalFile()
    {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, file);
        const auto line = app::readCommandLine({"kelvane", address.toStdString()});
        QVERIFY2(!line.exitCode, line.standardError.c_str());
        // Must hold before the optional is read in the next line.
        QVERIFY(line.file);
        // Compares the path's raw bytes, as a QString could not tell \xff from other undecodable
        // bytes.
        QCOMPARE(QByteArray::fromStdString(line.file->native()), file);
    }
};

// Makes a main with a QApplication, which widgets need. The .moc file is included because the
// Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(OpenByNameTest)
#include "OpenByNameTest.moc"
