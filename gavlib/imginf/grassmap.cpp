// GRASS raster maps: a map is location/mapset/cell/name; its header lies in "cellhd", where a
// reclass header may stand instead and name the map whose header counts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/ctext.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/strcase.h"

namespace {
// Shared by the whole file: grassSetPrefix and grassReadCellhdByPath set the prefix, and grassPath
// puts it before each path it builds.
struct GrassState {
  std::string prefix;
} grass;
void grassReset() { grass = GrassState{}; }
GAV_REGISTER_RESET("GRASS location prefix", grassReset);

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;
// A failed open gives an empty pointer, for which unique_ptr does not call fclose.
File openRead(const std::string& p) { return File(std::fopen(p.c_str(), "r"), std::fclose); }

using gvtext::trimSpace;
// "label: value" with the value ending at the first blank.
bool labelValue(const char* line, std::string& label, std::string& value) {
  // The first colon divides the line, so a value may contain further colons. "name: elev old"
  // gives "name" and "elev". The cut looks for blanks and tabs, not for a newline, which is left
  // to trimSpace.
  const char* colon = std::strchr(line, ':');
  if (!colon) return false;
  label = trimSpace(std::string(line, colon));
  std::string v = trimSpace(colon + 1);
  value = v.substr(0, v.find_first_of(" \t"));
  return !label.empty() && !value.empty();
}
// Refuses a name that does not fit instead of shortening it, since a shortened name could denote
// another map. At most 29 characters fit, and the copy includes the terminator.
bool setName(char (&field)[30], const std::string& v) {
  if (v.size() >= sizeof field) return false;
  std::memcpy(field, v.c_str(), v.size() + 1);
  return true;
}
// Fails only when no number stands at the start; text after the number is ignored, so "12 forest"
// reads as 12.
bool readInt(const char* s, int32_t& v) {
  char* end = nullptr;
  long x = std::strtol(s, &end, 10);
  if (end == s) return false;
  v = int32_t(x);
  return true;
}
}  // namespace

void grassSetPrefix(const char* prefix) { grass.prefix = prefix ? prefix : ""; }
const std::string& grassPrefix() { return grass.prefix; }

// Takes the path apart from the right: "/d/loc/m/cell/elev" gives name "elev", mapset "m" and
// prefix "/d/loc". The outputs are assigned after the last check, so a refused path leaves them
// unchanged.
int32_t grassSplitMapName(const char* path, std::string& prefix, std::string& name, std::string& mapset) {
  std::string p = path ? path : "";
  std::size_t s = p.rfind('/');
  if (s == std::string::npos) return -1;
  std::string n = p.substr(s + 1);
  p.resize(s);
  // The length test has to come first, because the start position of the comparison would wrap
  // around for a shorter string.
  if (p.size() < 5 || p.compare(p.size() - 5, 5, "/cell") != 0) return -1;
  p.resize(p.size() - 5);
  s = p.rfind('/');
  if (s == std::string::npos) return -1;
  mapset = p.substr(s + 1);
  prefix = p.substr(0, s);
  name = n;
  return 0;
}

std::string grassPath(const char* element, const char* name, const char* mapset) {
  std::string a = gvPathJoin(grass.prefix, mapset ? mapset : "");
  return gvPathJoin(gvPathJoin(a, element ? element : ""), name ? name : "");
}

// Returns 1 for a reclass header, 0 for one whose first line is not a reclass mark (an empty file
// included), and -1 when the file does not open or is malformed.
int32_t grassReadReclass(const char* name, const char* mapset, GrassReclass& r) {
  File f = openRead(grassPath("cellhd", name, mapset));
  if (!f) return -1;
  char line[1024];
  if (!std::fgets(line, 128, f.get()) || std::strncmp(line, "reclas", 6) != 0) {
    r.type = 0;
    return 0;
  }
  r.name[0] = r.mapset[0] = '\0';
  // Marked invalid before parsing, so that each early return below leaves a type that cannot pass
  // for a finished reclass.
  r.type = -1;
  // The two lines may come in either order, and the first four letters of a label are enough.
  for (int i = 0; i < 2; ++i) {
    std::string label, value;
    if (!std::fgets(line, sizeof line, f.get()) || !labelValue(line, label, value)) return -1;
    if (label.rfind("name", 0) == 0) {
      if (!setName(r.name, value)) return -1;
    } else if (label.rfind("maps", 0) == 0) {
      if (!setName(r.mapset, value)) return -1;
    } else {
      return -1;
    }
  }
  // Catches a header with the same label twice, which passes the loop but leaves the other name
  // empty.
  if (!r.name[0] || !r.mapset[0]) return -1;
  r.type = 1;
  r.num = r.min = 0;
  r.table.clear();
  bool first = true;
  while (std::fgets(line, sizeof line, f.get())) {
    int32_t v;
    // Only the first line after the names may set the lowest category, as "#5"; without it the
    // table starts at 0.
    if (first && line[0] == '#' && readInt(line + 1, v)) {
      r.min = v;
    } else if (readInt(line, v)) {
      r.table.push_back(v);
      ++r.num;
    } else {
      char msg[256];
      std::snprintf(msg, sizeof msg, "Illegal reclass format in cell header for [%s in %s]", name, mapset);
      imgInform(msg);
      return -1;
    }
    first = false;
  }
  // Row i of the table belongs to category min + i: "#5" and three rows give num 3 and max 7. An
  // empty table gives max one below min.
  r.max = r.min + r.num - 1;
  return 1;
}

