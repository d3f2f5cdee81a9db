// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/Cp437.h"

namespace frgcat {
namespace {

// Checks the mapping between code page 437 bytes and Unicode in both directions, for single
// characters and for UTF-8 text, and then the UTF-8 decoder by itself. The mapping is not
// symmetric in the lower half: low codes are drawn as glyphs, but those glyphs do not turn back
// into control codes. Characters without a code give no value singly and a question mark in text.
std::string utf8Of(unsigned char code) {
  std::string out;
  appendCp437AsUtf8(code, out);
  return out;
}

TEST(Cp437, KnownCharacters) {
  const std::vector<std::pair<unsigned char, std::string>> cases = {
      {'A', "A"},  {' ', " "},  {0x00, " "}, {0x01, "☺"},      {0x7F, "⌂"}, {0x84, "ä"}, {0x94, "ö"},
      {0x81, "ü"}, {0xE1, "ß"}, {0x9C, "£"}, {0xB3, "│"},      {0xC4, "─"}, {0xDA, "┌"}, {0xBF, "┐"},
      {0xC0, "└"}, {0xD9, "┘"}, {0xC5, "┼"}, {0xB4, "┤"},      {0xC3, "├"}, {0xCD, "═"}, {0xDB, "█"},
      {0xB0, "░"}, {0xF8, "°"}, {0xFD, "²"}, {0xFF, "\u00A0"},
  };
  for (const auto& [code, text] : cases) {
    SCOPED_TRACE(static_cast<int>(code));
    EXPECT_EQ(utf8Of(code), text);
  }
}

TEST(Cp437, UpperHalfIsOneToOneAndRoundTrips) {
  std::set<char32_t> seen;
  for (int code = 0x80; code <= 0xFF; ++code) {
    SCOPED_TRACE(code);
    const char32_t unicode = cp437ToUnicode(static_cast<unsigned char>(code));
    EXPECT_GE(unicode, 0xA0U);
    // insert reports false for a value already in the set, so two codes sharing one character
    // would fail here.
    EXPECT_TRUE(seen.insert(unicode).second);
    EXPECT_EQ(unicodeToCp437(unicode), static_cast<unsigned char>(code));
    EXPECT_EQ(cp437FromUtf8(utf8Of(static_cast<unsigned char>(code))), std::string(1, static_cast<char>(code)));
  }
}

TEST(Cp437, AsciiMapsToItself) {
  // The loop ends before 0x7F, which is drawn as a house glyph and so does not map to itself.
  for (int code = 0x20; code < 0x7F; ++code) {
    EXPECT_EQ(utf8Of(static_cast<unsigned char>(code)), std::string(1, static_cast<char>(code)));
    EXPECT_EQ(unicodeToCp437(static_cast<char32_t>(code)), code);
  }
  EXPECT_EQ(unicodeToCp437(U'\r'), 13);
}

TEST(Cp437, CharactersWithoutACode) {
  EXPECT_EQ(unicodeToCp437(U'€'), std::nullopt);
  EXPECT_EQ(unicodeToCp437(U'☺'), std::nullopt);  // the glyph of code 1 is not typed as Ctrl+A
  EXPECT_EQ(cp437FromUtf8("a€b"), "a?b");
}

TEST(Cp437, BoxDrawingTextOfAPage) { EXPECT_EQ(cp437FromUtf8("┌──┤├┐ 7"), "\xDA\xC4\xC4\xB4\xC3\xBF 7"); }

TEST(Cp437, BrokenUtf8BecomesQuestionMarks) {
  EXPECT_EQ(cp437FromUtf8("a\xE4"
                          "b"),
            "a?b");                                 // a Latin-1 byte
  // Each byte of a malformed sequence gets its own mark, whereas the cut-off one below costs a
  // single mark for both its bytes.
  EXPECT_EQ(cp437FromUtf8("\xC0\x80"), "??");       // overlong NUL
  EXPECT_EQ(cp437FromUtf8("\xED\xA0\x80"), "???");  // a surrogate
  EXPECT_EQ(cp437FromUtf8("x\xE2\x94"), "x?");      // cut off at the end
}

struct DecodeCase {
  std::string bytes;
  // How many bytes the caller may drop. 0 without a code point means that there is nothing to
  // decode yet; a larger number without one means that those bytes are broken. E2 94 followed by
  // an a gives 2, which leaves the a to be decoded next.
  std::size_t length;
  std::optional<char32_t> codePoint;
};

TEST(Utf8, DecodeOneCharacter) {
  const std::vector<DecodeCase> cases = {
      {"", 0, std::nullopt},
      {"a", 1, U'a'},
      {"\xC3\xA4!", 2, U'ä'},
      {"\xE2\x94\x80", 3, U'─'},
      {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"\xC3", 0, std::nullopt},      // the rest has not come yet
      {"\xE2\x94", 0, std::nullopt},  //
      {"\xC3"
       "a",
       1, std::nullopt},  // a lead byte not followed up
      {"\xE2\x94"
       "a",
       2, std::nullopt},
      {"\x80", 1, std::nullopt},  // a lone continuation byte
      {"\xFF", 1, std::nullopt},
      {"\xE0\x80\x80", 1, std::nullopt},      // overlong
      {"\xF4\x90\x80\x80", 1, std::nullopt},  // above U+10FFFF
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    const Utf8Character decoded = decodeUtf8(c.bytes);
    EXPECT_EQ(decoded.length, c.length);
    EXPECT_EQ(decoded.codePoint, c.codePoint);
  }
}

}  // namespace
}  // namespace frgcat
