// Tiling schemes. Bounds of cells and tiles are formed from the extent's maximum by repeated
// addition of the cell size, so that the tiles of one scheme meet exactly where they touch.
#include "vaultix/tiling.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "gavlib/vxlib/vxlib.h"
#include "platform/gvbase/bigendian.h"
#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/libnames.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/recbits.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/vwords.h"
#include "platform/gvbase/wordtext.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/pseudoitems.h"
#include "platform/gvfeat/tablo.h"

namespace {
// Writes and loads tile scheme files, finds the tiles a box meets and the place of a tile, and
// turns a scheme into a polygon coverage. A loaded scheme keeps its file open because
// tiling_location reads records on demand, so it has to end in tiling_release. The tree itself is
// not stored: search walks down it by node arithmetic, while tiling_box derives a tile's place
// from the bits of its node. The handle entries and the current-scheme entries reach the same
// functions, the first through gHandles, the others through gCurrent, which tiling_load fills.
constexpr int kHandles = 100;
// Nodes of level 21 end at 2^22 - 1, which matches the loader's bound on the largest node; the two
// limits must change together.
constexpr int32_t kMaxLevel = 21;
// A slot owns its scheme, but deleting a scheme does not close its file, so slots are emptied with
// release() and tiling_release, not with reset().
std::unique_ptr<TilingScheme> gHandles[kHandles];
TilingScheme* gCurrent = nullptr;

void fatal(const char* routine, const char* text) {
  mesrtnC(routine);
  fatalC(text);
}

// max - k × size, the product formed as a running sum.
double down(double max, int64_t k, double size) {
  // An edge depends only on its number of cells from the maximum, so two tiles that share it get
  // bit-equal values. The loop runs once per cell; level 21 has 2048 cells along the primary axis.
  double sum = 0;
  for (int64_t i = 0; i < k; ++i) sum += size;
  return max - sum;
}

// The depth of a node below the root: 13 is halved to 6, 3 and 1, so its depth is 3.
int highestBit(int32_t n) {
  int d = 0;
  while (n > 1) n >>= 1, ++d;
  return d;
}

void nodeBox(const TilingScheme& s, const int32_t lo[2], const int32_t hi[2], double b[4]) {
  for (int a = 0; a < 2; ++a) {
    // Cells are numbered from the minimum while down counts from the maximum: with 4 cells of 25
    // up to 100, the range 2 to 4 gives 100 - 2 × 25 = 50 and 100 - 0 = 100.
    b[a] = down(s.extent[a + 2], s.cells[a] - lo[a], s.size[a]);
    b[a + 2] = down(s.extent[a + 2], s.cells[a] - hi[a], s.size[a]);
  }
}

// The order of the arguments matters: callers read 0 as "a contains b" and 2 as "they do not
// meet", and treat other codes as a partial overlap.
int32_t cmp(const double a[4], const double b[4]) { return BOXCMP(std::span<const double, 4>(a, 4), std::span<const double, 4>(b, 4)); }

// Locations start at record 3, so tile 1 is record 3. Nodes without a tile and nodes outside the
// table both give 0.
int32_t tileOf(const TilingScheme& s, int32_t node) {
  if (node < 1 || node > s.maxNode) return 0;
  int32_t rec = s.nodeRecord[static_cast<std::size_t>(node)];
  return rec > 0 ? rec - 2 : 0;
}

// The overlap search from a node with its cell ranges: a tile number when the node's tile
// contains the box, else 0 (tiles overlapped go into the set, made on first use).
int32_t search(const TilingScheme& s, const double box[4], int32_t n, int32_t lo[2], int32_t hi[2], int axis,
               int32_t& set) {
  double nb[4];
  nodeBox(s, lo, hi, nb);
  int32_t c = cmp(nb, box);
  if (c == 2) return 0;
  int32_t t = tileOf(s, n);
  if (t > 0) {
    // A tile holding the whole box settles the query: its number runs up through the callers,
    // which skip their remaining children.
    if (c == 0) return t;
    if (set == 0) BITCRE(set);
    BITSET(set, t);
    return 0;
  }
  // The upper child takes the cells from mid on, the lower child those before it: 0 to 4 becomes 2
  // to 4 and 0 to 2. The other axis is halved one step further down.
  int32_t mid = (lo[axis] + hi[axis]) / 2;
  int next = 1 - axis;
  int64_t upper = 2 * static_cast<int64_t>(n);
  int32_t found = 0;
  if (upper <= s.maxNode) {
    int32_t l[2] = {lo[0], lo[1]}, h[2] = {hi[0], hi[1]};
    l[axis] = mid;
    found = search(s, box, static_cast<int32_t>(upper), l, h, next, set);
  }
  if (found <= 0 && upper + 1 <= s.maxNode) {
    int32_t l[2] = {lo[0], lo[1]}, h[2] = {hi[0], hi[1]};
    h[axis] = mid;
    found = search(s, box, static_cast<int32_t>(upper + 1), l, h, next, set);
  }
  return found > 0 ? found : 0;
}

TilingScheme* handleScheme(int32_t handle, const char* routine) {
  if (handle < 0 || handle >= kHandles || !gHandles[handle]) {
    mesrtnC(routine);
    mesintC(handle);
    fatalC("Bad tiling handle %1%.");
    return nullptr;
  }
  return gHandles[handle].get();
}

TilingScheme* current(const char* routine) {
  if (!gCurrent) fatal(routine, "No tiling scheme currently loaded.");
  return gCurrent;
}

int32_t loadStatus(int32_t error) {
  switch (error) {
    case 2: return -1;
    case 3: return -2;
    case 4: return -3;
    // -4 is missing from this mapping because TILING_OPEN_F uses it for a full handle table.
    default: return -5;
  }
}
}  // namespace

