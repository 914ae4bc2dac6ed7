// Wrappers over the Vaultix client, VXSHOW, MESSAG and the locks. The archive's lock service
// is absent: VX_LOCK_STUB sets nothing, so the lock routines preset "nothing to lock" and a
// layer or table is never locked.
#include "gavlib/vxlib/vxlib.h"
#include "platform/gvbase/strcase.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gavlib/mllsys/dbdef.h"
#include "gavlib/mllsys/mllsys.h"
#include "platform/gvbase/directories.h"
#include "platform/gvbase/libnames.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/messwitch.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/recfile.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/tablo.h"

namespace {

using gvtext::lower;
using gvtext::trim;
// Connects callers that use padded text fields with a client that takes C strings: inputs are
// trimmed into strings, and client text passes through a buffer before it is set in the caller's
// field. Layer paths and the VXSHOW listings both start from the client's database record, which
// supplies the location that library and layer names are added to. The locks share one routine for
// taking and one for releasing, with a channel number as the link between them. MESSAG keeps the
// user's message settings in a single static Switch between silencing and restoring.
std::string str(CText t) { return trim(Field::view(t)); }

// A text the client hands back: upper-cased unless empty or beginning with a blank.
void handBack(const char* text, Text out) {
  std::string s = text ? text : "";
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF. "land" becomes "LAND", while " land" stays as it is.
  if (!s.empty() && s[0] != ' ')
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Field::set(out, s);
}

// Cuts the text to len - 1 characters so that the terminator fits: "abcdef" with len 4 leaves
// "abc". A null buffer or a length of 0 or less writes nothing.
void copyOut(const std::string& s, char* out, int32_t len) {
  if (!out || len <= 0) return;
  std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(len - 1));
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// The settings MESSAG saves when it silences messages. They mean something only while state is 2;
// in state 1 they are leftovers or defaults.
struct Switch {
  int32_t state = 1;  // 1 as the user set them, 2 silenced
  int32_t on = 1, watch = 0;
  int32_t level = 0;  // the MESOFF level in force before the silencing
  std::string watchName;
};
Switch& sw() {
  static Switch s;
  return s;
}

// Appends a name to the comma-separated result; false when it would not fit.
bool append(std::string& list, const std::string& name, std::size_t room) {
  // The longer text is built aside, so a name that does not fit leaves the list whole. "landdb"
  // with "parcels" needs 6 + 1 + 7 = 14 characters and is refused with a room of 10.
  std::string next = list.empty() ? name : list + "," + name;
  if (next.size() > room) return false;
  list = next;
  return true;
}

// The file names of a directory's entries of one kind, sorted; false when it cannot be listed.
bool entries(const std::string& dir, int32_t kind, std::vector<std::string>& names) {
  int32_t h = dopenC(dir.c_str());
  if (h < 0) return false;
  std::array<char, 256> name{};
  int32_t k = 0;
  while (dentscC(h, name.data(), static_cast<int32_t>(name.size()), &k) == 0)
    if (k == kind) names.emplace_back(name.data());
  dcloseC(h);
  return true;
}

// Takes a lock for a layer or a table and answers with a channel for unlockCommon. The service's
// own answer st decides first: 1 ends with channel 1, a negative value with status -1, and
// anything else goes on to open and lock the database.
void lockCommon(const char* routine, CText name, const int32_t& access, int32_t& channel,
                int32_t& status, bool table) {
  if (access != 1 && access != 2) {
    MESRTN(Field::of(routine));
    FATAL(Field::of("Invalid access code."));
  }
  std::array<char, 33> db{}, lib{}, layer{};
  // The lock information starts as "nothing to lock": the archive's stub sets nothing.
  int32_t info = 1, st = 1;
  std::string n = str(name);
  VX_LOCK_STUB(n.c_str(), layer.data(), access, &info, &st);
  if (st == 1) {
    channel = 1;
    status = 0;
    return;
  }
  if (st < 0) {
    status = -1;
    return;
  }
  Chars<128> dir;
  Chars<16> dbName;
  if (table) {
    int32_t s = 0;
    VX_TBLPTH_F(name, dir, dbName, s);
    if (s < 0) {
      status = -1;
      return;
    }
  } else {
    Chars<256> text;
    int32_t s = 0;
    VXLKLB(name, text, s);
    std::string libName = db[0] ? std::string(db.data()) + "." + lib.data() : std::string(lib.data());
    VXLKPT(Field::of(libName), dir, s);
    if (s != 0) {
      MESCHR(Field::of(libName));
      NONFTL(Field::of("Library %1% not found."));
      status = -1;
      return;
    }
    dbName.set(db.data());
  }
  int32_t s = 0;
  VXLKOP(dbName, s);
  if (s != 0) {
    channel = 0;
    status = -2;
    return;
  }
  int32_t lock = 0, mode = table ? 0 : 3;
  VXLKON(dbName, mode, table ? name : CText(Field::of(lib.data())), Field::of(table ? " " : layer.data()), lock, s);
  // The channel is the lock number plus one, which keeps 1 free for "nothing locked": lock 4
  // becomes channel 5, and unlockCommon subtracts the one again.
  channel = s != 0 ? 1 : lock + 1;
  status = 0;
}

void unlockCommon(const int32_t& channel) {
  if (channel <= 0) {
    MESRTN(Field::of("UNLOCK_LAYER"));
    FATAL(Field::of("Invalid channel number."));
  }
  if (channel == 1) return;
  Chars<256> db, lib, layer;
  int32_t mode = 0, st = 0;
  int32_t lock = channel - 1;
  // The lock is queried before it is released, because VXLKCL needs the database name that this
  // query is there to supply.
  VXLKIN(lock, db, mode, lib, layer, st);
  if (st != 0) return;
  VXLKOF(lock, st);
  VXLKCL(db, st);
}

}  // namespace

