// The homepage link: finding the launcher, its command line, starting it for
// real (a stand-in xdg-open that records its arguments), a start that fails,
// and the one diagnostic line.
#include "ScriptedPrompts.h"
#include "core/Version.h"
#include "ui/BrowserLauncher.h"
#include "ui/DetachedProcess.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <system_error>

#include <sys/wait.h>

namespace {

const QString kUrl = QString::fromUtf8(kelvane::kHomepageUrl);

// Kept outside the test class because Qt takes a plain function as message handler, which cannot
// carry an object with it.
QStringList browserLines;

void keepBrowserLines(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // While this handler is installed, messages of other kinds or categories are dropped, so it
    // should stay in place only around the call being observed.
    if (type == QtDebugMsg && qstrcmp(context.category, "kelvane.browser") == 0) browserLines.append(message);
}

int openDescriptors()
{
    // Listing the folder opens a descriptor of its own, which is counted too. That cancels out as
    // long as two counts are compared with each other. QDir::System is needed for pipes and
    // sockets, which are not regular files.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Overwrites a file already at the path and then sets its rights outright, for the owner only.
// Returns false if opening, writing all bytes or setting the rights fails, so callers wrap it in
// QVERIFY.
bool makeProgram(const QString& path, const QByteArray& script, bool executable = true)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size()) return false;
    file.close();
    auto permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable) permissions |= QFile::ExeOwner;
    return file.setPermissions(permissions);
}

} // namespace

