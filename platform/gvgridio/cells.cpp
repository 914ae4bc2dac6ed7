// Grid layers and stacks on their descriptor files. A descriptor is a few lines of
// "KEYWORD values" read whole at each call; open layers are slots in a small table.
#include "platform/gvgridio/cells.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

#include "platform/gvbase/resets.h"
#include "platform/gvgridio/gridio.h"

namespace {
// Both slot tables share this size, so valid handles run from 0 to 15 and a seventeenth
// simultaneous open is answered with -1.
constexpr int kSlots = 16;

// Null becomes an empty name. A lone "/" is kept, while "soil//" becomes "soil", so that a leaf
// can be joined to the result with a single slash.
std::string trimmed(const char* name) {
  std::string d = name ? name : "";
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

// The descriptor's lines by keyword (the last line of a keyword counts) and the layers in
// order; nullopt when it does not open or does not start with its mark.
struct Descriptor {
  // LAYER lines are kept apart from the map because they repeat and their order matters; a map
  // entry holds the words of one line.
  std::map<std::string, std::vector<std::string>> values;
  std::vector<std::string> layers;
};
// The first line that is not blank must begin with the mark; anything after the mark on that line
// is ignored. Keywords are not checked against a list, so an unknown one is stored and does no
// harm.
std::optional<Descriptor> readDescriptor(const std::string& dir, const char* leaf, const char* mark) {
  std::FILE* f = std::fopen((dir + "/" + leaf).c_str(), "r");
  if (!f) return std::nullopt;
  Descriptor d;
  bool marked = false;
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    std::istringstream in(line);
    std::string key, word;
    if (!(in >> key)) continue;
    if (!marked) {
      // Leaving the loop with marked still false keeps one way out: the file is closed below and
      // the result is nullopt, as for an empty file.
      if (key != mark) break;
      marked = true;
      continue;
    }
    std::vector<std::string> words;
    while (in >> word) words.push_back(word);
    if (key == "LAYER") {
      if (!words.empty()) d.layers.push_back(words[0]);
    } else {
      // The whole entry is replaced, so a later line with the bare keyword leaves it without
      // words, which the lookups below treat as missing.
      d.values[key] = words;
    }
  }
  std::fclose(f);
  if (!marked) return std::nullopt;
  return d;
}

// n numbers of a keyword, each wholly numeric and finite.
template <std::size_t N>
bool numbers(const Descriptor& d, const char* key, std::array<double, N>& out) {
  // Words beyond the first N are ignored, but fewer than N fail. Callers pass a scratch array,
  // since out may be partly filled when a later word is bad.
  auto it = d.values.find(key);
  if (it == d.values.end() || it->second.size() < N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const std::string& w = it->second[i];
    char* end = nullptr;
    double v = std::strtod(w.c_str(), &end);
    // Rejects a word with no number, one with a tail such as "30m", and "nan", "inf" or a value
    // too large for a double.
    if (end == w.c_str() || *end || !std::isfinite(v)) return false;
    out[i] = v;
  }
  return true;
}
// Goes through v so that cs keeps its old contents on failure.
bool cellSizeOf(const Descriptor& d, std::array<double, 2>& cs) {
  std::array<double, 2> v{};
  if (!numbers(d, "CELLSIZE", v) || v[0] <= 0 || v[1] <= 0) return false;
  cs = v;
  return true;
}
bool boxOf(const Descriptor& d, std::array<double, 4>& box) {
  std::array<double, 4> v{};
  // Only reversed corners are refused; a box of zero width or height passes.
  if (!numbers(d, "BOX", v) || v[0] > v[2] || v[1] > v[3]) return false;
  box = v;
  return true;
}
// A keyword that stands without a value counts as absent and gives the default too.
std::string word(const Descriptor& d, const char* key, const char* dflt) {
  auto it = d.values.find(key);
  return it == d.values.end() || it->second.empty() ? dflt : it->second[0];
}

// The existence test runs first, so the name must be a directory holding a regular grid.hdr file
// before anything is opened. Every grid routine here goes through it except ParseEvalueExp, which
// makes the same test itself.
std::optional<Descriptor> grid(const char* name) {
  std::string p = trimmed(name);
  if (!CellLyrExists(p.c_str())) return std::nullopt;
  return readDescriptor(p, "grid.hdr", "GRID");
}
std::optional<Descriptor> stack(const char* name) {
  std::string p = trimmed(name);
  if (!GenStackExists(p.c_str())) return std::nullopt;
  return readDescriptor(p, "stack.hdr", "STACK");
}

// An open layer keeps just its depths; no file stays open behind the handle.
struct Layer {
  int32_t storedDepth = 32;
  int32_t accessDepth = 32;
};
// An empty optional marks a free slot, and the index is the handle the caller gets.
std::array<std::optional<Layer>, kSlots> layers;
// Open stack tables: the record size of each.
std::array<std::optional<int32_t>, kSlots> stackTables;
void cellsReset() {
  for (auto& l : layers) l.reset();
  for (auto& t : stackTables) t.reset();
}
GAV_REGISTER_RESET("grid value layers", cellsReset);

// The range is tested before the table is indexed. The pointer refers to the slot itself, so
// changes made through it last until the layer is closed.
Layer* layerAt(int32_t h) { return h >= 0 && h < kSlots && layers[std::size_t(h)] ? &*layers[std::size_t(h)] : nullptr; }
}  // namespace

