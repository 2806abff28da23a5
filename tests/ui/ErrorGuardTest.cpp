// The guard around every handler and the general error handler's box.
#include "ScriptedPrompts.h"
#include "ui/ErrorGuard.h"

#include <QApplication>
#include <QtTest>

#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs handlers through ui::guarded and checks what the user gets to see: no box on success, one
// error box with the exception's own text, or a general sentence for a thrown value that is no
// std::exception. fail() throws whatever the data row's Failure asks for, and a ScriptedPrompts
// object records the boxes. The Cancel answer ends the process, so that case runs in a forked
// child whose exit status the parent reads.
enum class Failure { None, StdError, Other };

void fail(Failure failure)
{
    switch (failure) {
    case Failure::None: return;
    case Failure::StdError: throw std::runtime_error("Cannot write file /x/red.gb:\nNo such file or directory.");
    case Failure::Other: throw 42;
    }
}

} // namespace

Q_DECLARE_METATYPE(Failure)

class ErrorGuardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Kelvane")); }

    void reportsFailuresInOneBox_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("shown"); // empty: no box at all
        QTest::newRow("no failure") << Failure::None << "";
        QTest::newRow("a file error") << Failure::StdError << "Cannot write file /x/red.gb:\nNo such file or directory.";
        QTest::newRow("something not an exception class") << Failure::Other << "An unknown error occurred.";
    }
    void reportsFailuresInOneBox()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, shown);
        ScriptedPrompts prompts;
        bool ranToTheEnd = false;
        ui::guarded([&] {
            fail(failure);
            ranToTheEnd = true;
        });
        // A throw leaves the lambda before the flag is set. Reaching this line after a throw also
        // shows that the guard let nothing through to its caller.
        QCOMPARE(ranToTheEnd, failure == Failure::None);
        if (shown.isEmpty()) {
            QVERIFY(prompts.boxes.empty());
        } else {
            QCOMPARE(prompts.boxes.size(), std::size_t{1});
            QCOMPARE(prompts.boxes[0].kind, QStringLiteral("error"));
            QCOMPARE(prompts.boxes[0].caption, QStringLiteral("Kelvane"));
            QCOMPARE(prompts.boxes[0].text, shown);
        }
    }

    void cancelEndsTheProgramAtOnce()
    {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ScriptedPrompts prompts;
            prompts.errorAnswer = ui::Prompts::ErrorChoice::Cancel;
            ui::guarded([] { fail(Failure::StdError); });
            ::_exit(0); // reached only if Cancel let the program go on
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal must
        // fail here first.
        QVERIFY(WIFEXITED(status));
        // The child's own fallback is _exit(0), which keeps a guard that returned apart from one
        // that ended the process.
        QCOMPARE(WEXITSTATUS(status), EXIT_FAILURE);
    }
};

QTEST_MAIN(ErrorGuardTest)
#include "ErrorGuardTest.moc"
