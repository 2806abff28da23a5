/*
 * Finds a program that can open a web address and starts it with that address. openInBrowser looks
 * up the launcher, logs it, fills the address into the template and starts the process with the
 * resulting words. PATH is searched again on each call, as nothing is cached.
 */
#include "ui/BrowserLauncher.h"

#include "ui/DetachedProcess.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

namespace ui {

namespace {

Q_LOGGING_CATEGORY(lcBrowser, "kelvane.browser", QtWarningMsg)

const QString kAddressMark = QStringLiteral("%s");

// The desktop's own opener first, then Debian's alternatives, then two browsers.
constexpr const char* kLaunchers[] = {"xdg-open", "sensible-browser", "x-www-browser", "firefox", "chromium"};

} // namespace

BrowserLauncher firstLauncherOnPath()
{
    for (const char* name : kLaunchers) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return {path, kAddressMark};
    }
    return {QString(), kAddressMark};
}

QString fillParams(QString params, const QString& url)
{
    // Only the first mark is replaced, so a "%s" inside the address itself stays as it is.
    const auto mark = params.indexOf(kAddressMark);
    return mark < 0 ? params : params.replace(mark, kAddressMark.size(), url);
}

QString browserCommandLine(const BrowserLauncher& launcher, const QString& url)
{
    return launcher.path + u' ' + fillParams(launcher.params, url);
}

QStringList browserArguments(const BrowserLauncher& launcher, const QString& url)
{
    return QProcess::splitCommand(fillParams(launcher.params, url));
}

void openInBrowser(const QString& url)
{
    const BrowserLauncher launcher = firstLauncherOnPath();
    // Logs the template with its mark still in place, not the address.
    const QString line = QStringLiteral("Path=") + launcher.path + QStringLiteral(" Params=") + launcher.params;
    qCDebug(lcBrowser).noquote() << line;
    startDetached(launcher.path, browserArguments(launcher, url));
}

} // namespace ui
