// Checks of a typed GET answer: unique item value, file or TABLO file, library object and
// archive object. Each gives 0 and the answer in its canonical form, or -1.
#include <algorithm>

#include "gavlib/mllsys/mllsys.h"
#include "platform/gvbase/datenum.h"
#include "platform/gvbase/directories.h"
#include "platform/gvbase/featclass.h"
#include "platform/gvbase/libnames.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/tablo.h"
#include "vaultix/extnames.h"
#include "zml/funsys/funnmk.h"
#include "zml/funsys/funsys.h"
#include "zml/funsys/getsupport.h"
#include "zml/funsys/itemfns.h"

using namespace getsup;

namespace {
// A number in the item's output width and decimals, left-justified; empty when it does not fit.
std::string formatted(double v, const TblItem& item) {
  // The number is written into a field of at least 64 characters and only then measured against
  // the output width, so a value too wide for the item is detected after trimming. With outWidth
  // 4, a trimmed text of five characters such as "12345" gives the empty string, and so does a
  // field of asterisks alone.
  int32_t w = std::max<int32_t>(item.outWidth, 1);
  std::vector<char> field(static_cast<std::size_t>(std::max<int32_t>(w, 64)), ' ');
  CHRNUM(v, std::max<int32_t>(item.decimals, 0), Text(field.data(), field.size()));
  std::string out = trimmed(std::string_view(field.data(), field.size()));
  if (out.empty() || out.find_first_not_of('*') == std::string::npos || static_cast<int32_t>(out.size()) > w)
    return {};
  return out;
}
// FUNVUN compares the items accepted here as formatted text, and the remaining non-character items
// by value.
bool isNumberItem(const TblItem& i) { return i.type == kTblNum || (i.type != kTblDate && i.type > kTblBin); }
// Runs one of the path-part routines (EDIR, EFILE, ENAME, EEXTSN) and returns its output as a
// string. An empty path is passed as a single blank.
std::string part(void (*fn)(Text, CText), const std::string& path) {
  Chars<1024> out;
  fn(out, Field::of(path.empty() ? std::string(" ") : path));
  return out.str();
}
// The name in the directory; a full path stands for itself.
std::string joined(const std::string& dir, const std::string& name) {
  // An empty directory also leaves the name as it is, so EJOIN sees only a real directory with a
  // relative name.
  if (dir.empty() || (!name.empty() && name.front() == '/')) return name;
  Chars<1024> j;
  EJOIN(j, Field::of(dir), Field::of(name));
  return j.str();
}
// The code goes straight to ANAME. Callers here use 0 for directories and finished names, and -17
// for wildcards and the names of files to be tested.
std::string expanded(const std::string& name, int32_t code) {
  Chars<1024> e;
  ANAME(Field::of(name), e, code);
  return e.str();
}
}  // namespace

