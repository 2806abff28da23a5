// The location list keeps one row highlighted once a ROM is loaded, whatever
// the user presses: the highlighted row is the trade the window shows.
#include "ScriptedPrompts.h"
#include "tests/support/TestImages.h"
#include "tests/support/TradeRoms.h"
#include "ui/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

// Opens a sample ROM in the main window, selects row 2, then presses Ctrl+click or Ctrl+Space, the
// inputs that could take the highlight off a list row. Afterwards one row must be both current and
// selected. The nickname is edited in between, so that its text tells whether the stored trade was
// shown again.
class LocationSelectionTest : public QObject {
    Q_OBJECT

private slots:
    void oneLocationStaysHighlighted_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("row"); // pressed on, with row 2 selected
        QTest::addColumn<int>("shown");
        QTest::newRow("Ctrl+click on the selected row") << "click" << 2 << 2;
        QTest::newRow("Ctrl+Space on the selected row") << "space" << 2 << 2;
        QTest::newRow("Ctrl+click on another row") << "click" << 5 << 5;
    }
    void oneLocationStaysHighlighted()
    {
        QFETCH(QString, press);
        QFETCH(int, row);
        QFETCH(int, shown);
        ScriptedPrompts prompts;
        testimages::TempFolder folder;
        testimages::writeFile(folder / "red.gb", traderoms::makeTradeRom('R'));
        TfrmMain window;
        prompts.chosenFiles.push_back(QString::fromStdString((folder / "red.gb").string()));
        window.findChild<QAction*>(QStringLiteral("mnuOpen"))->trigger();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* list = window.findChild<QListWidget*>(QStringLiteral("lstLocation"));
        // visualItemRect() answers in viewport coordinates, so the click goes to the viewport and
        // not to the list itself.
        const auto clickOn = [list](int at, Qt::KeyboardModifiers modifiers) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualItemRect(list->item(at)).center());
        };
        clickOn(2, Qt::NoModifier);
        auto* nickname = window.findChild<QLineEdit*>(QStringLiteral("txtNickname"));
        nickname->setText(QStringLiteral("UNSAVED"));

        if (press == u"click") {
            clickOn(row, Qt::ControlModifier);
        } else {
            // The key acts on the current row, which is 2 after the first click.
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
        }

        QCOMPARE(list->currentRow(), shown);
        // Qt keeps the current row and the selection apart: a toggled row can lose its highlight
        // and still be current. Hence both are compared.
        QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(shown)});
        // A click on the selected row shows its stored trade again.
        if (press == u"click") QCOMPARE(nickname->text(), QString::fromStdString(traderoms::sampleTrade(shown).nickname));
    }
};

QTEST_MAIN(LocationSelectionTest)
#include "LocationSelectionTest.moc"