class BrowserLaunchTest : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    QByteArray savedPath;
    // Stands in for the real message boxes and keeps each one in a list, so an error neither
    // blocks the run nor goes unnoticed.
    ScriptedPrompts prompts;

    // A folder holding a stand-in xdg-open that writes how it was called to a
    // file, as the count of its arguments and then one argument per line.
    QString standInFolder() const { return scratch.filePath(QStringLiteral("bin")); }
    QString callRecord() const { return scratch.filePath(QStringLiteral("called")); }

    // Changes the variable for the whole process, and started programs inherit it. cleanup() puts
    // the old value back.
    void usePath(const QString& folders) { qputenv("PATH", QFile::encodeName(folders)); }

    // What the stand-in was called with; empty when it was not called within
    // ten seconds. It writes through a temporary name, so a record that
    // exists is complete.
    QStringList awaitCall() const
    {
        QFile record(callRecord());
        const QDeadlineTimer deadline(10000);
        while (!record.exists() && !deadline.hasExpired()) QTest::qWait(10);
        if (!record.open(QIODevice::ReadOnly)) return {};
        // Splitting drops empty lines, so an empty argument would vanish from the list; the count
        // on the first line would still reveal it.
        return QString::fromUtf8(record.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(scratch.isValid());
        QVERIFY(QDir().mkpath(standInFolder()));
        const QByteArray record = QFile::encodeName(callRecord());
        QVERIFY(makeProgram(standInFolder() + QStringLiteral("/xdg-open"),
            "#!/bin/sh\n"
            "{ echo \"$#\"; for word in \"$@\"; do printf '%s\\n' \"$word\"; done; } > '" + record + ".part'\n"
            "/bin/mv '" + record + ".part' '" + record + "'\n"));
        // Must be read before any test calls usePath(), since cleanup() restores this value after
        // each one.
        savedPath = qgetenv("PATH");
    }

    void init()
    {
        // A record left by an earlier test would satisfy awaitCall() at once, even if nothing had
        // been started this time.
        QFile::remove(callRecord());
        browserLines.clear();
        prompts.boxes.clear();
        ui::setPrompts(&prompts);
    }

    void cleanup()
    {
        // Runs after each test and each data row, also when a check failed and returned early.
        // PATH, the prompts, the message handler and the filter rules are process-wide and would
        // otherwise leak into the next test.
        qputenv("PATH", savedPath);
        ui::setPrompts(nullptr);
        qInstallMessageHandler(nullptr);
        QLoggingCategory::setFilterRules(QString());
    }

    void theCommandLineFillsTheTemplate_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("commandLine");
        QTest::newRow("one %s") << "/usr/bin/xdg-open" << "%s" << "/usr/bin/xdg-open " + kUrl;
        QTest::newRow("%s among words") << "/usr/bin/firefox" << "--new-tab %s --private"
                                        << "/usr/bin/firefox --new-tab " + kUrl + " --private";
        QTest::newRow("two %s: only the first is filled") << "/usr/bin/xdg-open" << "%s %s"
                                                           << "/usr/bin/xdg-open " + kUrl + " %s";
        QTest::newRow("empty path: one leading space") << "" << "%s" << " " + kUrl;
    }
    void theCommandLineFillsTheTemplate()
    {
        QFETCH(QString, path);
        QFETCH(QString, params);
        QFETCH(QString, commandLine);
        QCOMPARE(ui::browserCommandLine({path, params}, kUrl), commandLine);
    }

    void theFirstLauncherFoundInPathIsUsed_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("chosen");
        // The names are listed out of order of preference, so a search that took the first file
        // created or the first by alphabet would fail.
        QTest::newRow("xdg-open first") << QStringList{"firefox", "sensible-browser", "xdg-open"} << "xdg-open";
        QTest::newRow("then sensible-browser") << QStringList{"chromium", "x-www-browser", "sensible-browser"}
                                               << "sensible-browser";
        QTest::newRow("then x-www-browser") << QStringList{"firefox", "x-www-browser"} << "x-www-browser";
        QTest::newRow("firefox before chromium") << QStringList{"chromium", "firefox"} << "firefox";
        QTest::newRow("chromium last") << QStringList{"chromium"} << "chromium";
        QTest::newRow("none") << QStringList{} << "";
    }
    void theFirstLauncherFoundInPathIsUsed()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, chosen);
        QTemporaryDir folder;
        for (const QString& name : present) QVERIFY(makeProgram(folder.filePath(name), "#!/bin/sh\n"));
        // Not runnable, so not a launcher.
        QVERIFY(makeProgram(folder.filePath(QStringLiteral("xdg-open")), "#!/bin/sh\n", present.contains("xdg-open")));
        // PATH holds this one folder alone, so a browser installed on the machine cannot be found
        // instead.
        usePath(folder.path());

        const ui::BrowserLauncher launcher = ui::firstLauncherOnPath();
        // With no launcher the path is empty, yet the parameters are still the plain template.
        QCOMPARE(launcher.path, chosen.isEmpty() ? QString() : folder.filePath(chosen));
        QCOMPARE(launcher.params, QStringLiteral("%s"));
    }

    void theLinkStartsTheBrowserWithTheAddressAsOneArgument_data()
    {
        QTest::addColumn<int>("key"); // 0: a click
        QTest::newRow("click") << 0;
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void theLinkStartsTheBrowserWithTheAddressAsOneArgument()
    {
        QFETCH(int, key);
        usePath(standInFolder() + u':' + QFile::decodeName(savedPath));
        TfrmAbout window;
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* txtURL = window.findChild<QLabel*>(QStringLiteral("txtURL"));
        QVERIFY(txtURL);

        if (key == 0) {
            QTest::mouseClick(txtURL, Qt::LeftButton);
        } else {
            // The focus starts on OK, so one Tab brings it to the link. The key is then sent to
            // the link itself.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), txtURL);
            QTest::keyClick(txtURL, Qt::Key(key));
        }

        QCOMPARE(awaitCall(), (QStringList{"1", kUrl}));
        QVERIFY(prompts.boxes.empty());
        QVERIFY(window.isVisible());
    }

    // The browser's path is the program, whole: never split at its spaces.
    void aBrowserInAFolderWithASpaceStarts()
    {
        const QString folder = scratch.filePath(QStringLiteral("my browsers"));
        QVERIFY(QDir().mkpath(folder));
        // QFile::copy also copies the permissions, so the copy can be run.
        QVERIFY(QFile::copy(standInFolder() + QStringLiteral("/xdg-open"), folder + QStringLiteral("/xdg-open")));
        usePath(folder);

        ui::openInBrowser(kUrl);
        QCOMPARE(awaitCall(), (QStringList{"1", kUrl}));
    }

    void theArgumentsAreTheFilledTemplateSplitIntoWords()
    {
        // The path has a space but does not appear in the result: only the filled parameters are
        // split, and the program is passed separately.
        QCOMPARE(ui::browserArguments({QStringLiteral("/opt/my browser/run"), QStringLiteral("--new-tab %s --private")}, kUrl),
                 (QStringList{"--new-tab", kUrl, "--private"}));
        QCOMPARE(ui::browserArguments({QStringLiteral("/usr/bin/xdg-open"), QStringLiteral("%s")}, kUrl), QStringList{kUrl});
    }

    void aBrowserThatCannotStartReachesTheErrorHandler()
    {
        const QTemporaryDir empty;
        // An empty folder as PATH leaves no launcher to find, so the start is tried with an empty
        // program path.
        usePath(empty.path());
        TfrmAbout window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseClick(window.findChild<QLabel*>(QStringLiteral("txtURL")), Qt::LeftButton);

        // Checked before front() is used, which needs at least one box.
        QCOMPARE(prompts.boxes.size(), 1u);
        QCOMPARE(prompts.boxes.front().kind, QStringLiteral("error"));
        const QString& message = prompts.boxes.front().text;
        // The quoted command line is an empty path, a space and the address, hence the space right
        // after the opening quote.
        QVERIFY2(message.contains(QStringLiteral("\" ") + kUrl + u'"'), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("system error %1").arg(ENOENT)), qPrintable(message));
        QVERIFY(window.isVisible());
    }

    void aFailedStartNamesTheCommandAndTheSystemsError_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<int>("error");
        // A path that leads to nothing gives ENOENT, while one that exists but may not be
        // executed, a folder included, gives EACCES.
        QTest::newRow("empty browser path") << "" << ENOENT;
        QTest::newRow("missing program") << "/nonexistent/browser" << ENOENT;
        QTest::newRow("not executable") << "plain" << EACCES;
        QTest::newRow("a folder") << "bin" << EACCES;
    }
    void aFailedStartNamesTheCommandAndTheSystemsError()
    {
        QFETCH(QString, program);
        QFETCH(int, error);
        // The words plain and bin in the rows stand for paths inside the scratch folder and are
        // replaced by them here.
        if (program == u"plain") {
            program = scratch.filePath(program);
            QVERIFY(makeProgram(program, "#!/bin/sh\n", false));
        }
        if (program == u"bin") program = standInFolder();
        const QString commandLine = program + u' ' + kUrl;

        try {
            // The error has to reach the caller as an exception from this very call, although the
            // program runs detached. A call that returns normally runs into QFAIL.
            ui::startDetached(program, {kUrl});
            QFAIL("the start did not fail");
        } catch (const std::system_error& failure) {
            QCOMPARE(failure.code().value(), error);
            const QString message = QString::fromUtf8(failure.what());
            QVERIFY2(message.contains(u'"' + commandLine + u'"'), qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("system error %1").arg(error)), qPrintable(message));
        }
    }

    // Kelvane keeps no pipe end and no child of a start, whether it worked or not.
    void startsLeaveNoDescriptorOrChildBehind()
    {
        const int before = openDescriptors();
        ui::startDetached(standInFolder() + QStringLiteral("/xdg-open"), {kUrl});
        // Waiting for the record makes sure the successful start really ran before anything is
        // counted.
        QCOMPARE(awaitCall(), (QStringList{"1", kUrl}));
        QVERIFY_THROWS_EXCEPTION(std::system_error, ui::startDetached(QStringLiteral("/nonexistent/browser"), {}));

        QCOMPARE(openDescriptors(), before);
        // Cleared first so that an old ECHILD cannot satisfy the check below.
        errno = 0;
        // For any child, waitpid returns 0 while it still runs and its process id once it has
        // ended uncollected. Only with no child at all does it return -1 with ECHILD.
        QCOMPARE(::waitpid(-1, nullptr, WNOHANG), -1);
        QCOMPARE(errno, ECHILD);
    }

    void theDiagnosticLineIsWrittenOnlyWhenSwitchedOn_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("written");
        QTest::newRow("switched on") << "kelvane.browser.debug=true" << true;
        QTest::newRow("off by default") << "" << false;
    }
    void theDiagnosticLineIsWrittenOnlyWhenSwitchedOn()
    {
        QFETCH(QString, rules);
        QFETCH(bool, written);
        usePath(standInFolder());
        QLoggingCategory::setFilterRules(rules);
        qInstallMessageHandler(keepBrowserLines);

        ui::openInBrowser(kUrl);
        // Removed before the wait, so later messages are printed normally again. The line must
        // therefore have been written by the time openInBrowser() returns.
        qInstallMessageHandler(nullptr);
        QCOMPARE(awaitCall(), (QStringList{"1", kUrl}));

        // arg() fills only numbered markers such as %1, so the %s stays as it is. The line is
        // expected to show the template unfilled, without the address.
        const QStringList expected{QStringLiteral("Path=%1/xdg-open Params=%s").arg(standInFolder())};
        QCOMPARE(browserLines, written ? expected : QStringList{});
    }
};

QTEST_MAIN(BrowserLaunchTest)
#include "BrowserLaunchTest.moc"
