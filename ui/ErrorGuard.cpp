#include "ui/ErrorGuard.h"

#include "ui/Prompts.h"

#include <QApplication>

#include <cstdlib>

namespace ui {

namespace {

QString messageOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

} // namespace

void handleError(std::exception_ptr failure) noexcept
{
    const auto choice = prompts().error(QApplication::activeWindow(), QApplication::applicationName(), messageOf(failure));
    // Cancel ends the program at once, as the box promises: nothing more of
    // the failed command or the event loop runs.
    if (choice == Prompts::ErrorChoice::Cancel) std::_Exit(EXIT_FAILURE);
}

} // namespace ui
