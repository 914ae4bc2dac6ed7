// Reading a watch file back as input: only the command records count; everything else the
// session wrote (messages, answers) is passed over.
#include <string>

#include "platform/gvbase/units.h"
#include "zml/zml/sources.h"

// Reads records from the unit until one holds a command, then returns its text, its length cut to
// the size of the field, and status 0. A failed read ends the search with status -1, a blank text
// and length 0.
void SRCRDW(const int32_t& unit, const int32_t& coordinates, Text text, int32_t& length,
            int32_t& status) {
  Field::blank(text);
  length = 0;
  for (;;) {
    std::string rec;
    if (gvUnitRead(unit, rec) != 0) {
      status = -1;
      return;
    }
    std::string cmd;
    if (rec.find("|><|") != std::string::npos) {
      cmd = "~";
    } else {
      std::size_t start = rec.find("|> ");
      std::string endMark = " <|";
      std::size_t skip = 3;
      if (start == std::string::npos && coordinates) {
        start = rec.find("|>* ");
        endMark = " *<|";
        skip = 4;
      }
      if (start == std::string::npos) continue;
      std::size_t end = rec.find(endMark, start + skip);
      if (end == std::string::npos) continue;
      // For "|> LIST <|" start is 0 and end is 7, so 7 - 0 - 3 gives the 4 characters of LIST.
      cmd = rec.substr(start + skip, end - start - skip);
      if (cmd.find_first_not_of(' ') == std::string::npos) cmd = "~";
    }
    Field::set(text, cmd);
    length = static_cast<int32_t>(std::min(cmd.size(), text.size()));
    status = 0;
    return;
  }
}
