// Translation works on bytes: the code-page rules of the callers decide what a character is.
#include "platform/gvbase/strsubst.h"

#include <cstdlib>
#include <cstring>
#include <string>

void strsub(char* text, const char* from, const char* to) {
  if (!text || !from) return;
  std::size_t toLen = to ? std::strlen(to) : 0;
  // The loop stops at the NUL, so strchr is never asked for it and cannot match the end of `from`.
  for (char* p = text; *p; ++p) {
    const char* at = std::strchr(from, *p);
    if (!at) continue;
    // With from "ab" and to "x", an a has k = 0 and becomes x; a b has k = 1, past the single
    // character of `to`, and becomes a blank.
    auto k = static_cast<std::size_t>(at - from);
    *p = k < toLen ? to[k] : ' ';
  }
}

char* strrpl(const char* text, const char* target, const char* with) {
  std::string t = text ? text : "";
  std::string_view what = target ? target : "";
  std::string_view by = with ? with : "";
  std::string out;
  // An empty target would be found at every position without moving `at` forward, and the loop
  // would not end.
  if (what.empty()) {
    out = t;
  } else {
    std::size_t at = 0;
    for (std::size_t f = t.find(what); f != std::string::npos; f = t.find(what, at)) {
      out.append(t, at, f - at);
      out.append(by);
      at = f + what.size();
    }
    out.append(t, at, std::string::npos);
  }
  // Allocated with malloc because strrpl_mem_free releases it with free.
  char* r = static_cast<char*>(std::malloc(out.size() + 1));
  if (!r) return nullptr;
  std::memcpy(r, out.c_str(), out.size() + 1);
  return r;
}

void strrpl_mem_free(char* text) { std::free(text); }