// Looks through the records of the table for the typed value and stops at the first match. Status
// 1 means the table did not open, 3 that the item is not in it, -1 that the value is malformed or
// occurs in no record. Once FUNOIT has succeeded, each way out must pass through TBLCLS.
void FUNVUN(std::string& answer, const UniqueRequest& r, int32_t& status) {
  int32_t h = 0, st = 0;
  FUNOIT(r.dataset, r.subclass, r.cls, r.code, h, st);
  if (st != 0) return void(status = 1);
  int32_t reclen = TBLINF(h, 2), records = TBLINF(h, 6);
  TblItem item;
  int32_t found = 0;
  TBLEX2(h, Field::of(upper(trimmed(r.item)).substr(0, 42)), item, found);
  if (found == 0) {
    TBLCLS(h);
    return void(status = 3);
  }
  // From here on the answer counts as refused until a record matches, so the early returns below
  // need not set the status.
  status = -1;
  std::string typed = answer.substr(0, 320);
  // Leading blanks are significant in a character item and are kept; the other types are decoded
  // from the trimmed text.
  if (item.type != kTblChar) typed = trimmed(typed);
  double want = 0;
  std::string wantText;
  bool ok = true;
  if (item.type == kTblDate) {
    Chars<6> fmt;
    MESRDF(fmt);
    DTENUM(Field::of(typed), fmt, want, st);
    ok = st == 0;
  } else if (item.type == kTblInt || item.type == kTblBin) {
    int32_t v = 0;
    // An empty answer is handed over as a blank and then refused by the test on typed, whatever
    // DECINT makes of it.
    DECINT(Field::of(typed.empty() ? std::string(" ") : typed), v, st);
    ok = st == 0 && !typed.empty();
    want = v;
  } else if (item.type == kTblChar) {
    // Only trailing blanks are dropped. For an all-blank answer find_last_not_of gives npos, npos
    // + 1 wraps to 0, and the wanted text is empty, which matches a blank record value.
    wantText = typed.substr(0, typed.find_last_not_of(' ') + 1);
  } else {
    DECSTR(Field::of(typed.empty() ? std::string(" ") : typed), want, st);
    ok = st == 0 && !typed.empty();
    // Both the typed number and the stored one pass through formatted(), so they are compared as
    // the item displays them. With two decimals and enough width, a stored 3.14159 is found by
    // typing 3.14, which an exact comparison of doubles would miss.
    if (ok) wantText = formatted(want, item);
    ok = ok && !wantText.empty();
  }
  if (!ok) {
    TBLCLS(h);
    return;
  }
  std::vector<char> rec(static_cast<std::size_t>(std::max<int32_t>(reclen, 1)), ' ');
  // The buffer covers the larger of the storage and output widths plus 64 spare characters, since
  // TBLDEC is given its full size to write into.
  std::vector<char> text(static_cast<std::size_t>(std::max<int32_t>({item.width, item.outWidth, 1})) + 64, ' ');
  bool match = false;
  // Record numbers start at 1. A record that cannot be read or decoded is skipped and does not end
  // the search.
  for (int32_t n = 1; n <= records && !match; ++n) {
    TBLGET(h, n, Text(rec.data(), rec.size()), st);
    if (st != 0) continue;
    double v = 0;
    // The buffer is reused, so it is blanked first; otherwise the tail of a longer earlier value
    // could remain behind a shorter one.
    std::fill(text.begin(), text.end(), ' ');
    TBLDEC(CText(rec.data(), rec.size()), reclen, item, v, Text(text.data(), text.size()), st);
    if (st != 0) continue;
    if (item.type == kTblChar) {
      // Only the first item.width characters belong to the value. Its trailing blanks are cut in
      // the same way as those of wantText, so padding does not affect the comparison.
      std::string_view t(text.data(), static_cast<std::size_t>(std::max<int32_t>(item.width, 0)));
      std::size_t end = t.find_last_not_of(' ');
      match = (end == std::string_view::npos ? std::string() : std::string(t.substr(0, end + 1))) == wantText;
    } else if (isNumberItem(item)) {
      match = formatted(v, item) == wantText;
    } else {
      match = v == want;
    }
  }
  TBLCLS(h);
  if (!match) return;
  // A matched character answer stays as typed. The other types are rewritten to a right-justified
  // text: an integer typed as 007 with outWidth 5 becomes four blanks and a 7.
  if (item.type != kTblChar) {
    std::string v = isNumberItem(item) ? wantText : trimmed(typed);
    if (item.type == kTblInt || item.type == kTblBin) v = std::to_string(static_cast<int64_t>(want));
    std::size_t w = static_cast<std::size_t>(std::max<int32_t>(item.outWidth, 0));
    // A text already as wide as the output width, or wider, is kept whole and not cut.
    answer = v.size() < w ? std::string(w - v.size(), ' ') + v : v;
  }
  status = 0;
}

