#include "core/Texts.h"

#include "core/TradeListing.h"

namespace rom {

std::string offsetStatusText(Offset offset) { return "Trade Data Offset: " + offsetText(offset); }

std::string fileErrorText(std::string_view action, std::string_view file, std::string_view reason)
{
    return "Cannot " + std::string(action) + " file " + std::string(file) + ":\n" + std::string(reason) + ".";
}

} // namespace rom
