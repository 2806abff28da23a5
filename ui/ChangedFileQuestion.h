#pragma once

#include "FileIdentity.h"

#include <filesystem>
#include <optional>

class QWidget;

namespace ui {

// Before a save: when another program changed `file` since it was opened as
// `opened`, asks whether to overwrite it. True when the save may go ahead
// (nothing changed, or the user answered Yes).
bool mayOverwrite(QWidget* parent, const std::filesystem::path& file, const std::optional<rom::FileIdentity>& opened);

} // namespace ui