// Class 50 takes the table branch and the other classes the file branch. Both replace the answer
// only on success, so a refused answer comes back as it was typed.
void FUNVFL(std::string& answer, const FileRequest& r, int32_t& status) {
  status = -1;
  std::string a = trimmed(answer);
  if (a.empty()) return;
  std::string wild = blank(r.wild) ? std::string("*") : trimmed(r.wild);
  if (r.cls == 50) {
    Chars<128> d, t;
    Chars<8> u;
    int32_t st = 0;
    if (r.noExtension) {
      // The directory and user name come from the wildcard; the typed text serves only as the
      // table name to look for.
      TBLPTH(Field::of(wild), d, u, t, st);
      std::string dir = expanded(d.str(), 0), want = upper(a), pattern = want + ".*";
      bool ok = true;
      for (const auto& name : gvTableList(gvTabloDir(dir), &ok)) {
        int32_t m = 1;
        std::string n = upper(name);
        if (n != want) CHRMWD(Field::of(pattern), Field::of(n), m);
        // The first listed table that equals the answer, or the answer with an extension, is
        // taken. ROADS accepts ROADS as well as ROADS.DAT, and CHRMWD reports a match with 0.
        if (n == want || m == 0) {
          answer = lowerPath(dir) + "!" + lower(u.str()) + "!" + lower(name);
          return void(status = 0);
        }
      }
      return;
    }
    Chars<1024> vpath;
    Chars<32> database;
    VX_TBLPTH_F(Field::of(a), vpath, database, st);
    // A negative status sends the name down the ordinary table path; other values go on to the
    // database and owner form below.
    if (st < 0) {
      TBLPTH(Field::of(a), d, u, t, st);
      if (st != 0) return;
      // A wildcard other than "*" decides the directory and user, replacing those split from the
      // answer. Its table part goes into wt so that the typed name in t survives.
      if (wild != "*") {
        Chars<32> wt;
        TBLPTH(Field::of(wild), d, u, wt, st);
        if (st != 0) return;
      }
      TBLEXF(t, d, u, st);
      if (st != 0) return;
      answer = lowerPath(expanded(d.str(), 0)) + "!" + lower(u.str()) + "!" + lower(t.str());
      return void(status = 0);
    }
    // A table of the archive product: named in full by its database and owner.
    Chars<32> db, owner;
    DBIPRS(Field::of(a), db, owner, d, u, t, st);
    if (st != 0) return;
    TBLEXF(t, vpath, u, st);
    if (st != 0) return;
    Chars<1024> full;
    Chars<128> dirName;
    EFILE(dirName, vpath);
    DBIMKN(db, owner, dirName, u, t, full, st);
    if (st != 0) return;
    answer = lower(full.str());
    return void(status = 0);
  }
  // Code 4 accepts a non-blank answer without looking for it on disk.
  if (r.code == 4) return void(status = 0);
  std::string candidate = joined(part(EDIR, wild), a);
  if (r.noExtension) {
    std::string w = expanded(wild, -17);
    std::string dir = part(EDIR, w), ext = part(EEXTSN, part(EFILE, w));
    if (ext.empty()) ext = ".*";
    // The extension comes from the wildcard, or is ".*" when it has none. With the extension
    // ".txt" the answer notes searches for notes.txt; the name exactly as typed is accepted too.
    std::string pattern = lower(part(ENAME, a) + ext), name = part(EFILE, a);
    int32_t h = 0, st = 0;
    DOPEN(Field::of(dir.empty() ? std::string(".") : dir), h, st);
    if (st != 0) return;
    bool found = false;
    for (;;) {
      Chars<1024> path;
      int32_t kind = 0;
      DENTSC(h, path, kind, st);
      if (st != 0) break;
      // Entries refused by FUNNMK are skipped. Code 3 takes entries of a kind other than 1, while
      // the other codes need a kind equal to the code.
      if (!FUNNMK(path) || (r.code == 3 ? kind == 1 : kind != r.code)) continue;
      std::string file = part(EFILE, path.str());
      int32_t m = 1;
      if (file != name) CHRMWD(Field::of(pattern), Field::of(file), m);
      if (file == name || m == 0) {
        // The directory of the candidate is kept and only its file name is replaced by the one
        // found.
        candidate = joined(part(EDIR, candidate), file);
        found = true;
        break;
      }
    }
    // The directory is closed before the result is tested, so a failed search releases it as well.
    DCLOSE(h);
    if (!found) return;
  }
  std::string e = expanded(candidate, -17);
  int32_t st = -1;
  // Code 1 is tested as a file and code 2 as a directory; the remaining codes go to FUNEXI as
  // class 60, code 3.
  if (r.code == 1) AEXIST(Field::of(e), st);
  else if (r.code == 2) DEXIST(Field::of(e), st);
  else st = FUNEXI(e, " ", 60, 3) ? 0 : -1;
  if (st != 0) return;
  answer = lowerPath(r.code == 1 ? e : expanded(candidate, 0));
  status = 0;
}

