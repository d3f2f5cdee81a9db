// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main menu's rows 1 to 16 as they are printed, before the blanks that
// fill each row to 80 columns: what the menu lines are built to and what the
// screen shows end to end.

namespace frgcat::testing {

inline constexpr const char* kMenu[] = {
    "                                       CAT program for the FRG-100",
    " Input Frequency ------ [/]            ===========================",
    " Recall channel ------- [*]        This is a free program... Use it at",
    " Fast up/down (1MHz) -- [-]        your own risk, if you don't accept this",
    " VFO operation -------- [1]        please quit the program now...",
    " Channel / VFO -------- [2]        ",  // the note on this row is eight blanks
    " VFO to Memory -------- [3]        Press I for information how to make your",
    " Fine tuning ---------- [4]        own CAT interface for the FRG-100.",
    " Mode ----------------- [5]",
    " ---------------------- [6]        Please give me feedback if you like the",
    " Lock ----------------- [7]        the program or have any suggestions.",
    " Unlock --------------- [8]        Next step is to make a channel database",
    " Update all info ------ [0]        so you can change between different data",
    "                                   banks.",
    " Make interface ------- [I]        Also planned is timer function, clock set",
    " Quit ----------------- [Q]        and scan skip set.",
};

}  // namespace frgcat::testing
