// The name box's cut of a stored name, counted in characters, never in
// UTF-16 units or bytes.
#include "NicknameValidator.h"

#include <QtTest>

// Qt Test pairs the slot with its _data function by name and runs it once per row, comparing the
// cut at ten characters with the expected text.
class NicknameValidatorTest : public QObject {
    Q_OBJECT

private slots:
    void cutCountsCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("ten letters") << "ABCDEFGHIJ" << "ABCDEFGHIJ";
        QTest::newRow("eleven letters") << "ABCDEFGHIJK" << "ABCDEFGHIJ";
        QTest::newRow("accented letters") << QString(12, QChar(0xE9)) << QString(10, QChar(0xE9));
        // Nine letters and the emoji make ten characters but eleven UTF-16 units, so a cut by
        // units would split the surrogate pair.
        QTest::newRow("an emoji as the tenth") << "ABCDEFGHI" + emoji + "Z" << "ABCDEFGHI" + emoji;
        QTest::newRow("POK\u00e9 three times") << "POK\u00e9POK\u00e9POK\u00e9" << "POK\u00e9POK\u00e9PO";
        // CR and LF count separately: four control characters leave room for six letters.
        QTest::newRow("line breaks") << "\r\n\r\nABCDEFGH" << "\r\n\r\nABCDEF";
    }
    void cutCountsCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(ui::firstCharacters(text, 10), shown);
    }
};

QTEST_MAIN(NicknameValidatorTest)
#include "NicknameValidatorTest.moc"