// Answers are matched and returned in upper case. Codes without a branch here, such as 12 to 20,
// leave ok false and are refused.
void FUNVLB(std::string& answer, const LibraryRequest& r, int32_t& status) {
  status = -1;
  std::string a = upper(trimmed(answer)), lib = upper(trimmed(r.library));
  if (a.empty()) return;
  bool ok = false;
  if (r.code == 10) {
    ok = FUNEXI(a, " ", 10, 1) != 0;
  } else if (r.code == 11) {
    std::string path;
    int32_t st = 0;
    FUNLNM(lib, a, 2, path, st);
    ok = st == 0;
  } else if (r.code >= 21 && r.code <= 24) {
    std::string path;
    int32_t st = 0;
    FUNLNM(lib, a, 1, path, st);
    // Code 21 needs only a path for the layer. Codes 22 to 24 also need the feature class,
    // numbered code minus 20, so 23 asks FUNEXI for class 3.
    ok = st == 0 && (r.code == 21 || FUNEXI(path, r.second.empty() ? " " : r.second, r.code - 20, r.subcode));
  }
  if (!ok) return;
  answer = a;
  status = 0;
}

// Codes 12 to 18 are settled by a single FUNEXI call, except 16, which is refused. Codes 25 to 28
// first find the layer and then check its feature class.
void FUNVDB(std::string& answer, const DatabaseRequest& r, int32_t& status) {
  status = -1;
  std::string a = upper(trimmed(answer)), db = upper(trimmed(r.database));
  if (a.empty()) return;
  bool ok = false;
  switch (r.code) {
    case 12: ok = FUNEXI(a, " ", 12, 1) != 0; break;
    case 13: case 14: case 15: case 17: ok = FUNEXI(db, a, r.code, 1) != 0; break;
    case 18: ok = FUNEXI(db, " ", 18, 1) != 0; break;
    default:
      if (r.code >= 25 && r.code <= 28) {
        Chars<128> lib;
        int32_t st = 0;
        VXLBPT(Field::of(db.empty() ? std::string(" ") : db), lib, st);
        if (st != 0) break;
        Chars<32> want(a);
        // The layer list is started with the answer as its selection, so one MLLNXT call is enough
        // to tell whether the layer exists.
        MLLSTA(lib, want, 32, 1, st);
        if (st != 0) break;
        Chars<32> layer, cov;
        int32_t fc = 0, end = 0;
        MLLNXT(layer, cov, fc, end);
        // The list is ended before end is tested, so it is closed whether or not a layer came
        // back.
        MLLEND();
        if (end) break;
        Chars<128> path;
        MLNAME(lib, cov, path, 0);
        // Code 25 is satisfied by the layer itself. For 26 to 28 the class is code minus 24, so 26
        // asks for class 2, and a second name of "*" counts as none.
        ok = r.code == 25 || FUNEXI(path.str(), r.second.empty() || r.second == "*" ? " " : r.second,
                                    r.code - 24, r.subcode);
      }
      break;
  }
  if (!ok) return;
  answer = a;
  status = 0;
}
