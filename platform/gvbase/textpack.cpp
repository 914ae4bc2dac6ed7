// CHRPAK: one pass, the packed text never longer than the original.
#include "platform/gvbase/textpack.h"

#include <string>

void CHRPAK(Text field) {
  std::string out;
  bool blank = true;  // drops leading blanks as a run before the first word
  for (char c : Field::view(field)) {
    if (c == ' ' || c == '\t') {
      if (!blank) out += ' ';
      blank = true;
    } else {
      out += c;
      blank = false;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  Field::set(field, out);
}