void grassFreeReclass(GrassReclass& r) {
  if (r.type == 1 && r.num > 0) r.table.clear();
  r.num = 0;
}

namespace {
// One level: 0 header read, -1 invalid, -2 missing, -3 bad reclass, -4 a reclass naming the
// map now in name and mapset.
int32_t oneLevel(std::string& name, std::string& mapset, GrassCellHeader& h) {
  // Cleared on entry, so nothing from an earlier level or call survives in the header.
  h = GrassCellHeader{};
  File f = openRead(grassPath("cellhd", name.c_str(), mapset.c_str()));
  if (!f) return -2;
  char line[1024];
  if (!std::fgets(line, sizeof line, f.get())) return -1;
  // The first line is already consumed here, and grassReadCellhd starts over on the same stream.
  // It returns an error text, so a value means failure.
  if (std::strncmp(line, "reclas", 6) != 0) return grassReadCellhd(f.get(), h) ? -1 : 0;
  for (int i = 0; i < 2; ++i) {
    std::string label, value;
    if (!std::fgets(line, sizeof line, f.get()) || !labelValue(line, label, value)) return -3;
    // Overwrites the caller's strings, which lets the caller repeat the same call to reach the map
    // named here.
    if (label.rfind("name", 0) == 0) name = value;
    else if (label.rfind("maps", 0) == 0) mapset = value;
    else return -3;
  }
  return -4;
}
}  // namespace

int32_t grassGetCellhd(const char* name, const char* mapset, GrassCellHeader& h) {
  std::string n = name ? name : "", m = mapset ? mapset : "";
  int32_t r = oneLevel(n, m, h);
  // One reclass is followed and no more: a second -4 is reported as illegal, so two maps naming
  // each other cannot cause a loop. The message keeps the name asked for, not the one reached.
  if (r == -4) r = oneLevel(n, m, h);
  if (r >= 0) return 1;
  const char* why = r == -4 ? "illegal reclass" : r == -3 ? "invalid reclass" : r == -2 ? "missing" : "invalid";
  char msg[512];
  std::snprintf(msg, sizeof msg, "cell header for [%s] in mapset [%s] %s", name ? name : "", mapset ? mapset : "", why);
  imgInform(msg);
  return -1;
}

int32_t grassReadCellhdByPath(const char* path, GrassCellHeader& h) {
  std::string prefix, name, mapset;
  if (grassSplitMapName(path, prefix, name, mapset) < 0) {
    imgInform("Invalid format for GRASS name\n");
    return -1;
  }
  // This changes the prefix for later calls too, and it stays changed even if the header then
  // cannot be read.
  grass.prefix = prefix;
  return grassGetCellhd(name.c_str(), mapset.c_str(), h);
}

// Returns 0 when the map has no range file, -1 when the file is unreadable or holds no number, and
// 1 otherwise.
int32_t grassReadRange(const char* name, const char* mapset, GrassRange& range) {
  range = GrassRange{};
  std::string p = grassPath("cell_misc", (std::string(name ? name : "") + "/range").c_str(), mapset);
  if (!fexistC(p.c_str())) return 0;
  File f = openRead(p);
  char line[200];
  if (!f || !std::fgets(line, sizeof line, f.get())) return -1;
  long v[4];
  int n = std::sscanf(line, "%ld %ld %ld %ld", &v[0], &v[1], &v[2], &v[3]);
  if (n <= 0) return -1;
  // The sign of a number, not its place, decides which pair it belongs to: "-5 -1 1 9" gives nmin
  // -5, nmax -1, pmin 1 and pmax 9. A zero is skipped, because 0 in the range stands for a bound
  // not yet set.
  for (int i = n - 1; i >= 0; --i) {
    int32_t x = int32_t(v[i]);
    int32_t* lo = x < 0 ? &range.nmin : x > 0 ? &range.pmin : nullptr;
    int32_t* hi = x < 0 ? &range.nmax : &range.pmax;
    if (!lo) continue;
    if (*lo == 0 || x < *lo) *lo = x;
    if (*hi == 0 || x > *hi) *hi = x;
  }
  return 1;
}

// A size of 0 is raised to 1, since malloc(0) may return null without having failed.
void* G_malloc(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) imgFatal("G_malloc : out of memory");
  return p;
}
void* G_calloc(std::size_t count, std::size_t size) {
  void* p = std::calloc(count ? count : 1, size ? size : 1);
  if (!p) imgFatal("G_calloc: out of memory");
  return p;
}
void* G_realloc(void* block, std::size_t size) {
  // Raising 0 to 1 also keeps realloc from freeing the block, which a size of 0 may do.
  void* p = block ? std::realloc(block, size ? size : 1) : std::malloc(size ? size : 1);
  if (!p) imgFatal("G_realloc: out of memory");
  return p;
}

// Works in place, which is possible because the result cannot be longer than the text. Blanks and
// tabs are cut at both ends; a newline stays and shields the blanks before it.
void grassStrip(char* text) {
  if (!text) return;
  std::string s = text;
  std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  s = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  std::memcpy(text, s.c_str(), s.size() + 1);
}
void grassZero(void* block, std::size_t bytes) {
  if (block) std::memset(block, 0, bytes);
}
void grassCopy(void* to, const void* from, std::size_t bytes) {
  // memmove, so the two blocks may overlap.
  if (to && from) std::memmove(to, from, bytes);
}

void imgInform(const char* text) { informC(text ? text : ""); }
void imgFatal(const char* text) { fatalC(text ? text : ""); }
