// Open, save and close of a TIN data set. An open checks the data set's counts, node numbers
// and edge references against its files once, so that the unchecked record reads of the open
// TIN stay within its channels.
#include <cmath>
#include <cstdio>
#include <string>

#include "gavlib/tinio/recordio.h"
#include "gavlib/tinio/tinopen.h"
#include "platform/gvbase/bigendian.h"
#include "platform/gvbase/cfiles.h"
#include "platform/gvbase/filechan.h"
#include "platform/gvbase/heap.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/vwords.h"

namespace {
// Returning a std::string lets a caller hold several paths at once. The string must outlive any
// use of its c_str().
std::string filePath(const char* name, int32_t code) {
  char p[4096];
  TIN_FilePath(name, code, p, sizeof p);
  return p;
}

// Only key 1 counts here, and a later entry overrides an earlier one. Values other than 1, 2 and 3
// leave the mode as it is, so {1,3} followed by {1,0} still gives 1.
int32_t saveMode(const TinOption* options, int32_t count) {
  int32_t mode = 4;
  for (int32_t i = 0; i < count; ++i)
    if (options[i].key == 1) {
      if (options[i].value == 1 || options[i].value == 2) mode = 4;
      else if (options[i].value == 3) mode = 1;
    }
  return mode;
}

// Options carry a float as the bit pattern of an integer: 0x3F800000 comes back as 1.0f. A cast
// would convert the number instead of keeping its bits.
float asFloat(int32_t bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// The old copy goes first, so text must not point into it. The state owns the new copy, and
// discardState frees it.
void replaceText(char*& field, const void* text) {
  GV_Free(field);
  field = GV_StrDup(static_cast<const char*>(text));
}

// The mask channel's words: 1 the bitmap word count, 2 zero, 3 the highest masked triangle,
// then the bitmap. The last bitmap word with a set bit, or 0 when none is set.
int32_t lastMaskWord(MemChannel* m) {
  // Goes backwards and stops at the first nonzero word. The words are still big-endian, which does
  // not matter for a test against zero. The result is a channel word index, hence 4 or more when a
  // bit is set.
  for (int32_t w = MEM_ChannelCount(m); w >= 4; --w) {
    int32_t v = 0;
    MEM_Get(m, w, &v, 0);
    if (v != 0) return w;
  }
  return 0;
}

// Cuts the mask after word L and fills words 1 to 3 (big-endian).
void prepareMask(MemChannel* m, int32_t last) {
  // The word at last must have a bit set, because __builtin_clz is undefined for 0; callers get
  // last from lastMaskWord and skip this when it is 0.
  MEM_ReSizeChannel(m, last);
  uint32_t top = 0;
  MEM_Get(m, last, &top, 0);
  int32_t topNative = static_cast<int32_t>(top);
  SWI4BN(topNative);
  int32_t p = 32 - __builtin_clz(static_cast<uint32_t>(topNative));
  // With triangle 40 as the highest one masked, last is 5 and that word is 1 << 7. Then clz gives
  // 24, p is 8, and the words become 2, 0 and 32 * 1 + 8 = 40.
  int32_t words[3] = {last - 3, 0, 32 * (last - 4) + p};
  for (int32_t i = 0; i < 3; ++i) {
    SWI4NB(words[i]);
    MEM_Put(m, i + 1, &words[i], 0);
  }
}

// Writes the prepared mask into a unit: L at word 1, the channel from word 2.
int32_t writeMask(MemChannel* m, int32_t unit) {
  // The length includes the three leading words, so two bitmap words give 5. If writing it gives a
  // nonzero status, the channel is not saved and that status is returned.
  int32_t l = MEM_ChannelCount(m);
  SWI4NB(l);
  int32_t s = VwritrC(unit, 1, &l, 1);
  if (s == 0) s = MEM_SaveVrecord(m, unit, 2);
  return s;
}

// A negative factor turns the smallest value into the largest, so the ends change places: -3 to 2
// with factor -2 becomes -4 to 6. Both ends are copied first because zMin is overwritten before
// zMax is computed.
void scaleRange(TinState* s, float f) {
  float a = s->zMin, b = s->zMax;
  if (f >= 0) s->zMin = a * f, s->zMax = b * f;
  else s->zMin = b * f, s->zMax = a * f;
}
// Reverses scaleRange for the same factor: -4 to 6 with factor -2 gives 6 / -2 = -3 and -4 / -2 =
// 2.
void unscaleRange(TinState* s, float f) {
  float a = s->zMin, b = s->zMax;
  if (f >= 0) s->zMin = a / f, s->zMax = b / f;
  else s->zMin = b / f, s->zMax = a / f;
}

// The version stays old while an upgraded TIN is open and changes only here. Save and close call
// this before TINHDW, and clearing the flag makes further calls do nothing.
void markCurrentVersion(TinState* s) {
  if (!s->upgraded) return;
  s->version = kTinVersionCurrent;
  s->upgraded = 0;
}

// Takes the pointer by reference and clears it, so a second call on the same member does nothing.
void closeChannel(MemChannel*& c, int32_t mode) {
  if (c) MEM_CloseChannel(c, mode);
  c = nullptr;
}

// Ends both a failed open, where some channels may not exist yet, and TIN_CloseTin, which has
// already closed and cleared its channels. The state is freed too, so the caller's pointer is dead
// afterwards.
void discardState(TinState* s) {
  for (MemChannel** c : {&s->triangleEdgeChannel, &s->triangleNodeChannel, &s->zChannel,
                         &s->nodeChannel, &s->headerChannel, &s->hullChannel,
                         &s->selectionChannel, &s->pairChannel})
    closeChannel(*c, 2);
  if (s->maskChannel) {
    if (int32_t u = MEM_ChannelUnit(s->maskChannel); u > 0) VcloseC(u);
    closeChannel(s->maskChannel, 2);
  }
  TIN_FreeBattery(s->battery);
  tinFreeGeometry(s->geometry);
  TIN_FreeCursor(s->locateCursor);
  TIN_FreeCursor(s->traceCursor);
  GV_Free(s->path);
  GV_Free(s->zNameCopy);
  GV_Free(s->option14Text);
  GV_Free(s);
}

// The four values fill %1% to %4% in the order they are queued. Counts come in as 64 bits and are
// capped for mesintC: a node number of INT32_MIN, negated, is 2147483648 and is reported as
// 2147483647. The false result lets checkDataSet return the call directly.
bool reportDamage(const TinState* s, const char* what, int64_t have, int64_t want) {
  mesrtnC("TIN_OpenTin");
  meschrC(s->path);
  meschrC(what);
  mesintC(static_cast<int32_t>(std::min<int64_t>(have, INT32_MAX)));
  mesintC(static_cast<int32_t>(std::min<int64_t>(want, INT32_MAX)));
  nonftlC("Tin %1% is damaged: %2% holds %3% records where %4% are needed.");
  return false;
}

// Every count within its file, every node number and edge reference within the counts.
bool checkDataSet(TinState* s) {
  // Negative counts are refused first, since they would pass the size comparison below and make
  // the triangle loop run zero times.
  if (s->nodeCount < 0) return reportDamage(s, "the header's node count", s->nodeCount, 0);
  if (s->triangleCount < 0) return reportDamage(s, "the header's triangle count", s->triangleCount, 0);
  // The hull file holds the boundary list alone: the hull trace sets the hull node count
  // without writing hull words.
  const int32_t hullWords = s->boundaryRecordCount;
  // Files may hold more records than the header counts; only a shortage is damage. A negative
  // boundary count needs no hull words.
  struct {
    MemChannel* c;
    const char* what;
    int64_t need;
  } files[] = {{s->nodeChannel, "the node file", s->nodeCount},
               {s->zChannel, "the z file", s->nodeCount},
               {s->triangleNodeChannel, "the triangle node file", s->triangleCount},
               {s->triangleEdgeChannel, "the triangle edge file", s->triangleCount},
               {s->hullChannel, "the hull file", std::max(hullWords, 0)}};
  for (const auto& f : files)
    if (MEM_ChannelCount(f.c) < f.need) return reportDamage(s, f.what, MEM_ChannelCount(f.c), f.need);
  // Data sets up to this version may store node numbers with a minus sign, which TIN_UpgradeNodes
  // removes after the check. In later ones a negative number is damage.
  const bool oldSigns = s->version <= kTinVersion61;
  for (int32_t t = 1; t <= s->triangleCount; ++t) {
    int32_t n[3], e[3];
    TIN_ReadTriangleNodes(s, t, n);
    TIN_ReadTriangleEdges(s, t, e);
    for (int k = 0; k < 3; ++k) {
      // Held in 64 bits so that negating INT32_MIN cannot overflow.
      int64_t node = n[k];
      if (oldSigns && node < 0) node = -node;
      if (node < 1 || node > s->nodeCount)
        return reportDamage(s, "a triangle's node number", node, s->nodeCount);
      // Triangle 0 is accepted, as it stands for an edge without a neighbour. A reference of 40
      // decodes to triangle 14 and fails when there are only 8.
      TinEdge r = TIN_DecodeEdgeRef(e[k]);
      if (r.triangle < 0 || r.triangle > s->triangleCount)
        return reportDamage(s, "an edge reference", r.triangle, s->triangleCount);
    }
  }
  return true;
}

// The mask file: a channel of its words from word 2 on, bound to an update unit when the file
// may be written, else to a reading one.
bool openMask(TinState* s) {
  std::string path = filePath(s->path, s->fileVersion == kTinVersion60 ? kTinOldMask : kTinCodeMask);
  // A mode 0 TIN has a mask channel from the start, so a null result here is a failure. In the
  // other modes a missing mask file leaves the channel null and the open goes on.
  if (s->openMode == 0) {
    s->maskChannel = MEM_OpenChannel(path.c_str(), 0, 4);
    return s->maskChannel != nullptr;
  }
  // A new data set starts without a mask, whatever an earlier one on that name left.
  if (!VexistC(path.c_str()) || s->openMode == 1) return true;
  int32_t words = 0, flags = 0, mode = 3;
  int32_t unit = VopenC(path.c_str(), words, 2, 2, flags);
  // The comma keeps mode in step with the unit: 3 goes with the update unit, 2 with the reading
  // one.
  if (unit <= 0) unit = VopenC(path.c_str(), words, 1, 2, flags), mode = 2;
  if (unit > 0) s->maskChannel = MEM_OpenVrecord(unit, 2, mode, 4);
  if (!s->maskChannel) {
    // Without a channel, discardState cannot find this unit, so it has to be closed here.
    if (unit > 0) VcloseC(unit);
    mesrtnC("TIN_OpenTin");
    nonftlC("Cannot open Tin MSK file");
    return false;
  }
  // Word 1 counts the words that belong to the mask.
  int32_t l = 0;
  // Only a length shorter than the channel is applied; a negative or larger one is ignored. With a
  // length of 5, a file of 7 words gives a channel of 6, which is cut to 5 so that leftover words
  // do not mask triangles.
  if (VreadrC(unit, 1, &l, 1) == 1) {
    SWI4BN(l);
    if (l >= 0 && l < MEM_ChannelCount(s->maskChannel)) MEM_ReSizeChannel(s->maskChannel, l);
  }
  return true;
}

// Values for the text's placeholders must be queued before the call. A null text means the cause
// has already been reported. The state is freed, so callers return at once.
TinState* failOpen(TinState* s, const char* text) {
  mesrtnC("TIN_OpenTin");
  if (text) nonftlC(text);
  discardState(s);
  return nullptr;
}
}  // namespace

namespace {
// Open modes by the values of option keys 0 and 1.
constexpr int32_t kModeOfKey0[] = {0, 2, 4};
// Modes as the rest of the code treats them: 0 is a scratch TIN, 1 starts a new data set, 2 reads,
// 3 updates an existing one, 4 updates or creates.
constexpr int32_t kModeOfKey1[] = {0, 4, 3, 1};
}  // namespace

// Options act in list order on a state that TIN_InitState has set up, and the last entry for a
// member wins. Keys 0 and 1 both set openMode, so {0,1} then {1,3} ends in mode 1. An unlisted
// value for either key keeps the mode reached so far.
int32_t TIN_ApplyOptions(TinState* s, const TinOption* o, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const TinOption& op = o[i];
    switch (op.key) {
      case 0:
        if (op.value >= 0 && op.value <= 2) s->openMode = kModeOfKey0[op.value];
        break;
      case 1:
        if (op.value >= 0 && op.value <= 3) s->openMode = kModeOfKey1[op.value];
        // No later option clears this flag, even one that changes the mode again.
        if (op.value == 3) s->insertInData = 1;
        break;
      case 2: s->auxValue = asFloat(op.value); break;
      case 3:
        // The factor and the two function pointers belong together. TIN_WriteTin resets all three
        // when it folds the factor into the stored values.
        s->zFactor = asFloat(op.value);
        s->readZ = tinReadZScaled;
        s->writeZ = tinWriteZScaled;
        break;
      case 5:
        replaceText(s->zNameCopy, op.data);
        // zName points into the copy that replaceText has just freed and replaced, so it must be
        // set again each time.
        s->zName = s->zNameCopy ? s->zNameCopy : "nodz";
        break;
      case 6: s->batterySize = op.value; break;
      case 8: s->option8Word = op.value; break;
      case 9: s->version = op.value; break;
      case 10: s->storedTolerance = asFloat(op.value); break;
      case 11: s->tolerance = asFloat(op.value); break;
      case 12: s->constrained = op.value; break;
      case 14: replaceText(s->option14Text, op.data); break;
      case 16:
        // The data must supply as many bytes as extent holds.
        if (op.data) std::memcpy(s->extent, op.data, sizeof s->extent);
        break;
      case 17:
        // Keys 17 and 18 each switch one direction only; a TIN that both reads and writes
        // transformed nodes needs both.
        s->writeTransform = op.transform;
        s->writeNode = tinWriteNodeTransformed;
        break;
      case 18:
        s->readTransform = op.transform;
        s->readNode = tinReadNodeTransformed;
        break;
      case 19: s->triangleChanged = op.changed; break;
      case 20: s->zChanged = op.changed; break;
      default: break;  // 4, 7, 13, 15 and above 20: accepted, ignored
    }
  }
  return 1;
}

