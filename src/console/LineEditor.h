#pragma once
// The editing of one typed line: keys in; the line, the edit position, insert
// mode and what to redraw out. Pure: no I/O.
#include <string>
#include <string_view>

namespace frgcat {

class LineEditor {
 public:
  static constexpr int MaxLength = 255;

  struct Outcome {
    bool beep = false;
    bool done = false;      // Enter: the line is complete
    bool breakOff = false;  // Ctrl+C: the program is to end
    int changedFrom = -1;   // first position of the line to draw again; -1 if the text is unchanged
  };

  // One key text as Console::pollKey gives it.
  Outcome press(std::string_view key);

  const std::string& line() const { return line_; }
  int position() const { return position_; }
  bool insertMode() const { return insert_; }

 private:
  std::string line_;
  int position_ = 0;
  bool insert_ = false;
};

}  // namespace frgcat
