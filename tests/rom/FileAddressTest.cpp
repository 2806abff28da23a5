#include "core/FileAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

// What the window's command line and its drops open for an address.
TEST(FileAddress, AnAddressNamesItsLocalFileByteForByte)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"file:///roms/red.gb", "/roms/red.gb"},
        {"file:///%41red.gb", "/Ared.gb"},                    // an escape at the start
        {"file:///roms/red%20one.gb", "/roms/red one.gb"},    // in the middle
        {"file:///roms/red%41", "/roms/redA"},                // at the end
        {"file:///roms/r%c3%a9d.gb", "/roms/r\xC3\xA9" "d.gb"}, // either case of digit
        {"file:///roms/bad%FF%FE.gb", "/roms/bad\xFF\xFE.gb"}, // a name that is no UTF-8
        {"file:///roms/100%25.gb", "/roms/100%.gb"},
        {"file:///roms/%2541", "/roms/%41"},                  // decoded once only
        {"file://localhost/roms/red.gb", "/roms/red.gb"},
        {"file:////roms/red.gb", "//roms/red.gb"},
        // A "%" without two hexadecimal digits stays as it is.
        {"file:///roms/red%", "/roms/red%"},
        {"file:///roms/red%4", "/roms/red%4"},
        {"file:///roms/red%4G.gb", "/roms/red%4G.gb"},
        {"file:///roms/red%G4.gb", "/roms/red%G4.gb"},
        {"file:///roms/%%41", "/roms/%A"},
        // Another host's file, no path, or no file:// address at all.
        {"file://example.org/red.gb", std::nullopt},
        {"file://localhost", std::nullopt},
        {"file://", std::nullopt},
        {"file:red.gb", std::nullopt},
        {"FILE:///roms/red.gb", std::nullopt},
        {"/roms/red.gb", std::nullopt},
        {"http://localhost/red.gb", std::nullopt},
    };
    for (const auto& [address, file] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(rom::localFileOf(address), file);
        EXPECT_EQ(rom::isFileAddress(address), std::string_view(address).starts_with("file://"));
    }
}
