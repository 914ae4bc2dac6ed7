// Edits are applied to the significant part of the line; the result is cut to the field.
#include "platform/gvbase/lineedit.h"

#include <cctype>
#include <string>

void CHREDT(Text line, CText edit, int32_t& status) {
  // Set first, so each early return below reports failure with the line unchanged; the line is
  // written only at the end.
  status = -1;
  std::string e(Field::view(edit));
  std::size_t b = e.find_first_not_of(' ');
  if (b == std::string::npos) return;
  e = e.substr(b);
  std::string l(Field::view(line));
  char op = static_cast<char>(std::toupper(static_cast<unsigned char>(e[0])));
  if (op == 'C' || op == 'M') {
    if (e.size() < 2) return;
    // Whatever follows the letter is the separator, so "C,/a,/b" can change texts that contain
    // slashes.
    char sep = e[1];
    std::size_t m1 = e.find(sep, 2);
    if (m1 == std::string::npos) return;
    std::size_t m2 = e.find(sep, m1 + 1);
    std::string oldText = e.substr(2, m1 - 2);
    // The last separator may be left out; the new text then runs to the end and there is no flag.
    std::string newText = m2 == std::string::npos ? e.substr(m1 + 1) : e.substr(m1 + 1, m2 - m1 - 1);
    std::string flag = m2 == std::string::npos ? std::string() : e.substr(m2 + 1);
    bool global = !flag.empty() && std::toupper(static_cast<unsigned char>(flag[0])) == 'G';
    if (oldText.empty()) return;
    std::size_t at = l.find(oldText);
    if (at == std::string::npos) return;
    while (at != std::string::npos) {
      l.replace(at, oldText.size(), newText);
      if (!global) break;
      // The search resumes after the inserted text, or C/a/aa/G would never end: "aba" becomes
      // "aaba", then "aabaa".
      at = l.find(oldText, at + newText.size());
    }
  } else if (op == 'A' || op == 'O' || op == 'R') {
    // Only one blank after the letter is dropped, so "A  x" on "main" gives "main x".
    std::string arg = e.size() > 2 && e[1] == ' ' ? e.substr(2) : e.substr(1);
    if (op == 'A') l += arg;
    else if (op == 'R') l = arg;
    else {
      if (l.size() < arg.size()) l.resize(arg.size(), ' ');
      l.replace(0, arg.size(), arg);
    }
  } else {
    return;
  }
  Field::set(line, l);
  status = 0;
}