// Forgets the saved settings but does not put them back in force, so a reset while messages are
// silenced leaves a later MESSAG(1) with nothing to do.
void vxlibReset() { sw() = Switch(); }
GAV_REGISTER_RESET("message switch", vxlibReset);

void VXDBLK(CText name, Text location, Text node, int32_t& number) {
  auto db = vx_dbfind(str(name).c_str());
  if (!db) {
    Field::blank(location);
    Field::blank(node);
    number = -999;
    return;
  }
  Field::set(location, db->location);
  Field::set(node, db->node);
  number = db->number;
}

int32_t vx_layer_path(const char* name, char* path, int32_t pathlen) {
  if (!name) return -1;
  std::string n = name;
  if (!n.empty() && n[0] == '.') n.erase(0, 1);
  n = lower(n);
  // Only the first two dots separate parts: ".LANDDB.Parcels.a.b" gives database "landdb", library
  // "parcels" and layer "a.b". The parts are checked before the database is looked up, so a bad
  // part gives -1 even when the database is unknown.
  std::size_t d1 = n.find('.');
  std::size_t d2 = d1 == std::string::npos ? std::string::npos : n.find('.', d1 + 1);
  if (d2 == std::string::npos) return -1;
  std::string db = n.substr(0, d1), lib = n.substr(d1 + 1, d2 - d1 - 1), layer = n.substr(d2 + 1);
  // Library and layer are directories below the database's location and must stay there.
  if (!mllSafePart(lib.data(), lib.size()) || !mllSafePart(layer.data(), layer.size())) return -1;
  auto rec = vx_dbfind(db.c_str());
  if (!rec) return -2;
  int32_t viewOut = 0;
  if (vx_is_view(n.c_str(), &viewOut) != 0) {
    std::array<int32_t, 2> pair{};
    std::array<char, 34> target{};
    // A view's target replaces the layer name and comes from the client, so it has not passed the
    // check above and needs its own. An empty or refused target leaves the layer as named.
    if (vx_view_target(n.c_str(), 1, 0, pair.data(), target.data(), 34) == 0 && target[0] &&
        mllSafePart(target.data(), std::strlen(target.data())))
      layer = target.data();
  }
  // A cut path would name another directory: a path that does not fit is -3.
  std::string p = rec->location + "/" + lib + "/" + layer;
  // The terminator needs one place, so a pathlen of 128 takes at most 127 characters. With a null
  // path both this test and the copy are skipped, and the caller learns only the status.
  if (path && pathlen > 0 && p.size() >= static_cast<std::size_t>(pathlen)) {
    path[0] = '\0';
    return -3;
  }
  copyOut(p, path, pathlen);
  return 0;
}

