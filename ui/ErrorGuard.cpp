#include "ErrorGuard.h"

#include <QApplication>
#include <QMessageBox>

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
    try {
        std::rethrow_exception(failure);
    } catch (const SilentAbort&) {
        return;
    } catch (...) {
    }
    const auto choice = QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(),
                                              messageOf(failure), QMessageBox::Ok | QMessageBox::Cancel);
    if (choice == QMessageBox::Cancel) std::_Exit(EXIT_FAILURE);
}

} // namespace ui
