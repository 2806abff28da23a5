// The about window as the user sees it: texts, fonts, places, the keyboard,
// and closing it once shown through the prompts, as the About command shows
// it. The link's browser start is in BrowserLaunchTest.
#include "core/Texts.h"
#include "core/Version.h"
#include "ui/Prompts.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// The line ends are CR LF on purpose: the label must hold exactly this text, and the drawing test
// strips the CRs from it to get its comparison label.
const QString kDescription = QStringLiteral("A tool to edit the in-game trades in\r\n"
                                            "Pokémon Red, Blue and Yellow ROMs.\r\n"
                                            "Thanks to everyone who charts these games.");

// Searches the window's descendants by object name and type. A missing control ends the whole run
// through qFatal, so callers use the pointer without checking it. The default type is enough for
// geometry, font and focus checks; text or button properties need the concrete class.
template <typename Control = QWidget>
Control* control(const TfrmAbout& window, const char* name)
{
    auto* found = window.findChild<Control*>(QString::fromLatin1(name));
    if (!found) qFatal("the about window has no %s", name);
    return found;
}

// Shows the window and waits until it has the keyboard.
bool showActive(TfrmAbout& window)
{
    // Activation is only requested here and arrives through the event loop, so the wait is what
    // makes focus checks reliable. The result is false when the window does not become active in
    // time.
    window.show();
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data supplies rows. Each run builds its own window, so no test depends on what another did to
// it.
class AboutWindowTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowIsFixedAtItsPlaceWithCloseOnly()
    {
        TfrmAbout window;
        // Building the window must not show it.
        QVERIFY(!window.isVisible());
        QVERIFY(showActive(window));

        QCOMPARE(window.windowTitle(), QStringLiteral("About Kelvane"));
        QCOMPARE(window.size(), QSize(388, 210));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(window.minimumSize(), QSize(388, 210));
        QCOMPARE(window.maximumSize(), QSize(388, 210));
        QCOMPARE(window.pos(), QPoint(269, 239));

        const Qt::WindowFlags flags = window.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    }

    void everyTextIsTheWindowsOwn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("name and version") << "Label1" << QStringLiteral("Kelvane v") + QString::fromLatin1(kelvane::kVersion);
        // The length is passed along with the data, so the conversion does not rely on a
        // terminating zero.
        QTest::newRow("credit") << "Label2" << QString::fromUtf8(rom::kCreditText.data(), qsizetype(rom::kCreditText.size()));
        QTest::newRow("description, lines joined by CR LF") << "Label3" << kDescription;
        QTest::newRow("link") << "txtURL" << "Visit the Marrowick Homepage!";
    }
    void everyTextIsTheWindowsOwn()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        TfrmAbout window;
        const auto* label = control<QLabel>(window, name.toLatin1().constData());
        QCOMPARE(label->text(), text);
        // With Qt's default format a label guesses whether its text is rich text; plain text rules
        // that out.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(control<QPushButton>(window, "btnOK")->text(), QStringLiteral("OK"));
    }

    void everyTextControlHasItsFont_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pixels");
        QTest::newRow("window") << "frmAbout" << 11;
        // The window's own font is 11 pixels, so these controls must carry 13 themselves instead
        // of inheriting the window's size.
        for (const char* name : {"Label1", "Label2", "Label3", "txtURL", "btnOK"})
            QTest::newRow(name) << name << 13;
    }
    void everyTextControlHasItsFont()
    {
        QFETCH(QString, name);
        QFETCH(int, pixels);
        TfrmAbout window;
        // The search covers only descendants, so asking it for the window's own name would end the
        // run. That row therefore takes the window directly.
        const QWidget* widget = name == u"frmAbout" ? &window : control(window, name.toLatin1().constData());
        QCOMPARE(widget->objectName(), name);
        QCOMPARE(widget->font().family(), QStringLiteral("Calibri"));
        QCOMPARE(widget->font().pixelSize(), pixels);
        // Carlito has Calibri's metrics; any other stand-in would move the texts.
        const QString drawnWith = QFontInfo(widget->font()).family();
        QVERIFY2(drawnWith == u"Calibri" || drawnWith == u"Carlito", qPrintable(drawnWith));
    }

    void fixedControlsHaveTheirPlaceAndSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::newRow("picture") << "Image1" << QRect(9, 16, 93, 118);
        // A height of 1 from x 8 with width 373 covers columns 8 to 380 of row 152, the same
        // pixels that theLineIsOnePixelOfBlack reads.
        QTest::newRow("line") << "Shape1" << QRect(8, 152, 373, 1);
        QTest::newRow("link") << "txtURL" << QRect(40, 168, 205, 19);
        QTest::newRow("OK") << "btnOK" << QRect(280, 168, 99, 26);
    }
    void fixedControlsHaveTheirPlaceAndSize()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        TfrmAbout window;
        QCOMPARE(control(window, name.toLatin1().constData())->geometry(), place);
    }

    void labelsSizeThemselvesFromTheirCorner_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("corner");
        QTest::newRow("name and version") << "Label1" << QPoint(120, 16);
        QTest::newRow("credit") << "Label2" << QPoint(120, 48);
        QTest::newRow("description") << "Label3" << QPoint(119, 80);
    }
    void labelsSizeThemselvesFromTheirCorner()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, corner);
        TfrmAbout window;
        const auto* label = control<QLabel>(window, name.toLatin1().constData());
        QCOMPARE(label->pos(), corner);
        // A label as large as its size hint has room for its whole text, neither cut nor padded,
        // whichever font was matched.
        QCOMPARE(label->size(), label->sizeHint());
        // Nothing runs into the line under the texts or off the window.
        QVERIFY(label->geometry().bottom() < 152);
        // right() is the last column inside the rectangle, x + width - 1, so 387 is the largest
        // value that still fits the window's width of 388.
        QVERIFY(label->geometry().right() < 388);
    }

    // A label breaks the line at CR LF as it does at LF, drawing nothing for the CR.
    void theDescriptionShowsThreeLines()
    {
        TfrmAbout window;
        auto* label3 = control<QLabel>(window, "Label3");
        // The second label is a child of the window, which deletes it. It gets the same font and
        // geometry as the real one, so a difference between the two pictures can only come from
        // the CRs.
        auto* plainLines = new QLabel(QString(kDescription).remove(u'\r'), &window);
        plainLines->setFont(label3->font());
        plainLines->setGeometry(label3->geometry());
        // Without this check, two labels both too low for three lines could be cut off alike and
        // still compare equal.
        QVERIFY(label3->height() >= 3 * label3->fontMetrics().height());
        QCOMPARE(label3->grab().toImage(), plainLines->grab().toImage());
    }

    void theLineIsOnePixelOfBlack()
    {
        TfrmAbout window;
        // grab() renders the window into a pixmap, so the window need not be shown first.
        const QImage shown = window.grab().toImage();
        // Both ends are included, 373 columns in all. The rows above and below must differ from
        // black, which proves the line is one pixel high; the checks after the loop do the same
        // for its two ends.
        for (int x = 8; x <= 380; ++x) {
            QCOMPARE(shown.pixelColor(x, 152), QColor(Qt::black));
            QVERIFY(shown.pixelColor(x, 151) != QColor(Qt::black));
            QVERIFY(shown.pixelColor(x, 153) != QColor(Qt::black));
        }
        QVERIFY(shown.pixelColor(7, 152) != QColor(Qt::black));
        QVERIFY(shown.pixelColor(381, 152) != QColor(Qt::black));
    }

    void thePictureIsDrawnUnscaled()
    {
        TfrmAbout window;
        const auto* image1 = control<QLabel>(window, "Image1");
        // The pixmap has the very size of the label's rectangle, 93 by 118. With scaling off and
        // the picture aligned to the top left corner, each pixel lands unchanged in its place.
        QCOMPARE(image1->pixmap().size(), QSize(93, 118));
        QVERIFY(!image1->hasScaledContents());
        QCOMPARE(image1->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }

    void theLinkLooksLikeALink()
    {
        TfrmAbout window;
        const auto* txtURL = control<QLabel>(window, "txtURL");
        QCOMPARE(txtURL->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QVERIFY(txtURL->font().underline());
        QCOMPARE(txtURL->cursor().shape(), Qt::PointingHandCursor);
    }

    void tabGoesFromOkToTheLinkAndBack()
    {
        TfrmAbout window;
        QVERIFY(showActive(window));
        auto* btnOK = control(window, "btnOK");
        auto* txtURL = control(window, "txtURL");
        // The focus must start on OK, since the two Tab presses are counted from there. The second
        // one returning to OK shows that the link is the only other stop.
        QCOMPARE(QApplication::focusWidget(), btnOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), txtURL);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), btnOK);
    }

    // OK is neither the default nor the cancel button.
    void enterAndEscapeLeaveTheWindowOpen_data()
    {
        QTest::addColumn<int>("key");
        // Qt reports the main Return key and the keypad's Enter as two different keys, so each has
        // its own row.
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void enterAndEscapeLeaveTheWindowOpen()
    {
        QFETCH(int, key);
        TfrmAbout window;
        QVERIFY(showActive(window));
        auto* btnOK = control<QPushButton>(window, "btnOK");
        QVERIFY(!btnOK->isDefault());
        // A push button in a dialog is an auto-default button unless told otherwise, and Enter
        // would then click it while it has the focus.
        QVERIFY(!btnOK->autoDefault());
        QSignalSpy clicks(btnOK, &QPushButton::clicked);
        QCOMPARE(QApplication::focusWidget(), btnOK);
        QTest::keyClick(btnOK, Qt::Key(key));
        // The click count covers Return and Enter. Escape hides a QDialog without any click, so
        // only the visibility check after this would notice it.
        QCOMPARE(clicks.count(), 0);
        QVERIFY(window.isVisible());
    }

    void closingHidesTheWindowAndAboutShowsItAgain_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK clicked") << "click";
        QTest::newRow("Space on OK") << "space";
        QTest::newRow("title bar close button") << "close";
    }
    void closingHidesTheWindowAndAboutShowsItAgain()
    {
        QFETCH(QString, how);
        QWidget owner;
        // The pointer turns null if the window is deleted, which lets the test tell hiding from
        // destroying. The owner deletes the window when the test ends.
        QPointer<TfrmAbout> window = new TfrmAbout(&owner);
        auto* btnOK = control<QPushButton>(*window, "btnOK");

        // The second round shows the same object again, so a close that left it unusable would
        // fail there.
        for (int about = 1; about <= 2; ++about) {
            bool shownModally = false;
            bool stuck = false;
            // The closing action is queued before the modal call, which does not return until the
            // window closes; the lambda runs inside that call's event loop.
            QTimer::singleShot(0, window, [&] {
                // The state is only noted here and checked after the modal call, because a failing
                // QVERIFY would return from the lambda alone and leave the window open.
                shownModally = window->isVisible() && window->isModal();
                if (how == u"click") QTest::mouseClick(btnOK, Qt::LeftButton);
                if (how == u"space") QTest::keyClick(btnOK, Qt::Key_Space);
                // Closing goes through the native window, the way a title bar button's request
                // arrives, instead of calling the dialog's own close().
                if (how == u"close") window->windowHandle()->close();
            });
            // Ends a window that would not close, so the test fails instead of hanging.
            QTimer watchdog;
            watchdog.setSingleShot(true);
            connect(&watchdog, &QTimer::timeout, window, [&] {
                stuck = true;
                window->done(0);
            });
            // The timer belongs to one round and is destroyed at its end, so the first round's
            // five seconds cannot cut off the second.
            watchdog.start(5000);
            ui::prompts().showModal(*window);
            QVERIFY2(!stuck, qPrintable(QStringLiteral("About %1 did not close").arg(about)));
            QVERIFY(shownModally);
            QVERIFY(!window.isNull());
            QVERIFY(!window->isVisible());
        }
    }
};

QTEST_MAIN(AboutWindowTest)
#include "AboutWindowTest.moc"
