// The GTOOL listing of the base library's call-back 29: the ZML tools of every directory of
// the &GTOOL path, four names to a line of the paged output.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/report.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"

void ZMLLAT(CText prefix) {
  std::string p(Field::view(prefix));
  std::string zml = (p + "*.ZML").substr(0, 32), ezf = (p + "*.EZF").substr(0, 32);
  for (std::string dir : srcPathDirs(3)) {
    if (gvHasProgramPlaceholder(dir)) {
      Chars<128> sub;
      ESUB(sub, Field::of(dir), zmlcmn().prompt.program);
      dir = sub.str();
    }
    dir = gvLowerName(dir);
    auto& s = sortArea();
    s.count = 0;
    s.width = 0;
    int32_t st = 0;
    // A directory that cannot be read lists nothing, without messages.
    int32_t saved = VALMES();
    MESOFF(2);
    FUNLFI(zml, dir, 1, true, st);
    int32_t w1 = s.width;
    FUNLFI(ezf, dir, 1, true, st);
    s.width = std::max(w1, s.width);
    if (saved != 0) MESOFF(saved);
    else MESON();
    if (s.count > 0) {
      FUNSRT();
      int32_t quit = 0;
      P23WRT(Field::of(" "), 1, quit);
      std::string head = "GTOOL directory " + dir;
      if (quit == 0) P23WRT(Field::of(head), static_cast<int32_t>(head.size()), quit);
      char name[kListEntryWidth + 1];
      for (int32_t i = 1; i <= s.count && quit == 0; i += 4) {
        for (int32_t k = 0; k < 4; ++k) {
          if (i + k <= s.count) lstgetC(name, i + k, static_cast<int32_t>(kListEntryWidth));
          else name[0] = '\0';
          std::string n = name;
          meschrC(n.empty() ? " " : n.c_str());
        }
        Chars<128> line;
        MESSUB(Field::of("%1,19% %2,19% %3,19% %4,19%"), line);
        P23WRT(line, 79, quit);
      }
      LSTCLR();
      if (quit != 0) return;
    }
    LSTCLR();
  }
}
