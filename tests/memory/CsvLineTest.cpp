// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory/CsvLine.h"

namespace frgcat {
namespace {

// Splits single lines into fields and checks the result, first for well-formed lines and then for
// malformed ones, where only the error text is compared. An empty error means that the fields may
// be used.
TEST(CsvLine, SplitsFieldsInTheCommonForm) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  };
  // An empty line is one empty field, and two commas make three. Blanks around a field are dropped
  // but those inside quotes stay, and a doubled quote stands for one.
  const Case cases[] = {
      {"1,7050.00,LSB,wide,", {"1", "7050.00", "LSB", "wide", ""}},
      {"", {""}},
      {",,", {"", "", ""}},
      {" 1 ,\t7050 , LSB", {"1", "7050", "LSB"}},
      {"12,9410,AM,narrow,\"BBC, evening\"", {"12", "9410", "AM", "narrow", "BBC, evening"}},
      {"\"a \"\"quoted\"\" word\",x", {"a \"quoted\" word", "x"}},
      {"\"\",\"\"\"\"", {"", "\""}},
      {"  \" padded \"  ,x", {" padded ", "x"}},
      {"\"1\",\"7050.00\"", {"1", "7050.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CsvLine split = splitCsvLine(c.line);
    EXPECT_EQ(split.error, "");
    EXPECT_EQ(split.fields, c.fields);
  }
}

TEST(CsvLine, NamesWhatIsMalformed) {
  struct Case {
    const char* line;
    const char* error;
  };
  // Fields are counted from 1 in the messages. A lone quote opens a field that never ends.
  const Case cases[] = {
      {"1,\"BBC, evening", "a quoted field is not closed"},
      {"1,\"BBC\" evening,x", "text after the closing quote of field 2"},
      {"1,BBC \"evening\"", "a quote inside unquoted field 2"},
      {"\"", "a quoted field is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(splitCsvLine(c.line).error, c.error);
  }
}

}  // namespace
}  // namespace frgcat