// Each node belongs in tileNodes once: a repeated node would set a single bit but still write a
// second location record, and records and tiles would no longer match.
int32_t tilingWriteFile(const char* path, const double extent[4], int32_t level, int32_t maxNode,
                        const std::vector<int32_t>& tileNodes) {
  int32_t unit = VcreatC(path, kTilingType, 2, 1, 2, 0);
  if (unit <= 0) return 1;
  int32_t header[10];
  double ext[4] = {extent[0], extent[1], extent[2], extent[3]};
  SWD8NB(std::span<double>(ext, 4), 4);
  std::memcpy(header, ext, sizeof ext);
  header[8] = level;
  header[9] = maxNode;
  SWI4NB(std::span<int32_t>(header + 8, 2), 2);
  int32_t bits = 0;
  BITCRE(bits);
  for (int32_t n : tileNodes) BITSET(bits, n);
  // Record 2 is written empty so that the first location falls on record 3, where the loader
  // expects it.
  bool ok = VheadwC(unit, header, 10) == 0 && bitwtrC(unit, 1, bits) == 0 && VwritrC(unit, 2, nullptr, 0) == 0;
  BITFRE(bits);
  for (std::size_t t = 1; ok && t <= tileNodes.size(); ++t) {
    char name[32];
    std::snprintf(name, sizeof name, "tile_%zu", t);
    std::vector<int32_t> words = chrstrC(name);
    ok = VwritrC(unit, static_cast<int32_t>(t) + 2, words.data(), static_cast<int32_t>(words.size())) == 0;
  }
  // The file is closed on either outcome, and a failed close counts as a failed write. The partial
  // file is deleted only after that.
  int32_t closed = VcloseC(unit);
  if (!ok || closed != 0) {
    VdeletC(path);
    return 1;
  }
  return 0;
}

