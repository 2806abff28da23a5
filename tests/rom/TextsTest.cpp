#include "core/Texts.h"

#include <gtest/gtest.h>

TEST(Texts, TheOffsetPanelAndAFileErrorReadAsTheWindowWritesThem)
{
    EXPECT_EQ(rom::offsetStatusText(0x71B89), "Trade Data Offset: $71B89");
    EXPECT_EQ(rom::offsetStatusText(0xE3F3), "Trade Data Offset: $E3F3");
    EXPECT_EQ(rom::fileErrorText("read", "huge.gb", rom::kTooLargeReason),
              "Cannot read file huge.gb:\nIt is larger than 8 MiB, the largest Game Boy cartridge.");
    EXPECT_EQ(rom::fileErrorText("write", "/roms/red.gb", "No space left on device"),
              "Cannot write file /roms/red.gb:\nNo space left on device.");
}
