// Library lookup, the library tables and the layer walk. Layer names match either as stored
// or in their host form, and a host-form match hands back host-form names.
#include "gavlib/mllsys/mllsys.h"
#include "platform/gvbase/strcase.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "gavlib/mllsys/dbdef.h"
#include "platform/gvbase/libnames.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tabcodes.h"
#include "platform/gvfeat/tablo.h"

namespace {

// The state shared by MLLSTA, MLLNXT and MLLEND between calls. Channel 0 means that no table is
// open, record is the number of the last row tried, and row is the buffer each row is read into.
struct Walk {
  int32_t channel = 0, count = 0, record = 0;
  Chars<128> library;
  TblItem name{}, coverage{};
  std::vector<Chars<16>> wanted;
  std::vector<char> row;
  int32_t reclen = 0;
};
Walk& walk() {
  static Walk w;
  return w;
}
void closeWalk() {
  // Setting the channel to 0 afterwards makes a second close harmless, so MLLEND may be called
  // without a walk.
  if (walk().channel > 0) TBLCLS(walk().channel);
  walk().channel = 0;
}
void resetWalk() { walk() = Walk(); }

using gvtext::lower;

}  // namespace

GAV_REGISTER_RESET("layer walk", resetWalk);

bool mllSafePart(const char* part, std::size_t len) {
  std::string_view p(part, len);
  if (p.empty() || p[0] == '/' || p[0] == '\\') return false;
  std::size_t at = 0;
  // The limit is inclusive so that the empty piece after a trailing slash is handled too; substr
  // accepts a start equal to the size. "a/../../b" is split into "a", "..", "..", "b" and refused
  // at its second piece, while "a..b" is one piece and passes.
  while (at <= p.size()) {
    std::size_t next = p.find_first_of("/\\", at);
    if (p.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at) == "..") return false;
    if (next == std::string_view::npos) break;
    at = next + 1;
  }
  return true;
}

void LDREAD(CText library, Text path, int32_t& status) {
  Chars<128> dir;
  MLNAME(Field::of(" "), Field::of(" "), dir, 101);
  int32_t h = 0, count = 0, reclen = 0, mode = 1;
  TBLOPN(Field::of("LIBRARIES"), dir, Field::of("GAV"), mode, h, count, reclen, status);
  if (status != 0) {
    CANTMS(Field::of("LIBRARIES"));
    status = -1;
    return;
  }
  TblItem nameItem, locItem;
  int32_t ex1 = 0, ex2 = 0;
  TBLEXI(h, Field::of("NAME"), nameItem, ex1);
  TBLEXI(h, Field::of("LOCATION"), locItem, ex2);
  Chars<32> want;
  want.set(Field::view(library));
  CHRFCS(want);
  // At least one byte, so that the buffer exists even for a record length of 0.
  std::vector<char> row(static_cast<std::size_t>(std::max(reclen, 1)));
  // No such library is the answer until a row matches. It also stands when the table lacks either
  // column, because the loop is then not entered.
  status = -2;
  for (int32_t r = 1; ex1 && ex2 && r <= count; ++r) {
    int32_t st = 0;
    TBLGET(h, r, Text(row.data(), row.size()), st);
    // A row that cannot be read is passed over, so it does not hide a match further down.
    if (st != 0) continue;
    Chars<32> name;
    double v = 0;
    TBLDEC(CText(row.data(), row.size()), reclen, nameItem, v, name, st);
    CHRFCS(name);
    if (!Field::equal(name, want)) continue;
    // The stored location is in the forward-slash form, which is this platform's own.
    Chars<128> loc;
    TBLDEC(CText(row.data(), row.size()), reclen, locItem, v, loc, st);
    Field::set(path, loc.view());
    status = 0;
    // The first matching row wins when a name is listed twice. Leaving by break rather than return
    // lets the table be closed below.
    break;
  }
  TBLCLS(h);
}