int32_t GridIOInit() { return 1; }

int32_t GenStackNamesRead(const char* name, std::vector<std::string>& names) {
  names.clear();
  auto d = stack(name);
  if (!d) return -1;
  std::string dir = trimmed(name);
  std::size_t slash = dir.rfind('/');
  // Stack "/data/st" with layer "a" gives "/data/a", and stack "st" gives "./a". Layer names come
  // from whole words and are never empty, so reading l[0] below is valid.
  std::string parent = slash == std::string::npos ? "." : dir.substr(0, slash);
  for (const std::string& l : d->layers) names.push_back(l[0] == '/' ? l : parent + "/" + l);
  return int32_t(names.size());
}

void StackNamesFree(std::vector<std::string>& names) { names.clear(); }

// A readable stack without LAYER lines answers 0, which is not a failure.
int32_t GenStackNLayers(const char* name) {
  auto d = stack(name);
  return d ? int32_t(d->layers.size()) : -1;
}

int32_t GenStackCellSize(const char* name, std::array<double, 2>& cellSize) {
  auto d = stack(name);
  return d && cellSizeOf(*d, cellSize) ? 1 : -1;
}

int32_t GenStackBnd(const char* name, std::array<double, 4>& box) {
  auto d = stack(name);
  return d && boxOf(*d, box) ? 1 : -1;
}

int32_t StackDtypeDepth(const char* name, int32_t& type, int32_t& depth) {
  auto d = stack(name);
  if (!d) return -1;
  std::string cell = word(*d, "TYPE", "INTEGER"), bits = word(*d, "DEPTH", "32");
  if ((cell != "INTEGER" && cell != "FLOAT") || (bits != "8" && bits != "32")) return -1;
  type = cell == "INTEGER" ? 1 : 2;
  // Depth 8 holds for integers only: FLOAT with DEPTH 8 is accepted but reported as 32.
  depth = cell == "INTEGER" && bits == "8" ? 8 : 32;
  return 1;
}

int32_t StakOpen(const char* name, const char* table, int32_t) {
  if (!table || std::strcmp(table, "INDEX") != 0) return -1;
  auto d = stack(name);
  if (!d) return -1;
  std::array<double, 1> bytes{};
  // The range is checked before the cast because converting a double outside int32_t is undefined.
  // A fraction such as 12.5 is refused rather than cut.
  if (!numbers(*d, "INDEX", bytes) || bytes[0] < 1 || bytes[0] > INT32_MAX || bytes[0] != std::floor(bytes[0]))
    return -1;
  // Takes the lowest free slot, so a closed handle's number is given out again by a later open.
  for (int i = 0; i < kSlots; ++i) {
    if (stackTables[std::size_t(i)]) continue;
    stackTables[std::size_t(i)] = static_cast<int32_t>(bytes[0]);
    return i;
  }
  return -1;
}

