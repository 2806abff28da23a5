/*
 * Pins the exact wording of messages shown to the user, comparing whole strings so that a changed
 * word, line break or full stop fails a test. The functions are given plain values and their
 * results compared directly, so no ROM image or window is needed.
 */
#include "core/Texts.h"

#include <gtest/gtest.h>

TEST(Texts, TheOffsetPanelAndAFileErrorReadAsTheWindowWritesThem)
{
    // The offset is written in capital hex digits without padding, so it may have five digits or
    // four.
    EXPECT_EQ(rom::offsetStatusText(0x71B89), "Trade Data Offset: $71B89");
    EXPECT_EQ(rom::offsetStatusText(0xE3F3), "Trade Data Offset: $E3F3");
    EXPECT_EQ(rom::fileErrorText("read", "huge.gb", rom::kTooLargeReason),
              "Cannot read file huge.gb:\nIt is larger than 8 MiB, the largest Game Boy cartridge.");
    // The reason is passed without a full stop, and the message ends with one.
    EXPECT_EQ(rom::fileErrorText("write", "/roms/red.gb", "No space left on device"),
              "Cannot write file /roms/red.gb:\nNo space left on device.");
}

TEST(Texts, TheGameViewsWordsAndTheChangedFileQuestionReadAsEveryFaceShowsThem)
{
    const rom::Question changed = rom::changedFileQuestion("/roms/red.gb");
    EXPECT_EQ(changed.caption, "File changed on disk");
    EXPECT_EQ(changed.text, "/roms/red.gb\nwas changed by another program since it was opened.\n"
                            "Overwrite it with the edited ROM?");
    const rom::Question replaced = rom::replacedFileQuestion("red.gb");
    EXPECT_EQ(replaced.caption, "File replaced on disk");
    EXPECT_EQ(replaced.text, "red.gb\nwas replaced by another program since it was opened.\n"
                             "Overwrite it with the edited ROM?");

    EXPECT_EQ(rom::placeholderText(rom::kNoPictureText, rom::ReadProblem::NoSuchSpecies),
              "No picture\nThe code names no species.");
    EXPECT_EQ(rom::placeholderText(rom::kNoFontText, rom::ReadProblem::TableNotFound),
              "No font\nThe ROM holds no table of this kind where this release keeps it.");
    // The set's number is shown as stored, not counted from 1.
    EXPECT_EQ(rom::dialogSetLabel(2), "Set 2");
    EXPECT_EQ(rom::unreadDialogSetName(1, rom::ReadProblem::OutsideImage),
              "Set 1: The data, or an address leading to it, lies outside the ROM or past the end of its bank.");
    // The value appears in decimal and in hex, and the hex is padded to two digits: 7 gives 0x07.
    EXPECT_EQ(rom::keptDialogName(7), "Stored value 7 (0x07), kept");
    EXPECT_EQ(rom::keptDialogName(0xAB), "Stored value 171 (0xAB), kept");
    EXPECT_EQ(rom::kTradeTextCaptions[2], "Wrong Pok\u00e9mon");
}
