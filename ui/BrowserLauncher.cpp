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
constexpr const char* kBrowserStarters[] = {"xdg-open", "sensible-browser", "x-www-browser", "firefox", "chromium"};

} // namespace

DefaultBrowser findDefaultBrowser()
{
    for (const char* name : kBrowserStarters) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) return {path, kAddressMark};
    }
    return {QString(), kAddressMark};
}

QString fillParams(QString params, const QString& url)
{
    const auto mark = params.indexOf(kAddressMark);
    return mark < 0 ? params : params.replace(mark, kAddressMark.size(), url);
}

QString browserCommandLine(const DefaultBrowser& browser, const QString& url)
{
    return browser.path + u' ' + fillParams(browser.params, url);
}

QStringList browserArguments(const DefaultBrowser& browser, const QString& url)
{
    return QProcess::splitCommand(fillParams(browser.params, url));
}

void openInBrowser(const QString& url)
{
    const DefaultBrowser browser = findDefaultBrowser();
    const QString line = QStringLiteral("Path=") + browser.path + QStringLiteral(" Params=") + browser.params;
    qCDebug(lcBrowser).noquote() << line;
    startDetached(browser.path, browserArguments(browser, url));
}

} // namespace ui