// Returns a TIN that the caller must end with TIN_CloseTin, or null after a message. Options come
// first because the mode decides how files are opened, and the version probe comes before any file
// name is chosen. The header supplies the counts that checkDataSet compares with the other
// channels.
TinState* TIN_OpenTin(const char* name, const TinOption* options, int32_t count) {
  auto* s = static_cast<TinState*>(GV_Calloc(1, sizeof(TinState)));
  if (!s) {
    mesrtnC("TIN_OpenTin");
    nonftlC("Can not initialize Tin Environment");
    return nullptr;
  }
  TIN_InitState(s);
  TIN_ApplyOptions(s, options, count);
  char dir[4096];
  TIN_FilePath(name, 0, dir, sizeof dir);
  chrflwC(dir);
  s->path = GV_StrDup(dir);
  if (!s->path) return failOpen(s, "Can not initialize Tin Environment");
  if (TIN_ProbeVersion(s) == -1) {
    meschrC(s->path);
    return failOpen(s, "Cannot open Tin %1%");
  }
  const bool old = s->fileVersion == kTinVersion60;
  // The file generation selects the name, and size is the record length in bytes, for example 16
  // for a node and 12 for a triangle's three integers.
  auto open = [&](int32_t later, int32_t older, int32_t size) {
    return MEM_OpenChannel(filePath(s->path, old ? older : later).c_str(), s->openMode, size);
  };
  s->headerChannel = open(kTinCodeHeader, kTinOldHeader, 96);
  if (!s->headerChannel) return failOpen(s, "Can not initialize Tin Environment");
  // Reading and updating need a header that already has a record. Modes 0, 1 and 4 may go on with
  // an empty one.
  const bool existing = MEM_ChannelCount(s->headerChannel) > 0;
  if (!existing && (s->openMode == 2 || s->openMode == 3)) {
    meschrC(s->path);
    return failOpen(s, "Tin %1% is damaged: its header is missing or short.");
  }
  TIN_ReadHeader(s);
  if (!openMask(s)) return failOpen(s, nullptr);
  s->nodeChannel = open(kTinCodeNodes, kTinOldNodes, 16);
  s->zChannel = open(kTinCodeZ, kTinOldZ, 4);
  s->triangleNodeChannel = open(kTinCodeTriNodes, kTinOldTriNodes, 12);
  s->triangleEdgeChannel = open(kTinCodeTriEdges, kTinOldTriEdges, 12);
  s->hullChannel = open(kTinCodeHull, kTinOldHull, 4);
  if (!s->nodeChannel || !s->zChannel || !s->triangleNodeChannel || !s->triangleEdgeChannel ||
      !s->hullChannel)
    return failOpen(s, "Can not initialize Tin Environment");
  s->geometry = tinNewGeometry();  // none only makes reads slower
  // Has to pass before the upgrades, which index the channels by these counts and references.
  if (!checkDataSet(s)) return failOpen(s, nullptr);
  s->locateCursor = TIN_NewCursor(s);
  s->traceCursor = TIN_NewCursor(s);
  if (!s->locateCursor || !s->traceCursor) return failOpen(s, "Can not initialize Tin Environment");
  s->battery = nullptr;
  // The battery is optional: a size below 2 or a failed build falls back to the walking search,
  // and the open still succeeds.
  if (s->batterySize < 2 || TIN_CreateBattery(s) < 0 || !s->battery) s->locate = TIN_LocateWalk;
  // The node upgrade covers both old versions, the edge upgrade only the older. Changes go to the
  // open channels, and the flag puts off the new version number until a save or close.
  if (s->version <= kTinVersion61) {
    TIN_UpgradeNodes(s);
    if (s->version <= kTinVersion60) TIN_UpgradeEdges(s);
    s->upgraded = 1;
  }
  return s;
}