int32_t Tiling_Default(const char* path, const char* location, const double extent[4], int32_t level) {
  const char* routine = "Tiling_Default";
  std::string loc = location ? location : "";
  if (loc.find_first_not_of(' ') == std::string::npos) {
    fatal(routine, "Blank location.");
    return 1;
  }
  // Reals that are not numbers order with nothing: such an extent is empty too.
  if (!(extent[1] <= extent[3]) || !(extent[0] <= extent[2])) {
    fatal(routine, "Empty Extent.");
    return 1;
  }
  if (level < 0 || level > kMaxLevel) {
    fatal(routine, "Illegal level.");
    return 1;
  }
  // At level 3 first is 8, so the tiles are nodes 8 to 15 and the largest node is 15. At level 21
  // the largest is 4194303, which the loader still accepts.
  int32_t first = 1 << level;
  std::vector<int32_t> nodes;
  nodes.reserve(static_cast<std::size_t>(first));
  for (int32_t n = first; n < 2 * first; ++n) nodes.push_back(n);
  return tilingWriteFile(path, extent, level, 2 * first - 1, nodes);
}

TilingScheme* tiling_read_scheme(const char* path, int32_t& error) {
  error = 0;
  int32_t words = 0, flags = 0;
  int32_t unit = path ? VopenC(path, words, 1, 2, flags) : 0;
  if (unit <= 0) {
    error = 2;
    return nullptr;
  }
  int32_t header[10] = {}, type = 0;
  // A short header and a foreign record type are refused alike. From here on each failure has to
  // close the unit itself, since no scheme owns it before the end.
  if (VheadrC(unit, header, 10, type) != 10 || type != kTilingType) {
    VcloseC(unit);
    error = 3;
    return nullptr;
  }
  auto s = std::make_unique<TilingScheme>();
  double ext[4];
  std::memcpy(ext, header, sizeof ext);
  SWD8BN(std::span<double>(ext, 4), 4);
  SWI4BN(std::span<int32_t>(header + 8, 2), 2);
  std::copy(ext, ext + 4, s->extent);
  s->level = header[8];
  s->maxNode = header[9];
  // A header that no scheme writer makes (a level or node number beyond the tree's bounds,
  // reals that are not numbers) is not a scheme file.
  if (s->level < 0 || s->level > kMaxLevel || s->maxNode < 1 || s->maxNode >= (1 << 22) ||
      !(ext[0] <= ext[2]) || !(ext[1] <= ext[3])) {
    VcloseC(unit);
    error = 3;
    return nullptr;
  }
  int32_t bits = bitrdrC(unit, 1);
  if (bits <= 0) {
    VcloseC(unit);
    error = 4;
    return nullptr;
  }
  s->tiles = std::max(VnrecC(unit) - 2, 0);
  s->nodeRecord.assign(static_cast<std::size_t>(s->maxNode) + 1, 0);
  s->tileNode.assign(1, 0);
  int32_t rec = 3;
  for (int32_t n = 1; n <= s->maxNode; ++n) {
    if (!BITTST(bits, n)) continue;
    // Tiles are numbered by ascending node: with bits 2 and 3 set, node 2 gets record 3 and tile
    // 1, node 3 gets record 4 and tile 2. tileOf and tiling_location rely on this offset of 2.
    s->nodeRecord[static_cast<std::size_t>(n)] = rec++;
    s->tileNode.push_back(n);
  }
  BITFRE(bits);
  char dir[4096];
  edirC(path, dir, sizeof dir);
  s->dir = dir;
  s->primary = ext[2] - ext[0] >= ext[3] - ext[1] ? 0 : 1;
  // The primary axis takes the extra split of an odd level: level 3 gives 4 cells along it and 2
  // along the other, so an extent of 100 by 50 has cells of 25 by 25.
  s->cells[s->primary] = 1 << ((s->level + 1) / 2);
  s->cells[1 - s->primary] = 1 << (s->level / 2);
  for (int a = 0; a < 2; ++a) s->size[a] = (ext[a + 2] - ext[a]) / s->cells[a];
  s->unit = unit;
  return s.release();
}

