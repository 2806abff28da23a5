#pragma once

#include <exception>
#include <utility>

namespace ui {

// The application's general error handler: shows the failure's message in a
// modal error box captioned with the application title. OK returns to the
// window as the handler left it; Cancel ends the program at once.
void handleError(std::exception_ptr failure) noexcept;

// Runs one event handler. No exception may cross Qt's signal and event
// machinery, so every handler goes through here.
template <typename Handler>
void guarded(Handler&& handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        handleError(std::current_exception());
    }
}

} // namespace ui
