// KY2HLP: the listing a key menu shows before a key is read and when "?" is not bound.
#include <algorithm>
#include <string>

#include "platform/gvbase/messages.h"
#include "zml/kymenu/kymenu.h"
#include "zml/mnmenu/menustore.h"
#include "zml/zml/strpool.h"

namespace {
// A line compared as the 128-character fields the key table's texts are kept in.
std::string field128(int32_t handle) {
  std::string t = strtext(handle).substr(0, 128);
  t.resize(128, ' ');
  return t;
}
}  // namespace

void KY2HLP() {
  const KyRecord& r = kymenu().rec;
  if (r.helpLength > 0) {
    MESCHR(CText(r.help, 2048), std::min<int32_t>(r.helpLength, 2048));
    INFORM(Field::of("%1%"));
    return;
  }
  for (int32_t code = 1; code <= 127; ++code) {
    int32_t h = r.keys[static_cast<std::size_t>(code - 1)];
    if (h <= 0) continue;
    if (code >= 96 && code <= 122) {
      int32_t up = r.keys[static_cast<std::size_t>(code - 32 - 1)];
      if (up > 0 && field128(up) == field128(h)) continue;
    }
    char c = static_cast<char>(code);
    MESCHR(CText(&c, 1), 1);
    MESCHR(Field::of(strtext(h)));
    INFORM(Field::of("%1% - %2%"));
  }
}
