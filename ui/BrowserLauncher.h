#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// A program that opens an address in a browser and its parameter template,
// in which "%s" stands for the address to open.
struct BrowserLauncher {
    QString path;
    QString params;
};

// The first of the usual launchers found in PATH (xdg-open, then Debian's
// sensible-browser and x-www-browser, then firefox and chromium), with the
// template "%s"; an empty path when none is there.
BrowserLauncher firstLauncherOnPath();

// `params` with its first "%s" replaced by `url` (every template
// firstLauncherOnPath gives holds one).
QString fillParams(QString params, const QString& url);

// The launcher's path, one space and the filled-in template: what the
// diagnostic line and a failed start show.
QString browserCommandLine(const BrowserLauncher& launcher, const QString& url);

// The arguments the launcher is started with: the filled-in template split
// into words (quotes group words). The path is never split: it is the program.
QStringList browserArguments(const BrowserLauncher& launcher, const QString& url);

// Opens `url` with the first launcher on PATH, without waiting for it.
// Writes one diagnostic line to the logging category "kelvane.browser"
// (debug level, off unless Qt's logging rules switch it on). Throws
// std::system_error when the launcher cannot be started.
void openInBrowser(const QString& url);

} // namespace ui
