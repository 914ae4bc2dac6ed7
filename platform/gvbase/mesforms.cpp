/*
 * Wraps the message settings and template filling for callers with NUL-terminated text.
 */
#include "platform/gvbase/mesforms.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gvbase/messages.h"

int32_t valmesC(int32_t code) { return VALMES(code); }

void mesoffC(int32_t level) {
  if (level <= 0) MESON();
  else MESOFF(level);
}

int32_t mesamlC(const char* templ, char* out, int32_t capacity) {
  std::string filled = gvFillTemplate(templ ? templ : "");
  // The fill has already emptied the queue; this also clears the text kept for MESLST.
  MESCLR();
  if (!out || capacity <= 0) return 0;
  std::size_t n = std::min<std::size_t>(filled.size(), static_cast<std::size_t>(capacity - 1));
  std::memcpy(out, filled.data(), n);
  out[n] = '\0';
  return static_cast<int32_t>(n);
}
