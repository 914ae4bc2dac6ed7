// Attribute pairs of the features written to a DLG file: the feature attribute table when it
// has MAJORn/MINORn items, otherwise the code table keyed by the feature's user id.
#include <cmath>
#include <string>

#include "app/dlgconvert/internal.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tabcodes.h"

AttrSource::~AttrSource() {
  if (h) TBLCLS(h);
}

namespace {


// Opens a table with pairs, warning as the writer does when it is missing or has none.
bool openWithPairs(const std::string& name, CText dir, CText user, const char* word,
                   const std::string& role, AttrSource& a) {
  int32_t h = 0, count = 0, reclen = 0, st = 0;
  TBLOPN(Field::of(name), dir, user, 1, h, count, reclen, st);
  if (st != 0) {
    MESCHR(Field::of(word));
    MESCHR(Field::of(role));
    WARN(Field::of("%1% file for %2% does not exist or cannot be opened."));
    return false;
  }
  if (dlgPairItems(h, a.items) == 0) {
    MESCHR(Field::of(word));
    MESCHR(Field::of(role));
    WARN(Field::of("%1% file for %2% lacks proper MAJOR/MINOR pairs."));
    TBLCLS(h);
    return false;
  }
  a.h = h;
  return true;
}

// The key values of a code table, read once (the record numbers of each user id).
void readKeys(const std::string& prefix, AttrSource& a) {
  TblItem key{};
  int32_t exists = 0;
  std::string item = prefix + "-ID";
  TBLEXI(a.h, Field::of(item), key, exists);
  if (!exists) {
    MESRTN(Field::of("ATTSCR"));
    MESCHR(Field::of(item));
    NONFTL(Field::of("%1% item not found in attribute file"));
    MESRTN(Field::of("ATTLUP"));
    FATAL(Field::of("Cannot create scratch file for attribute access"));
  }
  int32_t count = 0;
  TBLREC(a.h, count);
  int32_t reclen = TBLINF(a.h, 2);
  std::string buf(static_cast<std::size_t>(std::max(reclen, 1)), ' ');
  for (int32_t r = 1; r <= count; ++r) {
    int32_t st = 0;
    TBLGET(a.h, r, Text(buf.data(), buf.size()), st);
    if (st != 0) continue;
    double v = 0;
    Chars<32> txt;
    TBLDEC(CText(buf.data(), buf.size()), reclen, key, v, txt, st);
    if (st != 0) continue;
    a.recordOfKey.emplace(static_cast<int32_t>(std::trunc(v)), r);
  }
}

}  // namespace

// ATTOPN: the first table of the class with pairs, else the code table.
void openAttributes(CText cover, int32_t cls, const char* tableWord, const char* codeSuffix,
                    const char* classWord, AttrSource& a) {
  // The warnings name the coverage whose table is missing.
  const std::string role = Field::str(cover);
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cover, dir, user, prefix);
  Chars<64> name;
  TBLNAM(prefix, cls == 2 ? kTabArcs : kTabPoints, name);
  if (openWithPairs(name.str(), dir, user, tableWord, role, a)) return;
  if (openWithPairs(prefix.str() + codeSuffix, dir, user, codeSuffix + 1, role, a)) {
    a.codeTable = true;
    readKeys(prefix.str(), a);
    return;
  }
  MESCHR(Field::of(classWord));
  WARN(Field::of("%1% attributes cannot be written."));
}

