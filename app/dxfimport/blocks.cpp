// The block store and INSERT expansion: the BLOCKS section kept as text records in a record
// store, a hash table from block name to record range, and the transform stack of replayed
// blocks. While a block is replayed the entity collector reads from the store, not the file.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/dxfimport/dxfimport.h"
#include "general/dxfile/dxfile.h"
#include "platform/gvbase/hashtab.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/recstore.h"
#include "platform/gvbase/text.h"

namespace {

constexpr double kDegPerRad = 57.295779513081925;
// A hash record is the 16-byte block name followed by two 4-byte integers, the first record number
// and the record count: 16 + 4 + 4 = 24.
constexpr int32_t kKeyLen = 16, kRecLen = 24;

// Record numbers start at 1 and next is the one to be written next. The last* fields remember the
// latest name lookup, including one that found nothing, so a run of INSERTs of the same block
// searches the hash table once.
struct BlockStore {
  int32_t channel = -1, hash = -1;
  int32_t blocks = 0, next = 1;
  bool hasLast = false, lastFound = false;
  Chars<16> lastName;
  int32_t lastFirst = 0, lastCount = 0;
  bool replay = false;
};
BlockStore store;

bool isStored() { return store.channel >= 0; }

void freeStore() {
  if (store.channel >= 0) MVDEL(store.channel);
  if (store.hash >= 0) HSHCLS(store.hash);
  store.channel = store.hash = -1;
}

// Groups come from the store while a block is replayed, else from the drawing.
void groupSource(const int32_t& source, int32_t& code, Text value, double& real, int32_t& ivalue,
                 const int32_t& length, int32_t& status) {
  // During a replay the source number is a level of DXFCNV.levels, not a file channel. The value
  // is cut to the requested length, and a negative length counts as 0.
  if (store.replay)
    DXMGET(source, code, ivalue, real, value.first(std::min<std::size_t>(value.size(),
                                                   static_cast<std::size_t>(std::max(length, 0)))),
           status);
  else
    DXREAD(source, code, value, real, ivalue, length, status);
}

// The store is the group source only while a block is replayed; otherwise the entity
// collector reads the drawing itself, group by group as DXREAD would.
void setReplay(bool on) {
  // The flag and the installed reader change together here; setting only one would make the
  // collector and groupSource disagree about where groups come from.
  store.replay = on;
  dxSetGroupSource(on ? groupSource : nullptr);
}

// Packs four characters to a word, rounding up: 5 characters take (5 + 3) / 4 = 2 words. The extra
// word in the vector keeps it from being empty when the text is.
void putText(CText text, int32_t& status) {
  int32_t n = static_cast<int32_t>(Field::len(text));
  std::vector<int32_t> words(static_cast<std::size_t>((n + 3) / 4 + 1), 0);
  CHRSTR(text, n, words);
  int32_t count = (n + 3) / 4;
  MVPUT(store.channel, store.next, words, count, status);
  if (status == 0) ++store.next;
}

bool getText(int32_t number, Text text) {
  // 64 words hold 256 characters, the size of the largest text stored here.
  std::array<int32_t, 64> words{};
  int32_t count = 0, st = 0;
  MVGET(store.channel, number, words, count, st);
  if (st != 0) return false;
  STRCH(std::span<const int32_t>(words.data(), static_cast<std::size_t>(count)), 4 * count, text);
  return true;
}

// Decides whether a block is worth keeping. INSERT counts, since a block may consist only of other
// blocks, while a block holding nothing but attribute definitions is dropped.
bool convertible(std::string_view v) {
  static constexpr std::string_view kinds[] = {"POLYLINE", "LINE",  "CIRCLE", "TEXT",
                                               "ARC",      "POINT", "INSERT", "SHAPE",
                                               "TRACE",    "SOLID", "3DFACE", "3DLINE"};
  return std::find(std::begin(kinds), std::end(kinds), v) != std::end(kinds);
}

}  // namespace

// Resets the numbering and the remembered lookup but does not release the channel or the hash
// table, so DXFBLK calls freeStore first when a store exists.
void DXMINI() {
  store.blocks = 0;
  store.next = 1;
  store.hasLast = false;
  setReplay(false);
}

void dxfBlocksClose() {
  freeStore();
  setReplay(false);
}