void VXLYPT(CText name, Text path, int32_t& status) {
  // One character more than the field, so that a path filling the field completely still has room
  // for its terminator. On failure the field keeps its former text.
  std::vector<char> out(path.size() + 1, '\0');
  status = vx_layer_path(str(name).c_str(), out.data(), static_cast<int32_t>(out.size()));
  if (status == 0) Field::set(path, out.data());
}

void LDEXIS(CText library, int32_t& exists) {
  Chars<128> path;
  int32_t st = 0;
  LDREAD(library, path, st);
  exists = st == 0 ? 1 : 0;
}

void VXLYEX(CText name, Text target, int32_t& status) {
  int32_t out = 0;
  status = vx_is_view(str(name).c_str(), &out);
  Field::blank(target);
}

void VXSHOW(const int32_t& code, CText name, Text result, int32_t& status) {
  // Failure is the preset answer: a plain return leaves status -1 and a blank result, and only
  // done() or the default case turns the status to 0.
  status = -1;
  Field::set(result, " ");
  std::string list;
  std::size_t room = result.size();
  auto done = [&] {
    Field::set(result, list.empty() ? std::string(" ") : list);
    status = 0;
  };
  switch (code) {
    case 1: {
      std::string dir = gvExpandName("vaultix", -6);
      std::vector<std::string> files;
      if (!entries(dir, 1, files)) return;
      for (const std::string& f : files) {
        Chars<256> loc;
        Chars<65> node;
        int32_t number = 0;
        VXDBLK(Field::of(lower(f)), loc, node, number);
        // The error code overload keeps is_directory from throwing; a location that cannot be
        // examined counts as not being a directory, and its database is left out.
        std::error_code ec;
        if (number == -999 || !std::filesystem::is_directory(loc.str(), ec)) continue;
        // The list ends at the first name that does not fit, even if a later, shorter one would.
        // The status is still 0, so a caller with a small field gets a shortened list without a
        // sign of it.
        if (!append(list, f, room)) break;
      }
      return done();
    }
    case 2: {
      Chars<256> loc;
      Chars<65> node;
      int32_t number = 0;
      VXDBLK(Field::of(lower(str(name))), loc, node, number);
      std::vector<std::string> dirs;
      if (number == -999 || !entries(loc.str(), 2, dirs)) return;
      for (const std::string& d : dirs) {
        Chars<256> layers;
        Chars<256> file;
        // A subdirectory counts as a library only when the file of its layers table exists; other
        // directories beside the libraries are passed over.
        MLNAME(Field::of(loc.str() + "/" + d), Field::of(" "), layers, 1);
        TBLBD0(layers, Field::of("GAV"), file);
        int32_t st = 0;
        IEXIST(file, st);
        if (st != 0) continue;
        if (!append(list, d, room)) break;
      }
      return done();
    }
    case 3: {
      Chars<256> lib;
      int32_t st = 0;
      std::string n = str(name);
      for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      VXLBPT(Field::of(n), lib, st);
      int32_t h = 0, count = 0, reclen = 0;
      MLOPEN(lib, 2, h, count, reclen, st);
      if (st != 0) return;
      TblItem nameItem, covItem;
      int32_t ex = 0;
      TBLEXI(h, Field::of("NAME"), nameItem, ex);
      TBLEXI(h, Field::of("COVERAGE"), covItem, ex);
      // At least one byte, so the row buffer is not empty even for a record length of 0.
      std::vector<char> row(static_cast<std::size_t>(std::max(reclen, 1)));
      for (int32_t r = 1; r <= count; ++r) {
        TBLGET(h, r, Text(row.data(), row.size()), st);
        if (st != 0) continue;
        Chars<16> layer;
        Chars<32> cov;
        double v = 0;
        TBLDEC(CText(row.data(), row.size()), reclen, nameItem, v, layer, st);
        TBLDEC(CText(row.data(), row.size()), reclen, covItem, v, cov, st);
        Chars<256> path;
        // A row is listed only while the coverage it names exists in the library, so an entry
        // whose coverage has gone is dropped. The name shown is the layer's, not the coverage's.
        MLNAME(lib, Field::of(trim(cov.view())), path, 0);
        int32_t exists = 0;
        CEXIST(path, exists);
        if (exists != 1) continue;
        if (!append(list, trim(layer.view()), room)) break;
      }
      // Leaving the loop early for lack of room also arrives here, so the table opened by MLOPEN
      // is closed either way.
      TBLCLS(h);
      return done();
    }
    case 4: {
      Chars<256> loc, path;
      Chars<65> node;
      int32_t number = 0, st = -1;
      // A database answers for its location, a name with two dots for its layer and one
      // with a single dot for its library.
      VXDBLK(Field::of(lower(str(name))), loc, node, number);
      // The whole name is tried as a database first. Only when that fails is it read as a layer,
      // and then as a library, since VXLYPT refuses a name with fewer than two dots.
      if (number != -999) {
        Field::set(path, loc.view());
        st = 0;
      } else {
        VXLYPT(name, path, st);
        if (st != 0) VXLBPT(name, path, st);
      }
      if (st != 0) {
        list = "NONE";
        return done();
      }
      int32_t a = 0;
      // Mode 0 asks whether the path exists, 4 whether it can be read and 2 whether it can be
      // written; 0 comes back for yes. A missing path answers "NONE" with status 0, as an unknown
      // name does.
      EUIACC(path, 0, a);
      if (a != 0) {
        list = "NONE";
        return done();
      }
      EUIACC(path, 4, a);
      if (a == 0) list = "READ";
      EUIACC(path, 2, a);
      if (a == 0) list += ",WRITE";
      // A path that can be written but not read has only ",WRITE" at this point, so the leading
      // comma is removed.
      if (!list.empty() && list[0] == ',') list.erase(0, 1);
      if (list.empty()) list = "NONE";
      return done();
    }
    default:
      status = 0;
  }
}