// Null is accepted, which lets tiling_unload and tilingReset pass on empty slots.
void tiling_release(TilingScheme* s) {
  if (!s) return;
  if (s->unit > 0) VcloseC(s->unit);
  delete s;
}

int32_t tiling_overlap(const TilingScheme& s, const double box[4]) {
  // The box comes first here, so 0 means that it covers the whole extent; search passes the node
  // first and reads 0 the other way round.
  int32_t c = cmp(box, s.extent);
  if (c == 2) return 0;
  if (c == 0) {
    // A box identical to the only tile also lies within it, so the answer is -1. A larger box does
    // not, and gets a set.
    if (s.level == 0 && std::equal(box, box + 4, s.extent)) return -1;
    int32_t set = 0;
    BITCRE(set);
    for (int32_t t = 1; t < static_cast<int32_t>(s.tileNode.size()); ++t) BITSET(set, t);
    return set;
  }
  int32_t set = 0;
  int32_t lo[2] = {0, 0}, hi[2] = {s.cells[0], s.cells[1]};
  int32_t t = search(s, box, 1, lo, hi, s.primary, set);
  if (t > 0) {
    // search may have collected tiles before it met the one holding the box; that set would have
    // no owner once -t is returned.
    if (set) BITFRE(set);
    return -t;
  }
  return set;
}

int32_t tiling_location(const TilingScheme& s, int32_t tile, char* text, int32_t size) {
  if (tile < 1 || tile >= static_cast<int32_t>(s.tileNode.size()) || tile > s.tiles) return 6;
  int32_t len = VreclC(s.unit, tile + 2);
  if (len < 0) return 6;
  std::vector<int32_t> words(static_cast<std::size_t>(len) + 1, 0);
  if (len > 0 && VreadrC(s.unit, tile + 2, words.data(), len) != len) return 6;
  std::vector<char> raw(static_cast<std::size_t>(len) * 4 + 1);
  int32_t n = strchC(words.data(), len, raw.data(), static_cast<int32_t>(raw.size()));
  if (n < 0) return 6;
  std::string loc(raw.data(), static_cast<std::size_t>(n));
  char dir[4096];
  edirC(loc.c_str(), dir, sizeof dir);
  std::string full = loc;
  // A location without a directory is taken relative to the scheme file's directory.
  if (!*dir) {
    char joined[4096];
    esubC(s.dir.c_str(), loc.c_str(), joined, sizeof joined);
    full = joined;
  }
  // size includes the terminator, so a text of exactly size characters is refused. On failure the
  // caller's buffer is not written.
  if (size < 1 || full.size() >= static_cast<std::size_t>(size)) return 7;
  std::memcpy(text, full.c_str(), full.size() + 1);
  return 0;
}

int32_t tiling_box(const TilingScheme& s, int32_t tile, double box[4]) {
  if (tile < 1 || tile >= static_cast<int32_t>(s.tileNode.size())) return 6;
  int32_t n = s.tileNode[static_cast<std::size_t>(tile)];
  int d = highestBit(n);
  int64_t pq[2] = {0, 0};
  // The bits after the leading 1 are the path from the root, 0 for an upper half and 1 for a lower
  // one, dealt in turn to the two axes. Node 5 is binary 101: upper half of the primary axis,
  // lower half of the other.
  for (int i = 0; i < d; ++i) {
    int bit = (n >> (d - 1 - i)) & 1;
    int which = i % 2;  // 0: a split of the primary axis
    pq[which] = pq[which] * 2 + bit;
  }
  int axes[2] = {s.primary, 1 - s.primary};
  int64_t slices[2] = {int64_t{1} << ((d + 1) / 2), int64_t{1} << (d / 2)};
  for (int k = 0; k < 2; ++k) {
    int a = axes[k];
    // Cells per slice, as a tile above the deepest level spans several: at level 3 a tile of depth
    // 1 has 2 slices over 4 primary cells, so g is 2. The minimum of 1 covers nodes deeper than
    // the level.
    int64_t g = std::max<int64_t>(s.cells[a] / slices[k], 1);
    box[a + 2] = down(s.extent[a + 2], pq[k] * g, s.size[a]);
    // The lowest slice takes the extent's own minimum, so rounding in the running sum leaves no
    // gap there. Node 5 at level 2 in 100 by 50 gets y from 0 to 25 this way.
    box[a] = pq[k] + 1 >= slices[k] ? s.extent[a] : down(s.extent[a + 2], (pq[k] + 1) * g, s.size[a]);
  }
  return 0;
}

