// The real dialogs behind the prompts seam, answered from a timer the way a
// user would answer them.
#include "tests/support/TestImages.h"
#include "ui/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Calls `answer` with the modal dialog each time the timer fires, until it
// returns true. Gives up after five seconds, closing the dialog, so that a
// dialog that never behaves fails the test instead of hanging it.
class ModalAnswerer {
public:
    // Build it before the call that shows the dialog: that call blocks, and the timer fires inside
    // the dialog's own event loop.
    explicit ModalAnswerer(std::function<bool(QDialog*)> answer)
        : answer_(std::move(answer))
    {
        // The five seconds run from here, not from the dialog's appearance, and cover all showings
        // one answerer deals with.
        deadline_.start();
        // Captures this, so the object has to stay where it was built. The connection ends with
        // timer_, which is destroyed before answer_ as it is declared after it.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Nothing modal is up yet, or no longer; the next tick looks again.
            if (!dialog) return;
            if (answer_(dialog)) {
                timer_.stop();
            } else if (deadline_.hasExpired(5000)) {
                // Set before the dialog is closed, so the test finds it as soon as the blocked
                // call returns.
                timedOut = true;
                timer_.stop();
                dialog->reject();
            }
        });
        timer_.start(10);
    }
    bool timedOut = false;

private:
    std::function<bool(QDialog*)> answer_;
    QTimer timer_;
    QElapsedTimer deadline_;
};

// What a message box showed, as a test answering it records it.
struct ShownBox {
    QString caption;
    QString text;
    // No icon or button set has the value -1 (none at all is 0), so a box that was never recorded
    // cannot match an expected value.
    int icon = -1;
    int buttons = -1;
    // Copies the values while the box is open, so they can be checked after the prompt has
    // returned.
    void record(const QMessageBox* box)
    {
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = int(box->standardButtons());
    }
};

} // namespace

// No scripted prompts here: ui::prompts() shows real Qt dialogs and blocks until they close. Each
// test therefore sets up a ModalAnswerer first, makes the blocking call, and afterwards checks
// what the answerer copied out of the dialog and what the call returned.
class PromptsTest : public QObject {
    Q_OBJECT

    // The user's home and settings folders, pointed at an empty folder
    // before any dialog is shown: Kelvane keeps no settings of its own, and
    // Qt's file dialog must leave none there either.
    QTemporaryDir home;

    static QStringList filesBelow(const QString& folder)
    {
        QStringList files;
        // Hidden is needed because settings usually lie in folders whose names begin with a dot,
        // such as .config, and the iterator would pass those by.
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
        return files;
    }

private slots:
    void initTestCase()
    {
        // A failure here makes QtTest skip the tests, so none runs against the user's real home.
        QVERIFY(home.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
        // Where this variable is set it takes precedence over HOME, so changing HOME alone could
        // still leave settings in the user's own folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    }

    void messageBoxes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("pressed");
        QTest::newRow("warning") << "warning" << int(QMessageBox::Warning) << int(QMessageBox::Ok) << int(QMessageBox::Ok);
        QTest::newRow("information") << "information" << int(QMessageBox::Information) << int(QMessageBox::Ok)
                                     << int(QMessageBox::Ok);
        // The error box is the one kind here with two buttons, so it gets a row for each choice.
        QTest::newRow("error, OK") << "error" << int(QMessageBox::Critical) << int(QMessageBox::Ok | QMessageBox::Cancel)
                                   << int(QMessageBox::Ok);
        QTest::newRow("error, Cancel") << "error" << int(QMessageBox::Critical)
                                       << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Cancel);
        QTest::newRow("refusal") << "refusal" << int(QMessageBox::Critical) << int(QMessageBox::Cancel)
                                 << int(QMessageBox::Cancel);
    }
    void messageBoxes()
    {
        QFETCH(QString, kind);
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, pressed);
        ShownBox shown;
        ModalAnswerer answerer([&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            // False means "not yet": the answerer tries again at the next tick, up to its
            // deadline.
            if (!box) return false;
            // Recorded before the click, which closes the box.
            shown.record(box);
            box->button(QMessageBox::StandardButton(pressed))->click();
            return true;
        });
        const QString sentCaption = QStringLiteral("Caption");
        const QString sentText = QStringLiteral("First line.\nSecond line.");
        auto& prompts = ui::prompts();
        // Stays empty for the kinds that return nothing; only the error branch fills it.
        std::optional<ui::Prompts::ErrorChoice> choice;
        if (kind == "warning") prompts.warning(nullptr, sentCaption, sentText);
        if (kind == "information") prompts.information(nullptr, sentCaption, sentText);
        if (kind == "error") choice = prompts.error(nullptr, sentCaption, sentText);
        if (kind == "refusal") prompts.refusal(nullptr, sentCaption, sentText);

