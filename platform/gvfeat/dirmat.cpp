/*
 * Reads a whole TABLO directory, filters its entries by user and pattern, then pages the sorted
 * names, so a bad directory prints no heading.
 */
#include "platform/gvfeat/dirmat.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gvbase/featclass.h"
#include "platform/gvbase/report.h"
#include "platform/gvfeat/store.h"
#include "platform/gvfeat/tabdir.h"

void DIRMAT(CText dir, CText user, CText pattern, int32_t& status) {
  std::string d = Field::str(dir), u = gvfeat::upper(Field::str(user)), p = Field::str(pattern);
  // A blank directory means the current one.
  if (d.empty()) d.push_back('.');
  if (!gvfeat::dirExists(d)) return status = -1, void();
  gvfeat::TabloDir t;
  if (!gvfeat::readTabloDir(d, t, "DIRMAT")) return status = -2, void();
  std::vector<std::string> names;
  for (const gvfeat::DirEntry& e : t.entries) {
    if (e.free || (!u.empty() && gvfeat::upper(e.user) != u)) continue;
    // Stays 0 for a blank pattern, which therefore accepts every name.
    int32_t miss = 0;
    if (!p.empty()) CHRMWD(Field::of(p), Field::of(e.name), miss);
    if (miss == 0) names.push_back(e.name);
  }
  std::sort(names.begin(), names.end());
  status = 0;
  P23WRT(Field::of(" TABLO directory:  " + d), 0, status);
  for (std::size_t i = 0; status == 0 && i < names.size(); ++i) P23WRT(Field::of("   " + names[i]), 0, status);
  if (status == 0 && names.empty()) P23WRT(Field::of("   ** NONE **"), 0, status);
  // Folds any nonzero paging status into 1, so it cannot be mistaken for the -1 or -2 returned
  // above.
  if (status != 0) status = 1;
}
