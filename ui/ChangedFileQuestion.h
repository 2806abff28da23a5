#pragma once

#include "files/FileIdentity.h"

#include <filesystem>
#include <optional>

class QWidget;

namespace ui {

// Before a save: when another program changed `file` since it was opened as
// `opened`, or replaced it (renamed another file over it, in the same
// folder), asks whether to overwrite it. True when the save may go ahead
// (nothing changed, or the user answered Yes). On Yes, `opened` becomes
// what the name leads to now and `agreed` is set: the save writes over that
// file as it is and no other, and a save that then fails does not ask again
// about the file agreed to.
bool mayOverwrite(QWidget* parent, const std::filesystem::path& file, std::optional<rom::FileIdentity>& opened,
                  bool& agreed);

} // namespace ui
