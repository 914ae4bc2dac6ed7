// PICEXI: numbered plot files are named "E" and four digits with the extension .PLT or .GRA;
// "ENV" and "LAYOUT" belong to a plot directory too and do not count as other entries.
#include "gavlib/aplib/picsys/picsys.h"

#include <algorithm>

#include "platform/gvbase/directories.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/text.h"

void PICEXI(CText dir, int32_t length, int32_t& highest, int32_t& flag) {
  highest = 0;
  flag = 1;
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), dir.size());
  Chars<256> path;
  ANAME(dir.first(n), path, 0);
  int32_t handle = 0, status = 0;
  DOPEN(path, handle, status);
  if (status != 0) return;
  for (;;) {
    Chars<256> entry;
    int32_t kind = 0;
    DENTRY(handle, entry, kind, status);
    if (status != 0) break;
    Chars<32> name;
    Chars<4> ext;
    ENAME(name, entry);
    EEXTSN(ext, entry);
    CHRFCS(name);
    CHRFCS(ext);
    bool plot = ext.view() == ".PLT" || ext.view() == ".GRA";
    if (plot && name.len() == 5 && name.c[0] == 'E') {
      int32_t number = 0;
      if (gvFormatReadText(name.view(), "(1X,I4)", {number}) != 0) continue;
      highest = std::max(highest, number);
      flag = 0;
    } else if (name.len() > 0 && name.view() != "ENV" && name.view() != "LAYOUT") {
      flag = 1;
    }
  }
  DCLOSE(handle);
}