// Only triangles with a negative number are rewritten: {1, -2, 5} becomes {1, 2, 5}. Negation
// cannot overflow, because checkDataSet has refused magnitudes above the node count.
int32_t TIN_UpgradeNodes(TinState* s) {
  for (int32_t t = 1; t <= s->triangleCount; ++t) {
    int32_t n[3];
    TIN_ReadTriangleNodes(s, t, n);
    if (n[0] >= 0 && n[1] >= 0 && n[2] >= 0) continue;
    for (int32_t& v : n) v = v < 0 ? -v : v;
    TIN_WriteTriangleNodes(s, t, n);
  }
  return 0;
}

// Visits masked triangles and brings both sides of their edges into agreement; edges between two
// active triangles stay untouched. It must run only once per data set: a second pass would find
// the soft references negative and replace the neighbour's side with -own. The version written by
// a save prevents that.
int32_t TIN_UpgradeEdges(TinState* s) {
  constexpr int32_t kSoft = 0x40000000;
  for (int32_t t = 1; t <= s->triangleCount; ++t) {
    if (TIN_TriangleActive(s, t)) continue;
    int32_t e[3];
    TIN_ReadTriangleEdges(s, t, e);
    for (int32_t k = 1; k <= 3; ++k) {
      int32_t r = e[k - 1];
      if (r == 0 || r == static_cast<int32_t>(0x80000000u)) continue;
      int32_t g;
      // g becomes the plain edge number: 5 and -5 both give 5, and so does -0x40000005, through
      // -kSoft - r. The two special words give -3, for which tt below is 0 because integer
      // division truncates toward zero, so the edge is skipped.
      if (r > 0) g = r;
      else if (r == -0x3FFFFFFF || r == static_cast<int32_t>(0x80000001u)) g = -3;
      else if (r >= -0x3FFFFFFE) g = -r;
      else g = -kSoft - r;
      // Edge numbers run three to a triangle: g = 5 gives triangle 2, edge 2.
      int32_t tt = (g + 2) / 3, kk = g - 3 * (tt - 1);
      if (tt == 0 || tt > s->triangleCount) continue;
      int32_t f[3];
      TIN_ReadTriangleEdges(s, tt, f);
      int32_t own = 3 * (t - 1) + k, back;
      // On the mask boundary a negative reference stays and the neighbour's side becomes negative
      // as well. A positive one takes the soft form on both sides: for t = 2 and k = 1, own is 4
      // and the neighbour gets -0x40000004.
      if (TIN_TriangleActive(s, tt)) {
        if (e[k - 1] < 0) {
          back = -own;
        } else {
          back = -kSoft - own;
          e[k - 1] = -kSoft - e[k - 1];
          TIN_WriteTriangleEdges(s, t, e);
        }
      } else {
        // Between two masked triangles both sides end up positive, so -7 becomes 7.
        back = own;
        if (e[k - 1] < 0) {
          e[k - 1] = -e[k - 1];
          TIN_WriteTriangleEdges(s, t, e);
        }
      }
      if (f[kk - 1] != back) {
        f[kk - 1] = back;
        TIN_WriteTriangleEdges(s, tt, f);
      }
    }
  }
  return 0;
}

