// The main window's open and save against files that changed under it: a
// file another program wrote since the open, a name swapped for a link to
// another file, a named pipe chosen in the open dialog.
#include "MainWindowFixture.h"
#include "ScriptedPrompts.h"
#include "core/NicknameCodec.h"
#include "files/RomImageFile.h"
#include "tests/support/TestImages.h"
#include "tests/support/TradeRoms.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <sys/stat.h>
#include <sys/time.h>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

QString path(const fs::path& file) { return QString::fromStdString(file.string()); }

// Another program's write: the same file, one byte and the modification
// time changed (to a time no write of this test can give it by chance).
Bytes writeAsAnotherProgram(const fs::path& file, Bytes bytes, std::size_t at)
{
    bytes[at] ^= 0xFF;
    testimages::writeFile(file, bytes);
    const timeval times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ::utimes(file.c_str(), times);
    return bytes;
}

} // namespace

class SaveSafetyTest : public QObject, protected MainWindowFixture {
    Q_OBJECT

    // Types a new nickname for the first location and saves.
    void editAndSave()
    {
        control<QLineEdit>("txtNickname")->setText(QStringLiteral("SAFE"));
        control<QAction>("mnuSave")->trigger();
    }
    QStringList boxKinds() const
    {
        QStringList kinds;
        for (const auto& box : prompts_->boxes) kinds << box.kind;
        return kinds;
    }
    std::vector<std::string> namesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_->path())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The trade record of the first Red location, as [first, last).
    static std::pair<std::size_t, std::size_t> firstRecord()
    {
        const auto record = static_cast<std::size_t>(traderoms::recordOffset(rom::Game::Red, 0));
        return {record, record + static_cast<std::size_t>(rom::englishRelease(rom::Game::Red).layout.recordSize)};
    }

