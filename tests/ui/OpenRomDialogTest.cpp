// The open dialog's rules around the file chooser: which choices are refused
// as not writable, and where the next showing starts.
#include "ScriptedPrompts.h"
#include "tests/support/TestImages.h"
#include "ui/OpenRomDialog.h"

#include <QtTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// For comparing with what the dialog passes around as QString; the bytes are read as UTF-8.
QString path(const fs::path& file) { return QString::fromStdString(file.string()); }

} // namespace

// Each test builds its own ScriptedPrompts, which takes the place of the real chooser and boxes
// while it lives. chosenFiles is its list of answers, openRequests and boxes are what the dialog
// asked and showed. execute() asks for a file, checks that a save could write it, and returns the
// path, or nothing after a cancel or a refusal.
class OpenRomDialogTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheRomDialog()
    {
        ScriptedPrompts prompts;
        ui::OpenRomDialog dialog;
        // No answer is scripted, which counts as a cancel, so nothing is returned and no box
        // appears.
        QVERIFY(!dialog.execute(nullptr));
        QCOMPARE(prompts.openRequests.size(), std::size_t{1});
        const auto& request = prompts.openRequests[0];
        QCOMPARE(request.title, QStringLiteral("Open Pok\u00e9mon Red, Blue or Yellow ROM"));
        // The last pair of brackets holds the patterns Qt filters by; what stands before it,
        // brackets included, is the text for the user.
        QCOMPARE(request.filter, QStringLiteral("Gameboy ROMs (*.gb,*.gbc) (*.gb *.gbc)"));
        QCOMPARE(request.folder, QString()); // the platform's default
        QCOMPARE(request.presetName, QString());
        QVERIFY(prompts.boxes.empty());
    }

    void refusesWhatASaveCouldNotReplace_data()
    {
        QTest::addColumn<QString>("file");   // relative to a fresh folder
        QTest::addColumn<QString>("refusal"); // empty: the file is returned
        QTest::newRow("writable file") << "rom.gb" << "";
        // A missing file is no obstacle by itself: a save can create it as long as its folder can
        // be written.
        QTest::newRow("missing file in a writable folder") << "new.gb" << "";
        QTest::newRow("read-only file") << "read-only.gb" << "The file is read-only.";
        QTest::newRow("missing file in a missing folder") << "nowhere/new.gb"
                                                          << "The file does not exist and its folder cannot be written.";
        QTest::newRow("missing file in a read-only folder") << "locked/new.gb"
                                                            << "The file does not exist and its folder cannot be written.";
        // A rename could not keep these as they are; written in place, they save.
        QTest::newRow("writable file in a read-only folder") << "locked/rom.gb" << "";
        QTest::newRow("file with another hard link") << "linked.gb" << "";
        QTest::newRow("link whose file is gone, into a writable folder") << "dangling.gb" << "";
        QTest::newRow("link whose file is gone, into a missing folder")
            << "dangling-nowhere.gb" << "The file does not exist and its folder cannot be written.";
        // The reason is the system's own text for a path that never stops resolving.
        QTest::newRow("link into itself") << "loop.gb" << "Too many levels of symbolic links.";
    }
    void refusesWhatASaveCouldNotReplace()
    {
        QFETCH(QString, file);
        QFETCH(QString, refusal);
        testimages::TempFolder folder;
        // QtTest calls this once per row, so each row gets the whole set of files in a new folder
        // and uses one of them.
        testimages::writeFile(folder / "rom.gb", {1, 2, 3});
        testimages::writeFile(folder / "read-only.gb", {1, 2, 3});
        fs::permissions(folder / "read-only.gb", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        fs::create_directory(folder / "locked");
        // Has to be in the folder before the next step locks it.
        testimages::writeFile(folder / "locked" / "rom.gb", {1, 2, 3});
        // Execute permission keeps the files inside reachable; the missing write permission means
        // no entry can be added or renamed there, though locked/rom.gb itself can still be
        // written.
        fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        // Both names lead to the same data. Replacing one by a rename would leave the other with
        // the old content.
        fs::create_hard_link(folder / "rom.gb", folder / "linked.gb");
        // A relative target is looked up from the link's own folder. Here "gone" does not exist,
        // so a write through the link could not create the file, whereas the next link points into
        // the fresh folder, where it could.
        fs::create_symlink("gone/rom.gb", folder / "dangling-nowhere.gb");
        fs::create_symlink("rom-that-was-deleted.gb", folder / "dangling.gb");
        fs::create_symlink("loop.gb", folder / "loop.gb");

        ScriptedPrompts prompts;
        const QString chosen = path(folder / file.toStdString());
        // Queued before execute(), which takes its answer from this list.
        prompts.chosenFiles.push_back(chosen);
        ui::OpenRomDialog dialog;
        const auto result = dialog.execute(nullptr);

        if (refusal.isEmpty()) {
            // The path comes back as chosen: a link's own name, not that of the file it leads to.
            QCOMPARE(result, std::optional<QString>(chosen));
            QVERIFY(prompts.boxes.empty());
        } else {
            QVERIFY(!result);
            QCOMPARE(prompts.boxes.size(), std::size_t{1});
            QCOMPARE(prompts.boxes[0].kind, QStringLiteral("refusal"));
            QCOMPARE(prompts.boxes[0].caption, QStringLiteral("File is not writable"));
            // The path stands on the first line and the reason on the second.
            QCOMPARE(prompts.boxes[0].text, chosen + "\n" + refusal);
        }
    }

    // Marked writable, but the system refuses any write: neither a rename nor
    // a write in place could save it.
    void refusesAFileTheSystemKeepsFromWriting()
    {
        testimages::TempFolder folder;
        const auto file = folder / "immutable.gb";
        testimages::writeFile(file, {1, 2, 3});
        // Adds or removes the mark through the chattr command and tells whether that worked. The
        // quotes keep a path with spaces in one piece, and the command's own complaints are
        // dropped because a failure only skips the test.
        const auto mark = [&](const char* flag) {
            const std::string command = "chattr " + std::string(flag) + " '" + file.string() + "' 2>/dev/null";
            return std::system(command.c_str()) == 0;
        };
        if (!mark("+i")) QSKIP("this machine cannot mark a file immutable (chattr +i needs root and a file system that has the mark)");

        ScriptedPrompts prompts;
        prompts.chosenFiles.push_back(path(file));
        const auto result = ui::OpenRomDialog().execute(nullptr);
        // Taken off before any check: a failing check leaves the test at once, and an immutable
        // file would keep the folder from being deleted.
        mark("-i");

        QVERIFY(!result);
        QCOMPARE(prompts.boxes.size(), std::size_t{1});
        // The reason is fetched with strerror, so the test follows the system's wording for a
        // write that is not permitted.
        QCOMPARE(prompts.boxes[0].text, path(file) + "\nThe file cannot be written: " + std::strerror(EPERM) + ".");
    }

    void startsWhereTheLastChoiceWasMade()
    {
        testimages::TempFolder first;
        testimages::TempFolder second;
        const QString chosen = path(first / "red.gb");
        const QString refused = path(second / "missing" / "blue.gb");
        ScriptedPrompts prompts;
        // An empty string is a cancel. Four answers serve five showings; the fifth has none left
        // and counts as a cancel as well.
        prompts.chosenFiles = {chosen, QString(), refused, QString()};
        ui::OpenRomDialog dialog;
        // One dialog object for all showings, since the last choice is remembered in it.
        for (int showing = 0; showing < 5; ++showing) dialog.execute(nullptr);

        const auto& requests = prompts.openRequests;
        QCOMPARE(requests.size(), std::size_t{5});
        // Each request shows what the showing before it left behind: requests[1] follows the
        // choice of red.gb, requests[2] the cancel, requests[3] the refused blue.gb and
        // requests[4] another cancel.
        QCOMPARE(requests[1].folder, path(first.path()));
        QCOMPARE(requests[1].presetName, chosen);
        // A cancel empties the name box and keeps the folder.
        QCOMPARE(requests[2].folder, path(first.path()));
        QCOMPARE(requests[2].presetName, QString());
        // A refused choice is remembered like any other.
        QCOMPARE(requests[3].folder, path(second / "missing"));
        QCOMPARE(requests[3].presetName, refused);
        QCOMPARE(requests[4].folder, path(second / "missing"));
        QCOMPARE(requests[4].presetName, QString());
    }
};

QTEST_MAIN(OpenRomDialogTest)
#include "OpenRomDialogTest.moc"