int32_t Tiling_Information(const TilingScheme& s, int32_t code) {
  if (code == 1) return s.tiles;
  if (code == 2) return s.level;
  mesrtnC("Tiling_Information");
  mesintC(code);
  fatalC("Unknown information code %1%.");
  return 0;
}

int32_t tilingMakeCover(const TilingScheme& s, const char* coverage, double& smallest) {
  std::string cov = coverage ? coverage : "";
  int32_t st = 0;
  CCREAT(Field::of(cov), st);
  if (st != 0) return 8;
  auto fail = [&]() {
    int32_t dst = 0;
    CDELET(Field::of(cov), dst);
    return 8;
  };
  int32_t arcs = 0, labels = 0, table = 0;
  ARCCRE(arcs, Field::of(cov), 1, 1, st);
  if (st != 0) return fail();
  LABCRE(labels, Field::of(cov), 1, 1, st);
  if (st != 0) {
    ARCCLS(arcs);
    return fail();
  }
  TBLCAT(table, Field::of(cov), 3, Field::of(""), 0, st);
  bool ok = st == 0;
  char base[256];
  enameC(cov.c_str(), base, sizeof base);
  // The item names carry the coverage's base name in capitals, so tilecov gives TILECOV# and
  // TILECOV-ID; the lookup further down needs the same spelling.
  std::string upper(base);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The polygon table's own items: the record number and the user number.
  for (const std::string& item : {upper + "#", upper + "-ID"}) {
    if (!ok) break;
    TBLADI(table, 0, Field::of(item), Field::of(""), Field::of(""), kTblBin, 4, 5, -1, 4, 0, -1, -1, -1, -1, 0, st);
    ok = st == 0;
  }
  if (ok) {
    TBLADI(table, 0, Field::of("TILE-NAME"), Field::of(""), Field::of(""), kTblChar, 32, 32, -1, 4, 0, -1, -1, -1, -1, 0, st);
    ok = st == 0;
  }
  if (ok) {
    TBLADI(table, 0, Field::of("LOCATION"), Field::of(""), Field::of(""), kTblChar, 128, 128, -1, 4, 0, -1, -1, -1, -1, 0, st);
    ok = st == 0;
  }
  if (table) TBLCLS(table);
  if (ok) {
    TBLOAT(table, Field::of(cov), 3, Field::of(""), 2, st);
    ok = st == 0;
  }
  TblItem tileName, location, id, recno;
  if (ok) {
    int32_t e1 = 0, e2 = 0, e3 = 0, e4 = 0;
    TBLEXI(table, Field::of("TILE-NAME"), tileName, e1);
    TBLEXI(table, Field::of("LOCATION"), location, e2);
    TBLEXI(table, Field::of(upper + "-ID"), id, e3);
    TBLEXI(table, Field::of(upper + "#"), recno, e4);
    ok = e1 && e2 && e3 && e4;
  }
  // The arc user number of every boundary: the feature library's number for arcs no user drew.
  const auto arcUser = static_cast<int32_t>(tblpivC(tblpieC("$hidden") - 5000));
  smallest = s.extent[s.primary + 2] - s.extent[s.primary];
  for (int32_t t = 1; ok && t < static_cast<int32_t>(s.tileNode.size()); ++t) {
    double b[4];
    if (tiling_box(s, t, b) != 0) break;
    smallest = std::min({smallest, b[2] - b[0], b[3] - b[1]});
    ArcRecord arc;
    arc.id = arcUser;
    // The ring runs clockwise from the lower left corner and repeats it to close. Neighbouring
    // tiles each bring their own copy of a shared edge.
    arc.xy = {b[0], b[1], b[0], b[3], b[2], b[3], b[2], b[1], b[0], b[1]};
    int32_t recArc = 0;
    ARCWT(arcs, recArc, arc);
    LabelRecord lab;
    lab.id = t;
    lab.x = (b[0] + b[2]) * 0.5;
    lab.y = (b[1] + b[3]) * 0.5;
    lab.box = {1.0, 0.0, 0.0, 0.0};
    int32_t recLab = 0;
    LABWT(labels, recLab, lab);
    char loc[4096];
    if (tiling_location(s, t, loc, sizeof loc) != 0) {
      ok = false;
      break;
    }
    char name[256];
    enameC(loc, name, sizeof name);
    std::vector<char> row(static_cast<std::size_t>(std::max(TBLINF(table, 2), 1)) + 256, ' ');
    int32_t size = static_cast<int32_t>(row.size());
    TBLIBF(table, row, size, st);
    int32_t e = 0;
    TBLENC(recno, recLab, Field::of(""), 0, size, row, e);
    TBLENC(id, t, Field::of(""), 0, size, row, e);
    TBLENC(tileName, 0, Field::of(name), static_cast<int32_t>(std::strlen(name)), size, row, e);
    TBLENC(location, 0, Field::of(loc), static_cast<int32_t>(std::strlen(loc)), size, row, e);
    // The row goes in at the label's record number, which the # item also holds, so label and
    // attributes stay paired.
    TBLPUT(table, recLab, row, st);
    ok = st == 0;
  }
  // These are closed on both outcomes, ahead of the deletion in fail.
  ARCCLS(arcs);
  LABCLS(labels);
  if (table) TBLCLS(table);
  if (ok) {
    std::array<double, 4> ext{s.extent[0], s.extent[1], s.extent[2], s.extent[3]};
    BOXSET(Field::of(cov), ext, st);
    ok = st == 0;
  }
  if (!ok) return fail();
  return 0;
}