// Stores the blocks in one pass over the drawing and stops at the next SECTION or at a failed
// read. Each group becomes two records, code text and value text, so a block's record range has an
// even length when every write succeeds.
void DXFBLK(const int32_t& source) {
  MESRTN("DXFBLK");
  if (isStored()) freeStore();
  DXMINI();
  int32_t st = 0;
  MVCREAT(store.channel, st);
  if (st != 0) {
    store.channel = -1;
    MESINT(st);
    NONFTL("Unable to create memsys channel (%1%)");
    return;
  }
  Chars<128> scratch("dxfblocks");
  HSHOPN(scratch, 128, 1, kKeyLen, kRecLen, 50000, store.hash, st);
  if (st != 0) {
    store.hash = -1;
    MESINT(st);
    NONFTL("Unable to create hash table (%1%)");
    freeStore();
    return;
  }
  DxfEntity& e = DXFENT;
  int32_t code = 0, ivalue = 0;
  double real = 0;
  auto read = [&] {
    DXREAD(source, code, e.group, real, ivalue, 255, st);
    return st >= 0;
  };
  for (;;) {
    if (!read()) return;
    if (code != 0) continue;
    std::string v = e.group.str();
    if (v == "SECTION" || v == "SECTIONS") {
      // Reads the section's name into DXFENT.group, where the section loop looks for ENTITIES
      // after this returns.
      read();
      return;
    }
    if (v != "BLOCK" && v != "BLOCKS") continue;
    Chars<16> name;
    bool named = false, useful = false;
    int32_t first = store.next;
    for (;;) {
      if (!read()) return;
      Chars<80> codeText;
      Chars<256> valueText;
      DXMWRG(code, e.group, real, ivalue, 255, codeText, valueText, st);
      putText(codeText, st);
      putText(valueText, st);
      v = e.group.str();
      // Tested after the group is stored, so ENDBLK is the block's last group; on replay it makes
      // the entity loop call dxfEndBlock.
      if (code == 0 && (v == "ENDBLK" || v == "ENDBLKS")) break;
      if (code == 0 && convertible(v)) useful = true;
      // Only the first code 2 group names the block; later ones can belong to entities inside it,
      // such as the name in an INSERT.
      if (code == 2 && !named) {
        name.set(v.substr(0, 16));
        named = true;
      }
    }
    if (!useful) {
      store.next = first;  // a block with nothing to convert is dropped
      continue;
    }
    std::array<char, kRecLen> rec{};
    std::memcpy(rec.data(), name.data(), kKeyLen);
    // For a block of five groups starting at record 11, next is 21 and count is 10.
    int32_t count = store.next - first, found = 0;
    std::memcpy(rec.data() + 16, &first, 4);
    std::memcpy(rec.data() + 20, &count, 4);
    HSHFUN(store.hash, rec, 0, found, st);
    if (st == 0) ++store.blocks;
  }
}

void DXMGET(const int32_t& level, int32_t& code, int32_t& ivalue, double& real, Text value,
            int32_t& status) {
  code = 0;
  ivalue = 0;
  real = 0.0;
  Field::blank(value);
  // Preset to the end status, so the early returns below report the end of the block. Level 1 is
  // refused because it is the drawing itself.
  status = -1;
  if (level < 2 || level > kMaxLevels) return;
  DxfLevel& l = DXFCNV.levels[static_cast<std::size_t>(level)];
  // Both records of a group must lie before end. With records 11 to 20 and end 21, next = 19 still
  // reads, and next = 21 stops.
  if (l.next + 1 >= l.end) return;
  Chars<80> codeText;
  Chars<256> valueText;
  if (!getText(l.next, codeText) || !getText(l.next + 1, valueText)) {
    setReplay(false);
    status = -2;
    return;
  }
  l.next += 2;
  DXMRDG(codeText, valueText, code, value, real, ivalue, static_cast<int32_t>(value.size()),
         status);
}

