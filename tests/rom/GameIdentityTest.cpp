/*
 * Checks that a single byte of the image decides which game it is, that only the three capital
 * letters count, and that an image ending before that byte is no game rather than an error.
 */
#include "core/GameIdentity.h"
#include "core/RomImage.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

using namespace testimages;
using rom::Game;

TEST(GameIdentity, TheByteAt0x13CNamesTheGame)
{
    struct Case {
        char letter;
        std::optional<Game> game;
    };
    const Case cases[] = {
        {'B', Game::Blue}, {'R', Game::Red}, {'Y', Game::Yellow},
        {'r', std::nullopt}, {'b', std::nullopt}, {'y', std::nullopt},
        {'G', std::nullopt}, {'\0', std::nullopt}, {'\xFF', std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(rom::identifyGame(makeImage(c.letter)), c.game);
    }
}

TEST(GameIdentity, AnImageTooShortForTheByteIsNoGame)
{
    EXPECT_EQ(rom::identifyGame(rom::RomImage{}), std::nullopt);
    // The last index here is kIdentificationByte - 1, one short; the byte pushed below lands
    // exactly on the index that is read.
    auto bytes = makeBytes('Y', rom::kIdentificationByte);
    EXPECT_EQ(rom::identifyGame(rom::RomImage(bytes)), std::nullopt);
    bytes.push_back('Y');
    EXPECT_EQ(rom::identifyGame(rom::RomImage(bytes)), Game::Yellow);
}

TEST(GameIdentity, NamesAreUtf8WithEAcute)
{
    // The \xA9 escape ends at the "m", which is no hex digit.
    EXPECT_EQ(rom::gameName(Game::Red), "Pok\xC3\xA9mon Red");
    EXPECT_EQ(rom::gameName(Game::Blue), "Pok\xC3\xA9mon Blue");
    EXPECT_EQ(rom::gameName(Game::Yellow), "Pok\xC3\xA9mon Yellow");
}
