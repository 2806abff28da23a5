// The real dialogs behind the prompts seam, answered from a timer the way a
// user would answer them.
#include "Prompts.h"
#include "TestImages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Calls `answer` with the modal dialog each time the timer fires, until it
// returns true. Gives up after five seconds, closing the dialog, so that a
// dialog that never behaves fails the test instead of hanging it.
class ModalAnswerer {
public:
    explicit ModalAnswerer(std::function<bool(QDialog*)> answer)
        : answer_(std::move(answer))
    {
        deadline_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            if (answer_(dialog)) {
                timer_.stop();
            } else if (deadline_.hasExpired(5000)) {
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

} // namespace

class PromptsTest : public QObject {
    Q_OBJECT

private slots:
    void messageBoxes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("pressed");
        QTest::newRow("warning") << "warning" << int(QMessageBox::Warning) << int(QMessageBox::Ok) << int(QMessageBox::Ok);
        QTest::newRow("information") << "information" << int(QMessageBox::Information) << int(QMessageBox::Ok)
                                     << int(QMessageBox::Ok);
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
        QString caption;
        QString text;
        int shownIcon = -1;
        int shownButtons = -1;
        ModalAnswerer answerer([&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            if (!box) return false;
            caption = box->windowTitle();
            text = box->text();
            shownIcon = box->icon();
            shownButtons = int(box->standardButtons());
            box->button(QMessageBox::StandardButton(pressed))->click();
            return true;
        });
        const QString sentCaption = QStringLiteral("Caption");
        const QString sentText = QStringLiteral("First line.\nSecond line.");
        auto& prompts = ui::prompts();
        std::optional<ui::Prompts::ErrorChoice> choice;
        if (kind == "warning") prompts.warning(nullptr, sentCaption, sentText);
        if (kind == "information") prompts.information(nullptr, sentCaption, sentText);
        if (kind == "error") choice = prompts.error(nullptr, sentCaption, sentText);
        if (kind == "refusal") prompts.refusal(nullptr, sentCaption, sentText);

        QVERIFY(!answerer.timedOut);
        QCOMPARE(caption, sentCaption);
        QCOMPARE(text, sentText);
        QCOMPARE(shownIcon, icon);
        QCOMPARE(shownButtons, buttons);
        if (kind == "error") {
            QCOMPARE(*choice, pressed == QMessageBox::Cancel ? ui::Prompts::ErrorChoice::Cancel : ui::Prompts::ErrorChoice::Ok);
        }
    }

    void fileDialogShowsRomsAndReturnsATypedName()
    {
        testimages::TempFolder folder;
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
            if (!view || view->model()->rowCount(view->rootIndex()) != 2) return false; // still reading the folder
            title = fileDialog->windowTitle();
            filters = fileDialog->nameFilters();
            shownFilter = fileDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
            for (int row = 0; row < 2; ++row) listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
            resizable = fileDialog->isSizeGripEnabled();
            auto* name = fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(QStringLiteral("new.gb"));
            QTest::keyClick(name, Qt::Key_Return);
            return true;
        });
        const auto chosen = ui::prompts().openFile(
            nullptr, {QStringLiteral("Open a ROM"), QStringLiteral("Gameboy ROMs (*.gb,*.gbc) (*.gb *.gbc)"), folderName, {}});

        QVERIFY(!answerer.timedOut);
        QCOMPARE(title, QStringLiteral("Open a ROM"));
        QCOMPARE(filters, QStringList{QStringLiteral("Gameboy ROMs (*.gb,*.gbc) (*.gb *.gbc)")});
        QCOMPARE(shownFilter, QStringLiteral("Gameboy ROMs (*.gb,*.gbc)"));
        listed.sort();
        QCOMPARE(listed, (QStringList{"red.gb", "yellow.gbc"}));
        QVERIFY(resizable);
        QCOMPARE(chosen, std::optional<QString>(folderName + "/new.gb"));
        QCOMPARE(QDir::currentPath(), workingFolder);
    }

    void fileDialogStartsWithThePresetName()
    {
        testimages::TempFolder folder;
        testimages::writeFile(folder / "red.gb", {1});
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