void MLOPEN(CText library, const int32_t& code, int32_t& channel, int32_t& count, int32_t& third,
            int32_t& status) {
  Chars<128> dir;
  int32_t mode = 1;
  if (code == 1) {
    Chars<128> cov, tdir;
    Chars<8> user;
    Chars<32> prefix, table;
    // The coverage name is split into directory, user and prefix, and the prefix then gives the
    // table's name. The caller receives the record length in third, as with code 2.
    MLNAME(library, Field::of(" "), cov, 2);
    TBLGAV(cov, tdir, user, prefix);
    TBLNAM(prefix, kTabPoints, table);
    TBLOPN(table, tdir, user, mode, channel, count, third, status);
  } else if (code == 2) {
    MLNAME(library, Field::of(" "), dir, 1);
    TBLOPN(Field::of("layers"), dir, Field::of("gav"), mode, channel, count, third, status);
  } else {
    MESRTN(Field::of("MLOPEN"));
    FATAL(Field::of("Illegal code"));
  }
}

void MLLSTA(CText library, CText wanted, const int32_t& width, const int32_t& count, int32_t& status) {
  // This must come before the open, which overwrites the channel; the earlier table could no
  // longer be closed after that.
  closeWalk();
  Walk& w = walk();
  w.record = 0;
  int32_t st = 0;
  MLOPEN(library, 2, w.channel, w.count, w.reclen, st);
  if (st != 0) {
    // With channel 0 a following MLLNXT answers end 1 instead of reading from a table that did not
    // open.
    w.channel = 0;
    status = -1;
    return;
  }
  int32_t ex = 0;
  TBLEXI(w.channel, Field::of("NAME"), w.name, ex);
  TBLEXI(w.channel, Field::of("COVERAGE"), w.coverage, ex);
  int32_t n = std::max(count, 0);
  if (n > kMllMaxWanted) {
    MESINT(n);
    MESINT(kMllMaxWanted);
    INFORM(Field::of("%1% layers exceeds the allowed maximum of %2%"));
    MESINT(kMllMaxWanted);
    WARN(Field::of("Only the first %1% will be processed"));
    n = kMllMaxWanted;
  }
  w.wanted.clear();
  // The wanted names lie end to end without separators: with width 16 the third one starts at
  // character 32.
  std::size_t wd = static_cast<std::size_t>(std::max(width, 0));
  for (int32_t i = 0; i < n; ++i) {
    std::size_t at = static_cast<std::size_t>(i) * wd;
    // Stops when the text holds fewer names than count promises, rather than reading past its end.
    if (at + wd > wanted.size()) break;
    Chars<16> name;
    name.set(Field::view(wanted.subspan(at, wd)));
    CHRFCS(name);
    w.wanted.push_back(name);
  }
  w.library.set(Field::view(library));
  w.row.assign(static_cast<std::size_t>(std::max(w.reclen, 1)), ' ');
  status = 0;
}