// Returns a positive unit that the caller must close, or a negative status; a unit of 0 is turned
// into -1. An existing file is opened rather than created anew, and its word 1 then tells openMask
// where the new mask ends.
int32_t TIN_CreateMSK(const char* name, int32_t version) {
  std::string path = filePath(name, version == kTinVersion60 ? kTinOldMask : kTinCodeMask);
  int32_t words = 0, flags = 0, unit;
  if (VexistC(path.c_str())) unit = VopenC(path.c_str(), words, 2, 2, flags);
  else unit = VcreatC(path.c_str(), 0, 2, 1, 2, 0);
  if (unit <= 0) {
    mesrtnC("TIN_CreateMSK");
    nonftlC("Cannot create Tin MSK file");
    return unit < 0 ? unit : -1;
  }
  return unit;
}

// Returns a negative status at the first failure, leaving the files saved so far in place. The TIN
// stays open. A null TIN only gets its directory made. Target names are those of the later
// generation, whatever generation was opened.
int32_t TIN_WriteTin(TinState* s, const char* name, const TinOption* options, int32_t count) {
  const int32_t mode = saveMode(options, count);
  if (s) {
    markCurrentVersion(s);
    TINHDW(s);
  }
  char dir[4096];
  TIN_FilePath(name, 0, dir, sizeof dir);
  chrflwC(dir);
  if (dexistC(dir) == 0 && dcreatC(dir) < 0) {
    meschrC(dir);
    nonftlC("Unable to create directory %1% ");
    return -2;
  }
  if (!s) return 0;
  auto target = [&](int32_t code) { return filePath(dir, code); };
  int32_t st;
  // Each channel is cut to its count before it is saved, so records beyond the count do not reach
  // the file.
  MEM_ReSizeChannel(s->triangleEdgeChannel, s->triangleCount);
  if ((st = MEM_SaveChannel(s->triangleEdgeChannel, target(kTinCodeTriEdges).c_str(), mode)) < 0) return st;
  MEM_ReSizeChannel(s->triangleNodeChannel, s->triangleCount);
  if ((st = MEM_SaveChannel(s->triangleNodeChannel, target(kTinCodeTriNodes).c_str(), mode)) < 0) return st;
  MEM_ReSizeChannel(s->zChannel, s->nodeCount);
  const float f = s->zFactor;
  const std::string zPath = target(kTinCodeZ);
  // True when the scaled values go to a file other than the TIN's own z file. An old data set
  // saved under its own name counts too, since its z file has the older name.
  const bool elsewhere = f != 1.0f && (s->openMode == 0 || zPath != MEM_ChannelName(s->zChannel));
  if (f == 1.0f) {
    st = MEM_SaveChannel(s->zChannel, zPath.c_str(), mode);
  } else if (elsewhere) {
    // The scaled values go into a channel of their own, so the open TIN keeps its raw values and
    // its factor.
    MemChannel* scaled = MEM_OpenChannel("", 0, 4);
    if (!scaled) return -1;
    for (int32_t n = 1; n <= s->nodeCount; ++n) {
      float z;
      tinReadZScaled(s, n, &z);
      SWR4NG(z);
      MEM_Put(scaled, n, &z, 0);
    }
    st = MEM_SaveChannel(scaled, zPath.c_str(), mode);
    MEM_CloseChannel(scaled, 3);
  } else {
    // Each value is read scaled and stored raw in the same place. The factor must then become 1,
    // or the next read would scale twice: 2 with factor 2 is stored as 4 and would read as 8.
    for (int32_t n = 1; n <= s->nodeCount; ++n) {
      float z;
      tinReadZScaled(s, n, &z);
      tinWriteZRaw(s, n, &z);
    }
    scaleRange(s, f);
    s->zFactor = 1.0f;
    s->readZ = tinReadZRaw;
    s->writeZ = tinWriteZRaw;
    TINHDW(s);
    st = MEM_SaveChannel(s->zChannel, zPath.c_str(), mode);
  }
  if (st < 0) return st;
  MEM_ReSizeChannel(s->nodeChannel, s->nodeCount);
  if ((st = MEM_SaveChannel(s->nodeChannel, target(kTinCodeNodes).c_str(), mode)) < 0) return st;
  // The saved header needs the scaled range, the open TIN the raw one. The range is therefore
  // scaled just for this save and restored before the status is tested, so a failed save restores
  // it too.
  if (elsewhere) {
    scaleRange(s, f);
    TINHDW(s);
  }
  st = MEM_SaveChannel(s->headerChannel, target(kTinCodeHeader).c_str(), mode);
  if (elsewhere) {
    unscaleRange(s, f);
    TINHDW(s);
  }
  if (st < 0) return st;
  if ((st = MEM_SaveChannel(s->hullChannel, target(kTinCodeHull).c_str(), mode)) < 0) return st;
  int32_t last = s->maskChannel ? lastMaskWord(s->maskChannel) : 0;
  if (last == 0) {
    // A mask file the target holds would mask triangles at its next open.
    std::string mask = target(kTinCodeMask);
    if (VexistC(mask.c_str())) VdeletC(mask.c_str());
    return st;
  }
  prepareMask(s->maskChannel, last);
  int32_t unit = TIN_CreateMSK(dir, kTinVersionCurrent);
  if (unit < 1) return unit;
  int32_t ws = writeMask(s->maskChannel, unit);
  // The unit is closed even after a failed write, and the write's status takes precedence over
  // that of the close.
  int32_t cs = VcloseC(unit);
  if (ws < 0) return ws;
  return cs < 0 ? cs : st;
}

