#pragma once

namespace ui {

// The one-line credit shown in the main window's status bar and in the about
// window.
inline constexpr char kCreditText[] = "Kelvane by the Marrowick team";

} // namespace ui