int32_t tiling_write_cover(const TilingScheme& s, const char* coverage) {
  double smallest = 0;
  if (tilingMakeCover(s, coverage, smallest) != 0) return 8;
  messagC(0);
  // A quarter of the smallest tile side is passed on, 6.25 for tiles of 50 by 25. The messagC
  // setting goes back to 1 before r is tested, so both outcomes leave it the same.
  int32_t r = vxaddC(coverage, coverage, 0, 0, smallest / 4, 1, 0);
  messagC(1);
  if (r != 0) {
    int32_t st = 0;
    CDELET(Field::of(coverage), st);
    return 8;
  }
  return 0;
}

void TILING_OPEN_F(int32_t& handle, CText pathf, int32_t& status) {
  int free = 0;
  while (free < kHandles && gHandles[free]) ++free;
  // Checked before the file is read, so a full table opens nothing. handle is left unchanged on
  // failure.
  if (free == kHandles) {
    status = -4;
    return;
  }
  std::string path = Field::str(pathf);
  int32_t error = 0;
  TilingScheme* s = tiling_read_scheme(path.c_str(), error);
  if (!s) {
    status = loadStatus(error);
    return;
  }
  gHandles[free].reset(s);
  handle = free;
  status = 0;
}

int32_t TILING_OVERLAPBOX_F(const int32_t& handle, std::span<const double> box, int32_t& result) {
  TilingScheme* s = handleScheme(handle, "TILING_OVERLAPBOX_F");
  result = s && box.size() >= 4 ? tiling_overlap(*s, box.data()) : 0;
  return result;
}

