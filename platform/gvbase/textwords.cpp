// CHRUPO and CHREXP: plain passes over the significant part of the text.
#include "platform/gvbase/textwords.h"

#include <cctype>
#include <string>

void CHRUPO(CText text, Text letters) {
  std::string out;
  for (char c : Field::view(text))
    if (std::isupper(static_cast<unsigned char>(c))) out += c;
  Field::set(letters, out);
}

void CHREXP(CText text, CText delimiters, Text out) {
  std::string_view set = Field::view(delimiters);
  std::string r;
  for (char c : Field::view(text)) {
    if (set.find(c) != std::string_view::npos) {
      r += ' ';
      r += c;
      r += ' ';
    } else {
      r += c;
    }
  }
  Field::set(out, r);
}