void MESSAG(const int32_t& flag) {
  Switch& s = sw();
  // State guards both directions: a second silencing must not save the silenced settings over the
  // user's, and a restore without a silencing must not apply the defaults.
  if (flag == 0 && s.state == 1) {
    // All settings are read before MESONF and MESWAT change them, because the restoring branch has
    // nothing else to go by.
    s.on = VALMES(2) == 1 ? 1 : 0;
    s.level = VALMES();
    s.watch = VALMES(9) != -1 ? 1 : 0;
    Chars<128> name;
    if (s.watch) VALMESCHR(1, name);
    s.watchName = name.str();
    MESONF(0, 0, 0);
    if (s.watch) MESWAT(1, Field::of("  "));
    s.state = 2;
  } else if (flag != 0 && s.state == 2) {
    MESONF(s.on, s.on, s.watch);
    // The user's own level comes back exactly, also when only informational messages were off.
    if (s.level != 0) MESOFF(s.level);
    if (s.watch) MESWAT(3, Field::of(s.watchName));
    s.state = 1;
  }
}

void messagC(int32_t flag) { MESSAG(flag == 0 ? 0 : 1); }

void LOCK_LAYER(CText layer, const int32_t& access, const int32_t&, int32_t& channel, int32_t& status) {
  lockCommon("LOCK_LAYER", layer, access, channel, status, false);
}
void LOCK_TABLO(CText table, const int32_t& access, const int32_t&, int32_t& channel, int32_t& status) {
  lockCommon("LOCK_TABLO", table, access, channel, status, true);
}
void UNLOCK_LAYER(const int32_t& channel) { unlockCommon(channel); }
void UNLOCK_TABLO(const int32_t& channel) { unlockCommon(channel); }

int32_t lock_layerC(const char* layer, int32_t access, int32_t unused) {
  int32_t channel = 0, status = 0;
  LOCK_LAYER(Field::of(layer ? layer : ""), access, unused, channel, status);
  // Status and channel share one result: a negative value is the status, and 0 or more is the
  // channel.
  return status < 0 ? status : channel;
}
int32_t lock_tabloC(const char* table, int32_t access, int32_t unused) {
  int32_t channel = 0, status = 0;
  LOCK_TABLO(Field::of(table ? table : ""), access, unused, channel, status);
  return status < 0 ? status : channel;
}
void unlock_layerC(int32_t channel) { UNLOCK_LAYER(channel); }
void unlock_tabloC(int32_t channel) { UNLOCK_TABLO(channel); }
int32_t vxaddC(const char*, const char*, int32_t, int32_t, double, double, int32_t) { return -1; }