void TILING_TILELOCATION_F(const int32_t& handle, const int32_t& tile, Text location, int32_t& status) {
  TilingScheme* s = handleScheme(handle, "TILING_TILELOCATION_F");
  Field::blank(location);
  if (!s) return;
  char text[257];
  int32_t r = tiling_location(*s, tile, text, sizeof text);
  status = r == 0 ? 0 : r == 6 ? -1 : -2;
  if (r == 0) Field::set(location, text);
}

void TILING_TILEBOX_F(const int32_t& handle, const int32_t& tile, std::span<double> box, int32_t& status) {
  TilingScheme* s = handleScheme(handle, "TILING_TILEBOX_F");
  if (!s || box.size() < 4) return;
  status = tiling_box(*s, tile, box.data()) == 0 ? 0 : -1;
}

void TILING_EXTENT_F(const int32_t& handle, std::span<double> extent) {
  TilingScheme* s = handleScheme(handle, "TILING_EXTENT_F");
  if (s && extent.size() >= 4) std::copy(s->extent, s->extent + 4, extent.begin());
}

int32_t TILING_INFO_F(const int32_t& handle, const int32_t& code) {
  TilingScheme* s = handleScheme(handle, "TILING_INFO_F");
  return s ? Tiling_Information(*s, code) : 0;
}

void TILING_CLOSE_F(const int32_t& handle) {
  if (!handleScheme(handle, "TILING_CLOSE_F")) return;
  // release() empties the slot, which frees the number for the next open; tiling_release then
  // closes the file.
  tiling_release(gHandles[handle].release());
}

// The table keeps ownership; the pointer is valid until the handle is closed or tilingReset runs.
TilingScheme* FHANDLE2TILING(int32_t handle) { return handleScheme(handle, "FHANDLE2TILING"); }

int32_t tiling_load(const char* path) {
  // The old scheme goes first, so a failed load leaves none current.
  tiling_unload();
  int32_t error = 0;
  gCurrent = tiling_read_scheme(path, error);
  if (gCurrent) return 0;
  return error == 2 ? -1 : error == 3 ? -2 : error == 4 ? -3 : -9999;
}

int32_t tiling_overlap_box(const double box[4]) {
  TilingScheme* s = current("tiling_overlap_box");
  return s ? tiling_overlap(*s, box) : 0;
}

int32_t tiling_tile_location(int32_t tile, char* text, int32_t size) {
  TilingScheme* s = current("tiling_tile_location");
  if (!s) return -1;
  int32_t r = tiling_location(*s, tile, text, size);
  return r == 0 ? 0 : r == 6 ? -1 : -2;
}

int32_t tiling_tile_box(int32_t tile, double box[4]) {
  TilingScheme* s = current("tiling_tile_box");
  return s && tiling_box(*s, tile, box) == 0 ? 0 : -1;
}

int32_t tiling_2_cover(const char* coverage) {
  TilingScheme* s = current("tiling_2_cover");
  return s && tiling_write_cover(*s, coverage) == 0 ? 0 : -1;
}

void tiling_extent(double extent[4]) {
  TilingScheme* s = current("tiling_extent");
  if (s) std::copy(s->extent, s->extent + 4, extent);
}

int32_t tiling_info(int32_t code) {
  // Answered before current is called, which would raise the fatal message when no scheme is
  // loaded.
  if (code == 0) return gCurrent ? 1 : 0;
  TilingScheme* s = current("tiling_info");
  return s ? Tiling_Information(*s, code) : 0;
}

void tiling_unload() {
  tiling_release(gCurrent);
  gCurrent = nullptr;
}

void tilingReset() {
  for (auto& h : gHandles) tiling_release(h.release());
  tiling_unload();
}
GAV_REGISTER_RESET("vaultixtiling", tilingReset);
