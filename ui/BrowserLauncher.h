#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// A browser program and its parameter template, in which "%s" stands for the
// address to open.
struct DefaultBrowser {
    QString path;
    QString params;
};

// The first of the usual browser starters found in PATH (xdg-open first),
// with the template "%s"; an empty path when none is there.
DefaultBrowser findDefaultBrowser();

// `params` with its first "%s" replaced by `url` (every template
// findDefaultBrowser gives holds one).
QString fillParams(QString params, const QString& url);

// The browser's path, one space and the filled-in template: what the
// diagnostic line and a failed start show.
QString browserCommandLine(const DefaultBrowser& browser, const QString& url);

// The arguments the browser is started with: the filled-in template split
// into words (quotes group words). The path is never split: it is the program.
QStringList browserArguments(const DefaultBrowser& browser, const QString& url);

// Opens `url` in the default browser without waiting for it. Writes one
// diagnostic line to the logging category "kelvane.browser" (debug level,
// off unless Qt's logging rules switch it on). Throws std::system_error
// when the browser cannot be started.
void openInBrowser(const QString& url);

} // namespace ui