// These leave their outputs untouched, so a caller must initialise whatever it reads afterwards.
// lockCommon and unlockCommon start their status at 0 for this reason, and that 0 then reads as
// success.
void VXLKOP(CText, int32_t&) {}
void VXLKCL(CText, int32_t&) {}
void VXLKON(CText, const int32_t&, CText, CText, int32_t&, int32_t&) {}
void VXLKOF(const int32_t&, int32_t&) {}
void VXLKIN(const int32_t&, Text, int32_t&, Text, Text, int32_t&) {}
void VXLKPT(CText, Text, int32_t&) {}
void VXLKLB(CText, Text, int32_t&) {}

void VXSTBA(CText t, const int32_t& a, CText t1, CText t2, CText t3, const int32_t& b, int32_t& status) {
  status = vx_stubA(str(t).c_str(), a, str(t1).c_str(), str(t2).c_str(), str(t3).c_str(), b);
}
void VXSTBB(CText t, int32_t& status) { status = vx_stubB(str(t).c_str()); }
void VXSTBC(CText t, int32_t& status) { status = vx_stubC(str(t).c_str()); }
void VXSTBD(CText t, const int32_t& a, CText t1, CText t2, Text out, const int32_t& b, int32_t& status) {
  std::vector<char> o(out.size() + 1, '\0');
  status = vx_stubD(str(t).c_str(), a, str(t1).c_str(), str(t2).c_str(), o.data(), static_cast<int32_t>(o.size()));
  (void)b;
  handBack(o.data(), out);
}
void VXSTBE(CText t, const int32_t& a, const int32_t& b, int32_t& status) { status = vx_stubE(str(t).c_str(), a, b); }
void VXSTBF(const int32_t& a, const int32_t& b, Text out, int32_t& status) {
  std::vector<char> o(out.size() + 1, '\0');
  status = vx_stubF(a, b, o.data());
  handBack(o.data(), out);
}
void VXSTBG(int32_t& status) { status = vx_stubG(); }
void VXSTBH(CText t, int32_t& status) { status = vx_stubH(str(t).c_str()); }
void VXSTBI(CText t, const int32_t& a, int32_t& status) { status = vx_stubI(str(t).c_str(), a); }
void VXSTBJ(int32_t& status) { status = vx_stubJ(); }
void VXSTBK(CText t, const int32_t& value, Text o1, Text o2, Text o3, int32_t& valueOut, int32_t& status) {
  std::vector<char> a(o1.size() + 1, '\0'), b(o2.size() + 1, '\0'), c(o3.size() + 1, '\0');
  // Each text has a buffer of its own, sized from its own field, so the three fields may differ in
  // length.
  status = vx_stubK(str(t).c_str(), value, a.data(), b.data(), c.data(), &valueOut);
  handBack(a.data(), o1);
  handBack(b.data(), o2);
  handBack(c.data(), o3);
}
void VXSTBL(CText t1, CText t2, CText t3, const int32_t& a, Text out, int32_t& status) {
  std::vector<char> o(out.size() + 1, '\0');
  status = vx_stubL(str(t1).c_str(), str(t2).c_str(), str(t3).c_str(), a, o.data());
  handBack(o.data(), out);
}
void VXSTBM(const int32_t& a) { vx_stubM(a); }
void VXVWTG(CText t, const int32_t& a, const int32_t& b, int32_t& p1, int32_t& p2, Text out,
            const int32_t& c, int32_t& status) {
  std::vector<char> o(out.size() + 1, '\0');
  // p1 and p2 go in as well as out: the client sees the caller's values in pair, and whatever it
  // leaves there is copied back.
  std::array<int32_t, 2> pair{p1, p2};
  (void)c;
  status = vx_view_target(str(t).c_str(), a, b, pair.data(), o.data(), static_cast<int32_t>(o.size()));
  p1 = pair[0];
  p2 = pair[1];
  handBack(o.data(), out);
}