int32_t TabloNbytes(int32_t handle) {
  return handle >= 0 && handle < kSlots && stackTables[std::size_t(handle)] ? *stackTables[std::size_t(handle)] : -1;
}

int32_t StakClose(int32_t handle) {
  // Stored record sizes are at least 1, so a negative answer can only mean that the handle is not
  // open.
  if (TabloNbytes(handle) < 0) return -1;
  stackTables[std::size_t(handle)].reset();
  return 0;
}

int32_t CellLyrOpen(const char* name, const char* item, int32_t, int32_t, std::array<int32_t, 8>& type,
                    std::array<int32_t, 8>& info, std::array<double, 6>& geometry) {
  if (!item || std::strcmp(item, "VALUE") != 0) return -1;
  auto d = grid(name);
  if (!d) return -1;
  std::array<double, 2> cs{};
  std::array<double, 4> box{};
  // Everything is checked before a slot is taken, so a failed open uses up no handle and leaves
  // the output arrays as they were.
  if (!cellSizeOf(*d, cs) || !boxOf(*d, box)) return -1;
  std::string cell = word(*d, "TYPE", "INTEGER");
  std::string depth = word(*d, "DEPTH", "32");
  std::string comp = word(*d, "COMPRESSION", "NONE");
  if ((cell != "INTEGER" && cell != "FLOAT") || (depth != "8" && depth != "32") ||
      (comp != "RUNLENGTH" && comp != "NONE"))
    return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (layers[std::size_t(i)]) continue;
    Layer l;
    // This must agree with StackDtypeDepth, so that a stack and its layers report the same depth
    // for the same TYPE and DEPTH.
    l.storedDepth = cell == "INTEGER" && depth == "8" ? 8 : 32;
    layers[std::size_t(i)] = l;
    type = {};
    type[0] = cell == "INTEGER" ? 1 : 2;
    info = {};
    info[0] = l.storedDepth;
    info[5] = comp == "RUNLENGTH" ? 0 : 1;
    geometry = {box[0], box[1], box[2], box[3], cs[0], cs[1]};
    return i;
  }
  return -1;
}

int32_t CellLyrClose(int32_t handle) {
  if (!layerAt(handle)) return -1;
  layers[std::size_t(handle)].reset();
  return 0;
}

int32_t CellLyr8BitAccessOK(int32_t handle) {
  Layer* l = layerAt(handle);
  return l ? (l->storedDepth == 8 ? 1 : 0) : -1;
}

int32_t CellLyrSetAccessDepth(int32_t handle, int32_t depth) {
  Layer* l = layerAt(handle);
  if (!l) return -1;
  // Asking for 8 on a layer stored at 32 is not an error: the depth becomes 32 and the answer is
  // still 1, so callers must read the depth back.
  l->accessDepth = depth == 8 && l->storedDepth == 8 ? 8 : 32;
  return 1;
}

int32_t CellLyrAccessDepth(int32_t handle) {
  Layer* l = layerAt(handle);
  return l ? l->accessDepth : -1;
}

int32_t StaGet(const char* name, double& minimum, double& maximum, double& mean, double& stdDev) {
  auto d = grid(name);
  std::array<double, 4> s{};
  // The four numbers must stand in the order minimum, maximum, mean, standard deviation; if one is
  // bad, no output is changed.
  if (!d || !numbers(*d, "STATISTICS", s)) return -1;
  minimum = s[0];
  maximum = s[1];
  mean = s[2];
  stdDev = s[3];
  return 1;
}

int32_t ParseEvalueExp(const char* name, std::string& path) {
  std::string p = trimmed(name);
  if (!CellLyrExists(p.c_str())) return -1;
  path = p;
  return 1;
}

int32_t HdrRead(const char* path, std::array<double, 2>& cellSize) {
  auto d = grid(path);
  return d && cellSizeOf(*d, cellSize) ? 1 : -1;
}

int32_t BndCellRead(const char* path, std::array<double, 4>& box) {
  auto d = grid(path);
  return d && boxOf(*d, box) ? 1 : -1;
}
