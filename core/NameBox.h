#pragma once

#include "core/Release.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rom {

// The name box's text (UTF-8) around its cursor. Faces split their own text
// at their own cursor, so no face and no core function converts a cursor
// from one way of counting to another.
struct NameBox {
    std::string head; // before the cursor
    std::string tail; // after it
    bool operator==(const NameBox&) const = default;
};

// What a keystroke or a paste leaves in the name box.
struct NameBoxEdit {
    // The box as the edit left it, cut to as many characters as the game
    // shows: what goes over is dropped just before the cursor, from what was
    // just typed or pasted (then from the end, when the cursor stands too
    // near the start). Nothing when the edit is refused.
    std::optional<NameBox> accepted;
    // When the edit is refused: the characters it brought in that the
    // release cannot write, each once, in the order they stand. The face
    // then takes the whole edit back.
    std::vector<std::string> refused;
};

// The name box's rule, the same in the window and the page. `shown` is the
// stored name as the box showed it: the characters it holds that the game
// cannot write (codes shown as "#") may stay, but an edit may bring in no
// more of them. Characters are counted as code points.
NameBoxEdit editNameBox(const Release& release, std::string_view shown, const NameBox& edited);

} // namespace rom
