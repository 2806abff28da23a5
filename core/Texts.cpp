/*
 * Builds the messages and labels that depend on a file name, a value or a read problem. Each
 * function joins fixed words with its arguments into a new string and keeps no state.
 */
#include "core/Texts.h"

#include "core/TradeListing.h"

#include <cstdio>

namespace rom {

std::string offsetStatusText(Offset offset) { return "Trade Data Offset: " + offsetText(offset); }

std::string fileErrorText(std::string_view action, std::string_view file, std::string_view reason)
{
    // The full stop is added here, so a reason is passed without one, as kTooLargeReason is.
    return "Cannot " + std::string(action) + " file " + std::string(file) + ":\n" + std::string(reason) + ".";
}

Question changedFileQuestion(std::string_view file)
{
    return {"File changed on disk",
            std::string(file) + "\nwas changed by another program since it was opened.\nOverwrite it with the edited ROM?"};
}

Question replacedFileQuestion(std::string_view file)
{
    return {"File replaced on disk",
            std::string(file) + "\nwas replaced by another program since it was opened.\nOverwrite it with the edited ROM?"};
}

std::string placeholderText(std::string_view missing, ReadProblem problem)
{
    return std::string(missing) + "\n" + std::string(problemText(problem));
}

std::string dialogSetLabel(std::uint8_t set) { return "Set " + std::to_string(set); }

std::string unreadDialogSetName(std::uint8_t set, ReadProblem problem)
{
    // Starts with dialogSetLabel, so a set is numbered alike whether or not its words can be read.
    return dialogSetLabel(set) + ": " + std::string(problemText(problem));
}

std::string keptDialogName(std::uint8_t value)
{
    // The longest result, "0xFF", takes five bytes with its terminating null, so it fits.
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", value);
    return "Stored value " + std::to_string(value) + " (" + hex + "), kept";
}

std::string evolvesAtOnceText(std::string_view evolvedName)
{
    return "evolves into " + std::string(evolvedName) + " at once";
}

} // namespace rom
