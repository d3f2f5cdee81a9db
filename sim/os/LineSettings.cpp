// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/os/LineSettings.h"

namespace frgcat::sim {

// Tests the output speed and selected flag bits only, so other settings, such as the input speed,
// do not affect the answer.
bool isCatLine(const termios& settings) {
  return cfgetospeed(&settings) == B4800 && (settings.c_cflag & CSIZE) == CS8 && (settings.c_cflag & CSTOPB) != 0 &&
         (settings.c_cflag & PARENB) == 0 && (settings.c_lflag & (ICANON | ECHO)) == 0 &&
         (settings.c_oflag & OPOST) == 0;
}

}  // namespace frgcat::sim