        // Checked first: after a timeout the box was closed unanswered, and the comparisons below
        // would only hide that cause.
        QVERIFY(!answerer.timedOut);
        QCOMPARE(shown.caption, sentCaption);
        QCOMPARE(shown.text, sentText);
        QCOMPARE(shown.icon, icon);
        QCOMPARE(shown.buttons, buttons);
        if (kind == "error") {
            QCOMPARE(*choice, pressed == QMessageBox::Cancel ? ui::Prompts::ErrorChoice::Cancel : ui::Prompts::ErrorChoice::Ok);
        }
    }

    void questionBox_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << "Yes" << true;
        QTest::newRow("No") << "No" << false;
        // Escape and the title bar press no button of their own. Qt maps both to the button with
        // the reject or "No" role, which is No in this box.
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("closed from the title bar") << "close" << false;
        // No has to be the default button, so that an Enter pressed in passing does not overwrite
        // anything.
        QTest::newRow("Enter on the default button") << "Enter" << false;
    }
    void questionBox()
    {
        QFETCH(QString, answer);
        QFETCH(bool, yes);
        ShownBox shown;
        ModalAnswerer answerer([&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box) return false;
            shown.record(box);
            if (answer == "Yes") box->button(QMessageBox::Yes)->click();
            if (answer == "No") box->button(QMessageBox::No)->click();
            if (answer == "Escape") QTest::keyClick(box, Qt::Key_Escape);
            if (answer == "Enter") QTest::keyClick(box, Qt::Key_Return);
            if (answer == "close") box->close();
            return true;
        });
        const bool answered = ui::prompts().question(nullptr, QStringLiteral("Caption"), QStringLiteral("Overwrite?"));

        QVERIFY(!answerer.timedOut);
        QCOMPARE(shown.caption, QStringLiteral("Caption"));
        QCOMPARE(shown.text, QStringLiteral("Overwrite?"));
        QCOMPARE(shown.icon, int(QMessageBox::Question));
        QCOMPARE(shown.buttons, int(QMessageBox::Yes | QMessageBox::No));
        QCOMPARE(answered, yes);
    }

    // Before a first choice the dialog starts in the platform's default
    // folder, wherever the user browsed in a showing that was cancelled;
    // and nothing of either showing is kept in a settings file.
    void fileDialogStartsInTheDefaultFolderAndKeepsNoSettings()
    {
        testimages::TempFolder elsewhere;
        const QString elsewhereName = QString::fromStdString(elsewhere.path().string());
        QStringList startFolders;
        ModalAnswerer answerer([&](QDialog* dialog) {
            auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
            if (!fileDialog) return false;
            // Noted before browsing away, so it is the folder this showing started in.
            startFolders << fileDialog->directory().absolutePath();
            fileDialog->setDirectory(elsewhereName); // the user browses away...
            fileDialog->reject();                    // ...and cancels
            // After the first showing the list has one entry and false keeps the timer going for
            // the second; with two entries the answerer is done.
            return startFolders.size() == 2;
        });
        for (int showing = 0; showing < 2; ++showing) {
            // The two empty fields are the folder and the preset name, which leave the start to
            // the platform's default.
            QVERIFY(!ui::prompts().openFile(nullptr, {QStringLiteral("Open"), QStringLiteral("All (*)"), {}, {}}));
        }

        QVERIFY(!answerer.timedOut);
        // That default is the working folder here. A dialog that remembered the browsing would
        // give the other folder as second entry.
        QCOMPARE(startFolders, (QStringList{QDir::currentPath(), QDir::currentPath()}));
        QCOMPARE(filesBelow(home.path()), QStringList{});
    }

    void fileDialogShowsRomsAndReturnsATypedName()
    {
        testimages::TempFolder folder;
        // Two names match the filter and two do not; red.gb.bak shows that ".gb" must stand at the
        // end.
        for (const char* name : {"red.gb", "yellow.gbc", "notes.txt", "red.gb.bak"}) testimages::writeFile(folder / name, {1});
        const QString folderName = QString::fromStdString(folder.path().string());
        const QString workingFolder = QDir::currentPath();

        QString title;
        QStringList filters;
        QString shownFilter;
        QStringList listed;
        bool resizable = false;
        ModalAnswerer answerer([&](QDialog* dialog) {
            auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
            if (!fileDialog) return false;
            auto* view = fileDialog->findChild<QListView*>(QStringLiteral("listView"));
            // Qt lists the folder in the background, so the rows arrive after the dialog is up. A
            // filter that let through a third file would never settle at 2 and would end in the
            // timeout.
            if (!view || view->model()->rowCount(view->rootIndex()) != 2) return false; // still reading the folder
            title = fileDialog->windowTitle();
            filters = fileDialog->nameFilters();
            shownFilter = fileDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
            for (int row = 0; row < 2; ++row) listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
            resizable = fileDialog->isSizeGripEnabled();
            // Finds the name box by the object name it has in Qt's own file dialog; a dialog drawn
            // by the platform would have no such child.
            auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // No such file exists in the folder: a name typed for a new file must be returned as
            // well.
            name->setText(QStringLiteral("new.gb"));
            QTest::keyClick(name, Qt::Key_Return);
            return true;
        });
        const auto chosen = ui::prompts().openFile(
            nullptr, {QStringLiteral("Open a ROM"), QStringLiteral("Gameboy ROMs (*.gb,*.gbc) (*.gb *.gbc)"), folderName, {}});

        QVERIFY(!answerer.timedOut);
        QCOMPARE(title, QStringLiteral("Open a ROM"));
        QCOMPARE(filters, QStringList{QStringLiteral("Gameboy ROMs (*.gb,*.gbc) (*.gb *.gbc)")});
        // The box shows the filter without the patterns Qt reads, so the list of extensions
        // appears once instead of twice.
        QCOMPARE(shownFilter, QStringLiteral("Gameboy ROMs (*.gb,*.gbc)"));
        // Makes the comparison independent of the order the view shows.
        listed.sort();
        QCOMPARE(listed, (QStringList{"red.gb", "yellow.gbc"}));
        QVERIFY(resizable);
        // The typed name has no folder and is completed with the one the dialog shows, not with
        // the working folder.
        QCOMPARE(chosen, std::optional<QString>(folderName + "/new.gb"));
        // Browsing must not move the program's working folder, or relative names used later would
        // lead elsewhere.
        QCOMPARE(QDir::currentPath(), workingFolder);
        QCOMPARE(filesBelow(home.path()), QStringList{});
    }

    void fileDialogStartsWithThePresetName()
    {
        testimages::TempFolder folder;
        testimages::writeFile(folder / "red.gb", {1});
        // A full path, as a remembered choice is; the name box is expected to show just its last
        // part.
        const QString preset = QString::fromStdString((folder / "red.gb").string());
        QString shownName;
        ModalAnswerer answerer([&](QDialog* dialog) {
            auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
            if (!fileDialog) return false;
            shownName = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            fileDialog->reject();
            return true;
        });
        const auto chosen = ui::prompts().openFile(nullptr, {QStringLiteral("Open"), QStringLiteral("All (*)"),
                                                             QString::fromStdString(folder.path().string()), preset});
        QVERIFY(!answerer.timedOut);
        QCOMPARE(shownName, QStringLiteral("red.gb"));
        QVERIFY(!chosen); // cancelled
    }
};

QTEST_MAIN(PromptsTest)
#include "PromptsTest.moc"
