// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "commands/MemoryChannels.h"
#include "core/RunTimeError.h"

namespace frgcat {
namespace {

// Checks how a typed channel number becomes a byte, and which error number is raised when it
// cannot. This helper turns the outcome into a plain number, 0 when nothing was raised, so that a
// table can compare it; another kind of exception would pass through and fail the test.
int channelError(float typed) {
  try {
    channelByte(typed);
  } catch (const RunTimeError& error) {
    return error.number();
  }
  return 0;
}

TEST(ChannelByte, RoundsToNearestWithHalvesToEven) {
  struct Case {
    float typed;
    int byte;
  };
  // Halves go to the even neighbour: 12.5 gives 12 but 13.5 gives 14. Rounding comes before the
  // range check, so -0.5 is a valid 0.
  const Case cases[] = {{12.5f, 12}, {13.5f, 14}, {2.5f, 2},     {3.5f, 4},     {-0.5f, 0},   {0.0f, 0},
                        {12.4f, 12}, {12.6f, 13}, {255.0f, 255}, {255.4f, 255}, {254.5f, 254}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(channelByte(c.typed), c.byte);
  }
}

TEST(ChannelByte, OutOfRangeRaises5AndFarOutOfRangeRaises6) {
  struct Case {
    float typed;
    int error;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The rounded value must first fit a signed 16-bit integer, else overflow; then a byte. So 255.5
  // becomes 256 and is an illegal call, while 32767.5 becomes 32768 and overflows. NaN compares
  // false with any limit and still has to land in overflow.
  const Case cases[] = {{256.0f, err::kIllegalFunctionCall},
                        {255.5f, err::kIllegalFunctionCall},
                        {-1.0f, err::kIllegalFunctionCall},
                        {-0.51f, err::kIllegalFunctionCall},
                        {32767.0f, err::kIllegalFunctionCall},
                        {-32768.0f, err::kIllegalFunctionCall},
                        {32767.5f, err::kOverflow},
                        {-32768.6f, err::kOverflow},
                        {40000.0f, err::kOverflow},
                        {-40000.0f, err::kOverflow},
                        {inf, err::kOverflow},
                        {-inf, err::kOverflow},
                        {std::nanf(""), err::kOverflow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(channelError(c.typed), c.error);
  }
}

}  // namespace
}  // namespace frgcat