// Starts the replay of the block named by the current INSERT. An unknown block, too deep a nesting
// or a block inside itself leaves the level unchanged with status 0, so the caller goes on with
// the next entity.
void DXFINS(int32_t& status) {
  status = 0;
  if (!isStored() || store.blocks == 0) return;
  DxfEntity& e = DXFENT;
  Chars<16> name;
  // Cut to 16 characters exactly as DXFBLK stored it, or longer names would not match.
  name.set(e.name.view().substr(0, 16));
  if (!store.hasLast || !Field::equal(name, store.lastName)) {
    std::array<char, kRecLen> rec{};
    std::memcpy(rec.data(), name.data(), kKeyLen);
    int32_t found = 0, st = 0;
    HSHFUN(store.hash, rec, 2, found, st);
    store.hasLast = true;
    store.lastName = name;
    store.lastFound = st == 0 && found;
    if (store.lastFound) {
      std::memcpy(&store.lastFirst, rec.data() + 16, 4);
      std::memcpy(&store.lastCount, rec.data() + 20, 4);
    }
  }
  if (!store.lastFound) return;
  DxfConversion& c = DXFCNV;
  DxfLevel& low = c.levels[static_cast<std::size_t>(c.level)];
  // The group that follows the INSERT has already been read; dxfEndBlock puts it back so that the
  // loop resumes there.
  low.savedGroup = e.group;
  std::array<double, 2> p{e.x[0], e.y[0]};
  // Must run before the level is raised: the insertion point is given in the enclosing block's
  // coordinates, and DXFXFM uses the current level.
  DXFXFM(p, 1);
  if (c.level >= kMaxLevels) {
    INFORM("Too many nested blocks, ignoring ");
    INFORM(name);
    return;
  }
  // A block met again while it is being replayed inserts itself: every copy would repeat the
  // inserts down to the nesting limit, a count of entities that grows as a power of the file.
  for (int32_t k = 2; k <= c.level; ++k)
    if (c.levels[static_cast<std::size_t>(k)].first == store.lastFirst) {
      INFORM("Block inserts itself, ignoring ");
      INFORM(name);
      return;
    }
  ++c.level;
  DxfLevel& l = c.levels[static_cast<std::size_t>(c.level)];
  l = DxfLevel{};
  l.source = c.level;
  l.first = l.next = store.lastFirst;
  l.end = store.lastFirst + store.lastCount;
  l.ix = p[0];
  l.iy = p[1];
  // Scales multiply and rotations add down the levels, so one transform leads straight to drawing
  // coordinates: 2 outside and 3 here give 6. A factor of 0 is taken as 1. These values must be
  // taken before DXFRD overwrites the entity record.
  l.sx = low.sx * (e.v41 != 0 ? e.v41 : 1.0);
  l.sy = low.sy * (e.v42 != 0 ? e.v42 : 1.0);
  l.rot = low.rot + e.a50;
  l.cosr = std::cos(l.rot / kDegPerRad);
  l.sinr = std::sin(l.rot / kDegPerRad);
  l.replay = 1;
  setReplay(true);
  // Reads the block's header from the store, so its base point can be taken from the record only
  // afterwards.
  DXFRD(l.source, status);
  l.bx = e.x[0];
  l.by = e.y[0];
}

void dxfEndBlock() {
  DxfConversion& c = DXFCNV;
  if (c.level <= 1) return;
  c.levels[static_cast<std::size_t>(c.level)].replay = 0;
  --c.level;
  // When an outer block is still being replayed, the store remains the source and reading
  // continues at that level's own next.
  if (c.level == 1) setReplay(false);
  DxfLevel& l = c.levels[static_cast<std::size_t>(c.level)];
  DXFENT.group = l.savedGroup;
  c.insertNumber = l.savedInsert;
}

// Moves the base point to the origin, scales, rotates, then shifts to the insertion point. With
// base (1,1), scale 2, rotation 90 and insertion (10,10), point (3,1) gives u = 4, v = 0 and ends
// at (10,14).
void DXFXFM(std::span<double> xy, const int32_t& n) {
  const DxfConversion& c = DXFCNV;
  if (c.level <= 1) return;  // the drawing's own level is the identity
  const DxfLevel& l = c.levels[static_cast<std::size_t>(c.level)];
  for (int32_t k = 0; k < n && static_cast<std::size_t>(2 * k + 1) < xy.size(); ++k) {
    // u and v are both computed before xy is written, since each result needs both.
    double u = (xy[static_cast<std::size_t>(2 * k)] - l.bx) * l.sx;
    double v = (xy[static_cast<std::size_t>(2 * k + 1)] - l.by) * l.sy;
    xy[static_cast<std::size_t>(2 * k)] = l.cosr * u - l.sinr * v + l.ix;
    xy[static_cast<std::size_t>(2 * k + 1)] = l.cosr * v + l.sinr * u + l.iy;
  }
}