private slots:
    void init() { createWindow(); }
    void cleanup() { destroyWindow(); }

    // A second name makes the save write in place, over the file as it is
    // once the user agreed.
    void aFileChangedOnDiskIsOverwrittenOnlyAfterYes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("Yes overwrites") << true << false;
        QTest::newRow("No writes nothing") << false << false;
        QTest::newRow("Yes overwrites in place") << true << true;
        QTest::newRow("No writes nothing in place") << false << true;
    }
    void aFileChangedOnDiskIsOverwrittenOnlyAfterYes()
    {
        QFETCH(bool, yes);
        QFETCH(bool, inPlace);
        const Bytes before = traderoms::makeTradeRom('R');
        const auto file = writeRom("red.gb", before);
        if (inPlace) fs::create_hard_link(file, *folder_ / "second name.gb");
        open(file);
        const Bytes changed = writeAsAnotherProgram(file, before, 0x150);
        prompts_->questionAnswer = yes;
        editAndSave();

        QCOMPARE(boxKinds(), yes ? (QStringList{"question", "information"}) : QStringList{"question"});
        QCOMPARE(prompts_->boxes[0].caption, QStringLiteral("File changed on disk"));
        QCOMPARE(prompts_->boxes[0].text,
                 path(file) + "\nwas changed by another program since it was opened.\nOverwrite it with the edited ROM?");
        const Bytes after = testimages::readFile(file);
        if (!yes) {
            QCOMPARE(after, changed);
        } else {
            // The ROM as edited in the window: the other program's byte is
            // overwritten, the record holds the new nickname.
            QCOMPARE(after.size(), before.size());
            const auto [first, last] = firstRecord();
            for (std::size_t i = 0; i < after.size(); ++i) {
                if ((i < first || i >= last) && after[i] != before[i]) QFAIL(qPrintable(QString::number(i, 16)));
            }
            QVERIFY(!std::equal(after.begin() + first, after.begin() + last, before.begin() + first));
            // Now the file is as the window left it: the next save asks nothing.
            editAndSave();
            QCOMPARE(boxKinds(), (QStringList{"question", "information", "information"}));
        }
        QCOMPARE(namesInFolder(), inPlace ? (std::vector<std::string>{"red.gb", "second name.gb"})
                                          : std::vector<std::string>{"red.gb"});
    }

    // Another program saved the file its own way: a new file renamed over the
    // name, with its own permission bits and a second name.
    void aFileReplacedOnDiskIsOverwrittenOnlyAfterYes_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes overwrites the new file") << true;
        QTest::newRow("No writes nothing and keeps the edit") << false;
    }
    void aFileReplacedOnDiskIsOverwrittenOnlyAfterYes()
    {
        QFETCH(bool, yes);
        const Bytes before = traderoms::makeTradeRom('R');
        const auto file = writeRom("red.gb", before);
        open(file);
        const Bytes replacement = writeAsAnotherProgram(*folder_ / "new.gb", before, 0x150);
        ::chmod((*folder_ / "new.gb").c_str(), 0640);
        fs::create_hard_link(*folder_ / "new.gb", *folder_ / "backup.gb");
        fs::rename(*folder_ / "new.gb", file);
        prompts_->questionAnswer = yes;
        editAndSave();

        QCOMPARE(boxKinds(), yes ? (QStringList{"question", "information"}) : QStringList{"question"});
        QCOMPARE(prompts_->boxes[0].caption, QStringLiteral("File replaced on disk"));
        QCOMPARE(prompts_->boxes[0].text,
                 path(file) + "\nwas replaced by another program since it was opened.\nOverwrite it with the edited ROM?");
        QCOMPARE(namesInFolder(), (std::vector<std::string>{"backup.gb", "red.gb"}));
        QCOMPARE(control<QLineEdit>("txtNickname")->text(), QStringLiteral("SAFE"));
        if (!yes) {
            QCOMPARE(testimages::readFile(file), replacement);
            return;
        }
        // The new file itself was written: its bits and its other name stay.
        const Bytes after = testimages::readFile(file);
        QCOMPARE(testimages::readFile(*folder_ / "backup.gb"), after);
        QCOMPARE(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        const auto [first, last] = firstRecord();
        // The ROM as the window holds it, the edited record written.
        QVERIFY(!std::equal(after.begin() + first, after.begin() + last, before.begin() + first));
        QVERIFY(std::equal(after.begin(), after.begin() + first, before.begin()));
        QVERIFY(std::equal(after.begin() + last, after.end(), before.begin() + last));
        editAndSave();
        QCOMPARE(boxKinds(), (QStringList{"question", "information", "information"}));
    }

    // Two windows on one file: the first's save gives the name a new file;
    // the second window asks, then saves its edits there.
    void aSecondWindowSavesAfterTheFirstOnceAsked()
    {
        const auto file = writeRom("red.gb", traderoms::makeTradeRom('R'));
        open(file);
        TfrmMain second;
        prompts_->chosenFiles.push_back(path(file));
        second.findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
        editAndSave();
        prompts_->questionAnswer = true;
        second.findChild<QLineEdit*>(QStringLiteral("txtNickname"))->setText(QStringLiteral("SECOND"));
        second.findChild<QAction*>(QStringLiteral("mnuSave"))->trigger();

        QCOMPARE(boxKinds(), (QStringList{"information", "question", "information"}));
        QCOMPARE(prompts_->boxes[1].caption, QStringLiteral("File replaced on disk"));
        rom::RomImage saved;
        rom::loadImage(saved, file);
        QCOMPARE(rom::readNickname(saved, rom::englishRelease(rom::Game::Red), firstRecord().first), std::string("SECOND"));
        QCOMPARE(namesInFolder(), std::vector<std::string>{"red.gb"});
    }

    // The save itself changes the file; it must not count as another program's change.
    void savesOneAfterAnotherAskNothing()
    {
        const auto file = writeRom("red.gb", traderoms::makeTradeRom('R'));
        for (const bool inPlace : {false, true}) {
            // A second name makes the save write in place.
            if (inPlace) fs::create_hard_link(file, *folder_ / "second name.gb");
            prompts_->boxes.clear();
            open(file);
            for (int save = 0; save < 3; ++save) editAndSave();
            QCOMPARE(boxKinds(), (QStringList{"information", "information", "information"}));
        }
    }

    void aNameSwappedForALinkToAnotherFileIsNotWritten()
    {
        const auto file = writeRom("red.gb", traderoms::makeTradeRom('R'));
        const Bytes victim{'k', 'e', 'e', 'p'};
        testimages::writeFile(*folder_ / "victim.txt", victim);
        open(file);
        fs::remove(file);
        fs::create_symlink("victim.txt", file);
        editAndSave();

        QCOMPARE(boxKinds(), QStringList{"error"});
        QVERIFY2(prompts_->boxes[0].text.contains(path(file)), qPrintable(prompts_->boxes[0].text));
        QVERIFY2(prompts_->boxes[0].text.contains(QStringLiteral("Another file has taken its name")),
                 qPrintable(prompts_->boxes[0].text));
        QCOMPARE(testimages::readFile(*folder_ / "victim.txt"), victim);
        QCOMPARE(fs::read_symlink(file), fs::path("victim.txt"));
        QCOMPARE(namesInFolder(), (std::vector<std::string>{"red.gb", "victim.txt"}));
    }

    // Refused at once, and the ROM that was open stays open and savable.
    void aNamedPipeIsRefusedAndTheOpenRomStays()
    {
        const Bytes before = traderoms::makeTradeRom('R');
        const auto file = writeRom("red.gb", before);
        open(file);
        const auto pipe = *folder_ / "pipe.gb";
        QCOMPARE(::mkfifo(pipe.c_str(), 0644), 0);
        open(pipe);

        QCOMPARE(boxKinds(), QStringList{"error"});
        QCOMPARE(prompts_->boxes[0].text, "Cannot read file " + path(pipe) + ":\nIt is a named pipe, not a ROM file.");
        QCOMPARE(panel(1), QStringLiteral("Pok\u00e9mon Red"));
        editAndSave();
        QCOMPARE(boxKinds(), (QStringList{"error", "information"}));
        QVERIFY(testimages::readFile(file) != before);
    }
};

QTEST_MAIN(SaveSafetyTest)
#include "SaveSafetyTest.moc"