// Returns 1 in every case, also for null and after a failed write, which is only reported by
// message. The state is freed, so s must not be used again.
int32_t TIN_CloseTin(TinState* s) {
  if (!s) return 1;
  markCurrentVersion(s);
  TINHDW(s);
  int32_t failed = 0;
  for (MemChannel** c : {&s->triangleEdgeChannel, &s->triangleNodeChannel, &s->zChannel,
                         &s->nodeChannel, &s->headerChannel, &s->hullChannel,
                         &s->selectionChannel, &s->pairChannel})
    if (*c) {
      // Failures are collected instead of ending the loop, so the remaining channels still get
      // closed.
      failed |= MEM_CloseChannel(*c, 3) < 0;
      *c = nullptr;
    }
  bool maskWritten = false;
  if (MemChannel* m = s->maskChannel) {
    int32_t unit = MEM_ChannelUnit(m);
    // Scratch and read-only TINs never write or delete a mask file here; they only release the
    // unit.
    bool update = s->openMode == 1 || s->openMode == 3 || s->openMode == 4;
    int32_t last = update ? lastMaskWord(m) : 0;
    if (update && last > 0) {
      prepareMask(m, last);
      // A mask made while the TIN was open has no file yet. It gets one under the name of the
      // opened generation, beside the data set's other files.
      if (!MEM_ChannelBound(m)) unit = TIN_CreateMSK(s->path, s->fileVersion);
      if (unit > 0) {
        failed |= writeMask(m, unit) < 0;
        failed |= VcloseC(unit) < 0;
        maskWritten = true;
      }
    } else if (update && MEM_ChannelBound(m)) {
      // The name is copied while the channel is still open, and the unit is closed before its file
      // is deleted.
      std::string path = MEM_ChannelName(m);
      if (unit > 0) VcloseC(unit);
      VdeletC(path.c_str());
    } else if (unit > 0) {
      VcloseC(unit);
    }
    MEM_CloseChannel(m, 2);
    s->maskChannel = nullptr;
  }
  if (s->openMode == 1 && !maskWritten) {
    // A stale mask file of an earlier data set would mask triangles of the new one.
    std::string stale = filePath(s->path, s->fileVersion == kTinVersion60 ? kTinOldMask : kTinCodeMask);
    if (VexistC(stale.c_str())) VdeletC(stale.c_str());
  }
  if (failed) {
    mesrtnC("TIN_CloseTin");
    meschrC(s->path);
    nonftlC("Cannot write Tin %1%");
  }
  discardState(s);
  return 1;
}
