#pragma once

namespace ui {

// The maker's homepage, opened by the about window's link.
inline constexpr char kHomepageUrl[] = "https://marrowick.example/";

} // namespace ui
