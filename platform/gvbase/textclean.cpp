// CHRJST and CHRNUL: both stay inside the field and the length given, whichever is shorter.
#include "platform/gvbase/textclean.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {
std::size_t bounded(Text text, int32_t len) {
  return len <= 0 ? 0 : std::min(text.size(), static_cast<std::size_t>(len));
}
}  // namespace

void CHRJST(Text text, int32_t len, int32_t code) {
  std::size_t n = bounded(text, len);
  if (n == 0 || (code != -1 && code != 1 && code != 2)) return;
  auto b = text.begin(), e = text.begin() + static_cast<std::ptrdiff_t>(n);
  if (code == 2) {
    // Centred: the significant characters with the blanks shared out, the odd one after them.
    auto first = std::find_if(b, e, [](char c) { return c != ' '; });
    if (first == e) return;
    auto last = std::find_if(std::make_reverse_iterator(e), std::make_reverse_iterator(b),
                             [](char c) { return c != ' '; }).base();
    std::string t(first, last);
    std::size_t pad = (n - t.size()) / 2;
    std::fill(b, e, ' ');
    std::copy(t.begin(), t.end(), b + static_cast<std::ptrdiff_t>(pad));
    return;
  }
  if (code == -1) {
    auto first = std::find_if(b, e, [](char c) { return c != ' '; });
    std::rotate(b, first, e);
  } else {
    auto last = std::find_if(std::make_reverse_iterator(e), std::make_reverse_iterator(b),
                             [](char c) { return c != ' '; });
    std::rotate(b, last.base(), e);
  }
}

void CHRNUL(Text text, int32_t len) {
  std::size_t n = bounded(text, len);
  if (n == 0 || !std::memchr(text.data(), '\0', n)) return;  // mostly none: one quick scan
  std::replace(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), '\0', ' ');
}

void chrjstC(char* text, int32_t code, int32_t length) {
  CHRJST(Text(text, strnlen(text, static_cast<std::size_t>(std::max(length, 0)))),
         static_cast<int32_t>(strnlen(text, static_cast<std::size_t>(std::max(length, 0)))), code);
}