// Continues from the row after the last one tried, so layers come in table order, not in the order
// they were asked for. At the end only the end flag is set; the other outputs keep their values.
void MLLNXT(Text layer, Text coverage, int32_t& code, int32_t& end) {
  Walk& w = walk();
  for (;;) {
    // Counting up first turns the starting 0 into row 1.
    if (w.channel <= 0 || ++w.record > w.count) {
      end = 1;
      return;
    }
    int32_t st = 0;
    TBLGET(w.channel, w.record, Text(w.row.data(), w.row.size()), st);
    if (st != 0) continue;
    CText row(w.row.data(), w.row.size());
    Chars<16> name, host;
    double v = 0;
    TBLDEC(row, w.reclen, w.name, v, name, st);
    CHRFCS(name);
    HSTNAM_F(name, host, 0);
    CHRFCS(host);
    bool direct = false, hosted = false;
    for (const auto& want : w.wanted) {
      // Both forms are tested for each wanted name in turn, and the first name that matches
      // settles the form. A name matching only the host form therefore wins over a later one that
      // matches directly.
      if (Field::equal(want, name)) direct = true;
      else if (Field::equal(want, host)) hosted = true;
      if (direct || hosted) break;
    }
    if (!direct && !hosted) continue;
    Chars<16> lname;
    Chars<32> cname;
    // The name is decoded again because the first copy was folded for comparing; the caller gets
    // the stored spelling.
    TBLDEC(row, w.reclen, w.name, v, lname, st);
    TBLDEC(row, w.reclen, w.coverage, v, cname, st);
    std::string ln(Field::view(CText(lname.span()))), cn(Field::view(CText(cname.span())));
    // An all-blank text gives npos, which the minimum turns into the full length, so the whole
    // text is erased.
    ln.erase(0, std::min(ln.find_first_not_of(' '), ln.size()));
    cn.erase(0, std::min(cn.find_first_not_of(' '), cn.size()));
    if (hosted) {
      Chars<16> hl;
      Chars<32> hc;
      HSTNAM_F(Field::of(ln), hl, 0);
      HSTNAM_F(Field::of(cn), hc, 0);
      // A row "MAIN-ROADS", "MAIN-COV" found through "MAIN_ROADS" is handed back as "main_roads",
      // "main_cov", and the class code below is looked up under that coverage name.
      ln = hl.str(), cn = hc.str();
    }
    Field::set(layer, ln);
    Field::set(coverage, cn);
    Chars<128> path;
    MLNAME(w.library, Field::of(cn), path, 0);
    code = mllClassCode(path);
    end = 0;
    return;
  }
}

void MLLEND() { closeWalk(); }

int32_t mllClassCode(CText coverage) {
  auto present = [&](int32_t cls) {
    int32_t r = 0;
    CFCEXI(coverage, cls, Field::of(" "), r);
    return r == 2;
  };
  int32_t v = 0;
  if (present(1)) v += 3;
  if (present(2)) v += 2;
  // Multiplying before the integer division matters. Classes 1 and 3 give 3 * 3 / 2 + 1 = 5, and
  // class 3 alone gives 1. Classes 1 and 2 also give 5, so a code does not always tell which
  // classes are present.
  if (present(3)) v = v * 3 / 2 + 1;
  return v;
}

int32_t vx_library_path(const char* name, char* path, int32_t pathlen) {
  if (!name) return -1;
  std::string n = name;
  if (!n.empty() && n[0] == '.') n.erase(0, 1);
  n = lower(n);
  // The first dot ends the database name, so "landdb.a.b" is library "a.b" of "landdb". Everything
  // was lowered before this, so the case of the request does not matter.
  std::size_t dot = n.find('.');
  if (dot == std::string::npos) return -1;
  std::string db = n.substr(0, dot), lib = n.substr(dot + 1);
  // The library is a directory below the database's location and must stay there.
  if (!mllSafePart(lib.data(), lib.size())) return -1;
  auto rec = vx_dbfind(db.c_str());
  // A definition file that is malformed gives the same answer as one that is missing.
  if (!rec) return -2;
  std::string p = rec->location + "/" + lib;
  // A cut path would name another directory: a path that does not fit is -3.
  if (path && pathlen > 0 && p.size() >= static_cast<std::size_t>(pathlen)) {
    path[0] = '\0';
    return -3;
  }
  // Without a buffer the call only checks the name and still answers 0.
  if (path && pathlen > 0) {
    std::size_t k = std::min<std::size_t>(p.size(), static_cast<std::size_t>(pathlen - 1));
    std::memcpy(path, p.data(), k);
    path[k] = '\0';
  }
  return 0;
}

void VXLBPT(CText name, Text path, int32_t& status) {
  std::string n(Field::view(name));
  n.erase(0, std::min(n.find_first_not_of(' '), n.size()));
  // One byte more than the field, for the terminator: a path that fills the field exactly still
  // fits, and a longer one gives -3.
  std::vector<char> out(path.size() + 1, '\0');
  status = vx_library_path(n.c_str(), out.data(), static_cast<int32_t>(out.size()));
  // On failure the caller's field keeps its old content.
  if (status == 0) Field::set(path, out.data());
}

void ZERINT(int32_t& value) { value = 0; }
