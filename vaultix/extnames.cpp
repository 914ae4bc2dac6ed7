// Resolution of external table names against a database's table area:
// <location>/<owner or "vaultix">/tablotabs/<n>/<directory>, the first numbered sub-directory
// whose TABLO directory holds the table winning, "1" when none does.
#include "platform/gvbase/strcase.h"
#include "vaultix/extnames.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <list>
#include <optional>
#include <vector>

#include "gavlib/mllsys/dbdef.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/resets.h"
#include "platform/gvfeat/tablo.h"

namespace {

// Turns external names such as "owner@table" into their full parts, and from there into a
// directory on disk. parse() cuts the name at "@", lets complete() fill in a missing database or
// owner from the process-wide list of pairs, and splits the table part. dbi_iparseC returns that
// result; dbi_inameC goes on to find the database's location and to search its sub-directories.
// dbi_imakeC goes the other way through the same complete(). Names that leave the database out
// need dbi_idefaddC to have filled the list first.
struct Pair {
  std::string database, owner;
};
// The list is built on the first call, so its use does not depend on the order of static
// initialisation. Pointers handed out by onlyPair() and byOwner() stay valid until that very pair
// is removed.
std::list<Pair>& defaults() {
  static std::list<Pair> l;
  return l;
}

using gvtext::upper;
using gvtext::lower;
using gvtext::trim;

// With two or more pairs nothing is picked, so an incomplete name fails instead of landing in an
// arbitrary database.
const Pair* onlyPair() { return defaults().size() == 1 ? &defaults().front() : nullptr; }
// Stored owners are upper case, so the argument is raised to match. New pairs go to the front of
// the list: an owner registered for two databases gets the one added last.
const Pair* byOwner(const std::string& owner) {
  for (const Pair& p : defaults())
    if (p.owner == upper(owner)) return &p;
  return nullptr;
}

// Completes database and owner from the parts before the table part (one or two).
bool complete(const std::vector<std::string>& parts, std::string& db, std::string& owner) {
  if (parts.size() == 2) {
    const std::string& a = parts[0];
    const std::string& b = parts[1];
    // A given database is taken as it stands and the list is not asked. The owner may stay empty,
    // as in "city@@roads"; dbi_inameC then uses the "vaultix" directory.
    if (!a.empty()) {
      db = a, owner = b;
      return true;
    }
    if (b.empty()) {
      const Pair* p = onlyPair();
      if (!p) return false;
      db = p->database, owner = p->owner;
      return true;
    }
    // The pair supplies the database alone; the owner from the name is kept. With (CITY, ANN) as
    // the only pair, "@bob@roads" gives CITY and bob.
    const Pair* p = byOwner(b);
    if (!p) p = onlyPair();
    if (!p) return false;
    db = p->database, owner = b;
    return true;
  }
  const std::string& a = parts[0];
  if (!a.empty()) {
    const Pair* p = byOwner(a);
    if (!p) p = onlyPair();
    if (!p) return false;
    db = p->database, owner = a;
    return true;
  }
  const Pair* p = onlyPair();
  if (!p) return false;
  db = p->database, owner = p->owner;
  return true;
}

// Splits "directory!user!table" (or ":"); without a separator directory and user are empty.
bool splitTable(const std::string& part, std::string& dir, std::string& user, std::string& table) {
  // A "!" anywhere makes "!" the first separator, while the second may be either sign:
  // "tablo!gav:roads" splits, but "a:b!c" is refused because nothing follows its "!" as a second
  // separator.
  char sep = part.find('!') != std::string::npos ? '!' : ':';
  std::size_t s1 = part.find(sep);
  if (s1 == std::string::npos) {
    dir.clear(), user.clear(), table = part;
    return true;
  }
  std::size_t s2 = part.find_first_of("!:", s1 + 1);
  if (s2 == std::string::npos) return false;
  dir = part.substr(0, s1);
  user = part.substr(s1 + 1, s2 - s1 - 1);
  table = part.substr(s2 + 1);
  return true;
}

// A part that is used as a path component below the database's location: never absolute and
// never climbing out with "..".
bool safeComponent(const std::string& part) {
  // Empty passes here because an empty owner is replaced later; dbi_inameC itself refuses a
  // directory that was given empty.
  if (part.empty()) return true;
  if (part[0] == '/' || part[0] == '\\') return false;
  std::filesystem::path p(part);
  for (const auto& c : p)
    if (c == "..") return false;
  // On POSIX a backslash does not separate path components, so the loop sees "a\..\b" as one
  // component and the ".." must be looked for in the text.
  return part.find("\\..") == std::string::npos && part.rfind("..\\", 0) != 0;
}

struct Parsed {
  std::string database, owner, dir, user, table;
  bool dirGiven = false;
};

std::optional<Parsed> parse(const char* name) {
  if (!name) return std::nullopt;
  std::string n = trim(name);
  std::vector<std::string> parts;
  std::size_t pos = 0;
  // "city@ann@roads" gives three parts and "@roads" an empty one plus the table. A name without
  // "@" gives one part and is rejected below as not external.
  for (;;) {
    std::size_t at = n.find('@', pos);
    parts.push_back(n.substr(pos, at == std::string::npos ? std::string::npos : at - pos));
    if (at == std::string::npos) break;
    pos = at + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  std::string tablePart = parts.back();
  parts.pop_back();
  if (tablePart.empty()) return std::nullopt;
  Parsed r;
  if (!complete(parts, r.database, r.owner)) return std::nullopt;
  if (!splitTable(tablePart, r.dir, r.user, r.table) || r.table.empty()) return std::nullopt;
  // Remembers whether separators were written, since "!!roads" also leaves the directory empty but
  // must not receive the defaults below.
  r.dirGiven = tablePart.find_first_of("!:") != std::string::npos;
  if (!r.dirGiven) r.dir = "tablo", r.user = "gav";
  return r;
}

void setField(Text f, const std::string& s) { Field::set(f, s); }

}  // namespace

void dbiResetDefaults() { defaults().clear(); }
GAV_REGISTER_RESET("external-name defaults", dbiResetDefaults);

int32_t dbi_iparseC(const char* name, DbiName& out) {
  out = DbiName();
  auto r = parse(name);
  if (!r) return -1;
  out.database = upper(r->database);
  out.owner = upper(r->owner);
  out.dir = upper(r->dir);
  out.user = r->user;
  out.table = upper(r->table);
  return 0;
}

int32_t dbi_inameC(const char* name, DbiName& out) {
  out = DbiName();
  auto r = parse(name);
  if (!r) return -1;
  // The user does not enter the paths built here, so it is tested for slashes and not for "..".
  if (!safeComponent(r->owner) || !safeComponent(r->dir) || (r->dirGiven && r->dir.empty()) ||
      r->user.find_first_of("/\\") != std::string::npos)
    return -1;
  auto db = vx_dbfind(lower(r->database).c_str());
  if (!db) db = vx_dbfind(r->database.c_str());
  if (!db) return -1;
  std::string area = db->location + "/" + (r->owner.empty() ? std::string("vaultix") : r->owner) + "/tablotabs";
  // With the error code a missing or unreadable area becomes -1 instead of an exception.
  std::error_code ec;
  if (!std::filesystem::is_directory(area, ec)) return -1;
  std::vector<std::string> subs;
  for (const auto& e : std::filesystem::directory_iterator(area, ec))
    if (e.is_directory(ec)) subs.push_back(e.path().filename().string());
  // Sorting makes the winner independent of the order the file system returns. The order is that
  // of text, so "10" comes before "2".
  std::sort(subs.begin(), subs.end());
  std::string found, sub;
  for (const std::string& s : subs) {
    std::string path = area + "/" + s + "/" + r->dir;
    if (tblexfC(r->table.c_str(), path.c_str(), r->user.c_str()) == 0) {
      found = path, sub = s;
      break;
    }
  }
  if (found.empty()) {
    // The view lookup of the archive client answers an empty text here: the defaults stand.
    std::array<int32_t, 2> pair{};
    std::array<char, 257> target{};
    if (vx_view_target(name, 16, 0, pair.data(), target.data(), 257) == 0 && trim(target.data()) != "") {
      std::string d, u, t;
      // A target without separators leaves the directory empty and is ignored; an empty user keeps
      // the one from the name.
      if (splitTable(trim(target.data()), d, u, t) && !t.empty() && safeComponent(d) && !d.empty())
        r->dir = d, r->user = u.empty() ? r->user : u, r->table = t;
    }
    // A table that was not found is no error: the result is still 0, with a path under "1", so
    // success does not prove that the table exists.
    sub = "1";
    found = area + "/1/" + r->dir;
  }
  // Here dir becomes a whole path, whereas dbi_iparseC returns the bare directory part under the
  // same field.
  out.dir = gvExpandName(found, 0);
  out.user = r->user;
  out.table = upper(r->table);
  out.database = upper(r->database);
  out.owner = upper(r->owner);
  out.sub = sub;
  return 0;
}

int32_t dbi_imakeC(const char* database, const char* owner, const char* dirPath, const char* user,
                   const char* table, std::string& out) {
  out.clear();
  if (!database || !owner || !dirPath || !user || !table) return -1;
  std::string t = trim(table);
  if (t.empty()) return -1;
  std::string path = trim(dirPath);
  // Keeps the last component: "/data/city/tablo" gives "tablo". A path ending in "/" has no file
  // name and falls to the default below.
  std::string dir = path.empty() ? std::string("TABLO") : std::filesystem::path(path).filename().string();
  if (dir.empty()) dir = "TABLO";
  std::string u = trim(user).empty() ? std::string("gav") : trim(user);
  std::string db, own;
  // Both parts may be empty, which works with exactly one registered pair and fails otherwise.
  if (!complete({trim(database), trim(owner)}, db, own)) return -1;
  out = upper(db) + "@" + upper(own) + "@" + dir + "!" + u + "!" + upper(t);
  return 0;
}

int32_t dbi_idefaddC(const char* database, const char* owner) {
  if (!database || !owner) return -1;
  Pair p{upper(trim(database)), upper(trim(owner))};
  for (const Pair& q : defaults())
    if (q.database == p.database && q.owner == p.owner) return 0;
  // The front position gives the newest pair precedence in byOwner(). Adding an equal pair again
  // returns above and does not move it forward.
  defaults().push_front(p);
  return 0;
}

int32_t dbi_idefremC(const char* database, const char* owner) {
  if (!database || !owner) return -1;
  std::string d = upper(trim(database)), o = upper(trim(owner));
  defaults().remove_if([&](const Pair& p) {
    return (d.empty() || p.database == d) && (o.empty() || p.owner == o);
  });
  return 0;
}

int32_t dbi_idefgetC(int32_t kind, const char* text, std::string& database, std::string& owner) {
  database.clear(), owner.clear();
  const Pair* hit = nullptr;
  std::string t = text ? upper(trim(text)) : std::string();
  if (kind == 0) {
    hit = onlyPair();
  } else if (kind == 1) {
    if (!text) return -1;
    hit = byOwner(t);
  } else if (kind == 2) {
    if (!text) return -1;
    for (const Pair& p : defaults()) {
      if (p.database != t) continue;
      // A database with two owners is ambiguous and fails, unlike the search by owner, which takes
      // the first match.
      if (hit) return -1;
      hit = &p;
    }
  }
  if (!hit) return -1;
  database = hit->database, owner = hit->owner;
  return 0;
}

void DBINAM(CText name, Text dir, Text user, Text table, Text database, Text owner, Text sub,
            int32_t& status) {
  DbiName r;
  // On failure the record is empty, so the fields set below are given empty text and keep no
  // earlier values.
  status = dbi_inameC(Field::str(name).c_str(), r);
  setField(dir, r.dir), setField(user, r.user), setField(table, r.table);
  setField(database, r.database), setField(owner, r.owner), setField(sub, r.sub);
}

void DBIPRS(CText name, Text database, Text owner, Text dir, Text user, Text table, int32_t& status) {
  DbiName r;
  status = dbi_iparseC(Field::str(name).c_str(), r);
  setField(database, r.database), setField(owner, r.owner), setField(dir, r.dir);
  setField(user, r.user), setField(table, r.table);
}

void DBIMKN(CText database, CText owner, CText dir, CText user, CText table, Text name, int32_t& status) {
  std::string out;
  status = dbi_imakeC(Field::str(database).c_str(), Field::str(owner).c_str(), Field::str(dir).c_str(),
                      Field::str(user).c_str(), Field::str(table).c_str(), out);
  setField(name, out);
}

void DBIDFA(CText database, CText owner, int32_t& status) {
  status = dbi_idefaddC(Field::str(database).c_str(), Field::str(owner).c_str());
}
void DBIDFR(CText database, CText owner, int32_t& status) {
  status = dbi_idefremC(Field::str(database).c_str(), Field::str(owner).c_str());
}
void DBIDFG(const int32_t& kind, CText text, Text database, Text owner, int32_t& status) {
  std::string d, o;
  status = dbi_idefgetC(kind, Field::str(text).c_str(), d, o);
  setField(database, d), setField(owner, o);
}
