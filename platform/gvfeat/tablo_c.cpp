// Forms of the TABLO routines for callers that pass NUL-terminated texts, and the names that
// the archive routines ask of the feature library.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gvbase/messages.h"
#include "platform/gvfeat/session.h"
#include "platform/gvfeat/tablec.h"
#include "platform/gvfeat/tablo.h"

namespace {
// A padded field into a NUL-terminated buffer, trailing blanks dropped; false when it does not
// fit (a cut name would name another table).
bool copyOut(std::string_view v, char* out, int32_t size) {
  // "ROADS   " gives e = 4 and keeps five characters. An all-blank field becomes an empty text,
  // which is still a valid result.
  auto e = v.find_last_not_of(' ');
  v = e == std::string_view::npos ? std::string_view() : v.substr(0, e + 1);
  // The NUL needs a place too, so an eight-character name asks for a size of at least 9. On
  // failure the buffer is emptied where it can be, so no old text is read as the answer.
  if (!out || size < 1 || v.size() >= static_cast<std::size_t>(size)) {
    if (out && size > 0) out[0] = '\0';
    return false;
  }
  std::memcpy(out, v.data(), v.size());
  out[v.size()] = '\0';
  return true;
}
std::string orBlank(const char* s) { return s && *s ? std::string(s) : std::string(" "); }
}  // namespace

// A nonzero status of TBLPTH is returned as it is, with the three buffers untouched. A text that
// does not fit its buffer gives -1.
int32_t tblpthC(const char* path, char* dir, int32_t dirSize, char* user, int32_t userSize, char* table,
                int32_t tableSize) {
  if (!path || !dir || !user || !table) return -1;
  Chars<1024> d;
  Chars<8> u;
  Chars<32> t;
  int32_t status = -1;
  TBLPTH(Field::of(orBlank(path)), d, u, t, status);
  if (status != 0) return status;
  bool ok = copyOut(d.view(), dir, dirSize);
  // copyOut stands left of && so that it runs even after an earlier failure, and each buffer ends
  // up either filled or emptied.
  ok = copyOut(u.view(), user, userSize) && ok;
  ok = copyOut(t.view(), table, tableSize) && ok;
  return ok ? 0 : -1;
}

// The three outputs are optional. With a null text TBLOPN is not called: the status stays -1 and
// the outputs given receive 0.
int32_t tblopnC(const char* table, const char* dir, const char* user, int32_t mode, int32_t* h, int32_t* count,
                int32_t* reclen) {
  int32_t hh = 0, n = 0, len = 0, status = -1;
  if (table && dir && user) TBLOPN(Field::of(orBlank(table)), Field::of(orBlank(dir)), Field::of(orBlank(user)), mode, hh, n, len, status);
  if (h) *h = hh;
  if (count) *count = n;
  if (reclen) *reclen = len;
  return status;
}

// The result is the code of TBLEX2, not a status: 0 means no such item, and a null or empty name
// gives 0 as well, with a default TblItem in info.
int32_t tblex2C(int32_t h, const char* item, TblItem* info) {
  TblItem it;
  int32_t code = 0;
  if (item && *item) TBLEX2(h, Field::of(item), it, code);
  if (info) *info = it;
  return code;
}

// TBLGET fills the caller's buffer directly, and no NUL is added here, so the row must be handled
// by its length.
int32_t tblgetC(int32_t h, int32_t rec, char* buf, int32_t size) {
  if (!buf || size < 1) return -1;
  int32_t status = -1;
  TBLGET(h, rec, Text(buf, static_cast<std::size_t>(size)), status);
  return status;
}

int32_t tbldecC(const char* buf, int32_t buflen, const TblItem* item, double* value, char* text,
                int32_t textSize) {
  if (!buf || !item || !text || textSize < 1 || buflen < 0) return -1;
  text[0] = '\0';
  // The scratch field takes the larger of the two widths, so an item 4 wide with output width 5
  // gets 5 characters. The 1 keeps it from being empty.
  std::size_t w = static_cast<std::size_t>(std::max<int32_t>({item->width, item->outWidth, 1}));
  std::vector<char> field(w, ' ');
  double v = 0;
  int32_t status = -1;
  TBLDEC(CText(buf, static_cast<std::size_t>(buflen)), buflen, *item, v, Text(field.data(), field.size()), status);
  if (value) *value = v;
  if (status != 0) return status;
  // The field is returned with its padding, so 5 characters need a textSize of 6. The value has
  // already been stored when this fails.
  if (field.size() >= static_cast<std::size_t>(textSize)) return -1;
  std::memcpy(text, field.data(), field.size());
  text[field.size()] = '\0';
  return 0;
}

int32_t sprint_tablo(char* out, int32_t size, const TblItem* item, double value, const char* text) {
  if (!out || size < 1 || !item) return -1;
  out[0] = '\0';
  std::string_view t = text ? std::string_view(text) : std::string_view();
  std::string s;
  switch (item->type) {
    case kTblChar: {
      // Only trailing blanks go, since leading ones may belong to the text: "  AB " becomes "
      // AB".
      auto e = t.find_last_not_of(' ');
      s = e == std::string_view::npos ? std::string() : std::string(t.substr(0, e + 1));
      break;
    }
    case kTblDate:
    case kTblInt:
    case kTblNum: {
      auto b = t.find_first_not_of(' ');
      s = b == std::string_view::npos ? std::string() : std::string(t.substr(b, t.find_last_not_of(' ') - b + 1));
      break;
    }
    case kTblBin:
    case kTblFloat: {
      // From the value itself: the output width's text may have been cut.
      if (!std::isfinite(value)) return -1;
      // A decimals value of -1 prints as 0 decimals. With at most 32, the longest double (309
      // digits, sign, point and decimals) stays well inside the 512 characters.
      int32_t dec = item->type == kTblBin ? 0 : std::clamp<int32_t>(item->decimals, 0, 32);
      char b[512];
      std::snprintf(b, sizeof b, "%.*f", dec, value);
      s = b;
      break;
    }
    default: return -1;
  }
  if (s.size() >= static_cast<std::size_t>(size)) return -1;
  std::memcpy(out, s.data(), s.size());
  out[s.size()] = '\0';
  return 0;
}

int32_t tblexfC(const char* name, const char* dir, const char* user) {
  int32_t status = -1;
  if (!name || !dir || !user) return status;
  TBLEXF(Field::of(name), Field::of(dir), Field::of(user), status);
  return status;
}

void CANTMS(CText table) {
  MESCHR(table);
  NONFTL(Field::of("Cannot open %1%"));
}

void TBLBD0(CText dir, CText, Text file) {
  Field::set(file, gvTabloDir(Field::view(dir)) + "/gav.dir");
}

void VX_TBLPTH_F(CText name, Text path, Text database, int32_t& status) {
  // The outputs are blanked first, so every early return leaves blank fields and a nonzero status.
  Field::blank(path);
  Field::blank(database);
  status = -1;
  auto resolve = CALL_GetFeat<kFeatTableName>();
  // A name without '@' is not handed to the resolver, nor is any name when there is no resolver.
  if (!resolve || Field::view(name).find('@') == std::string_view::npos) return;
  Chars<128> dir;
  Chars<8> user;
  Chars<32> table, owner, sub;
  Chars<16> db;
  resolve(name, dir, user, table, db, owner, sub, status);
  if (status != 0) return;
  Field::set(path, dir.view());
  Field::set(database, db.view());
}
