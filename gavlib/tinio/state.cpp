// The TinState defaults, the version probe and the 96-byte header. The header is big-endian:
// seven int32, two float32, a pad word, six float64, the version word and a pad word.
#include <cmath>
#include <cstring>

#include "gavlib/tinio/tin.h"
#include "gavlib/tinio/tinopen.h"
#include "platform/gvbase/bigendian.h"
#include "platform/gvbase/cfiles.h"
#include "platform/gvbase/filechan.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"

namespace {
constexpr int32_t kHeaderSize = 96;

// Native fields of the header record, in file order.
struct HeaderFields {
  int32_t counts[7];  // nodes, triangles, boundary records, aux word, data triangles, data nodes, hull nodes
  float z[2];
  int32_t pad1;
  double d[6];  // xMin, yMin, xMax, yMax, tolerance, auxValue
  int32_t versionWord;
  int32_t pad2;
};
static_assert(sizeof(HeaderFields) == kHeaderSize);
}  // namespace

void TIN_FilePath(const char* name, int32_t code, char* buf, int32_t n) {
  anameC(name, buf, n, code);
}

int32_t TIN_InitState(TinState* s) {
  std::memset(s, 0, sizeof(*s));
  s->readNode = tinReadNodePlain;
  s->writeNode = tinWriteNodePlain;
  s->readZ = tinReadZRaw;
  s->writeZ = tinWriteZRaw;
  tinInstallDefaultCallbacks(s);
  s->zName = "nodz";
  s->noDataZ = kTinNoDataZ;
  s->zFactor = 1.0f;
  s->batterySize = 1;
  s->version = kTinVersionCurrent;
  s->openMode = 2;
  return 1;
}

int32_t TIN_VersionWord(int32_t v) {
  if (v >= 60200) return v;
  float f = static_cast<float>(v / 10000 + ((v / 100) % 100) * 0.1 + (v % 100) * 0.01);
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

int32_t TIN_WordVersion(int32_t word) {
  if (word >= 60000 && word <= 70001) return word;
  float ff;
  std::memcpy(&ff, &word, 4);
  double f = ff;
  double whole = std::trunc(f);
  double minor = std::trunc((f - whole) * 10.1);
  double g = f * 10.01;
  double patch = std::trunc((g - std::trunc(g)) * 10.01);
  double v = 10000.0 * whole + 100.0 * minor + patch;
  if (!(v > -2147483648.0 && v < 2147483647.0)) return 0;  // a damaged word: no version
  return static_cast<int32_t>(v);
}

int32_t TINHDW(TinState* s) {
  HeaderFields h{};
  h.counts[0] = s->nodeCount;
  h.counts[1] = s->triangleCount;
  h.counts[2] = s->boundaryRecordCount;
  h.counts[3] = s->auxWord;
  h.counts[4] = s->dataTriangleCount;
  h.counts[5] = s->dataNodeCount;
  h.counts[6] = s->hullNodeCount;
  h.z[0] = s->zMin;
  h.z[1] = s->zMax;
  for (int i = 0; i < 4; ++i) h.d[i] = s->extent[i];
  h.d[4] = s->storedTolerance;
  h.d[5] = s->auxValue;
  h.versionWord = TIN_VersionWord(s->version);
  SWI4NB(h.counts, 7);
  SWR4NB(h.z, 2);
  SWD8NB(h.d, 6);
  SWI4NB(h.versionWord);  // an integer and a float word convert alike
  return MEM_Put(s->headerChannel, 1, &h, 0);
}

int32_t TIN_ReadHeader(TinState* s) {
  HeaderFields h{};
  int32_t status = MEM_Get(s->headerChannel, 1, &h, 0);
  SWI4BN(h.counts, 7);
  SWR4BN(h.z, 2);
  SWD8BN(h.d, 6);
  SWI4BN(h.versionWord);
  s->nodeCount = h.counts[0];
  s->triangleCount = h.counts[1];
  s->boundaryRecordCount = h.counts[2];
  s->auxWord = h.counts[3];
  s->dataTriangleCount = h.counts[4];
  s->dataNodeCount = h.counts[5];
  s->hullNodeCount = h.counts[6];
  // An empty TIN keeps what the defaults and the open options gave it.
  if (s->nodeCount == 0) return status;
  s->zMin = h.z[0];
  s->zMax = h.z[1];
  for (int i = 0; i < 4; ++i) s->extent[i] = h.d[i];
  s->storedTolerance = s->tolerance = static_cast<float>(h.d[4]);
  s->auxValue = static_cast<float>(h.d[5]);
  s->version = TIN_WordVersion(h.versionWord);
  return status;
}

namespace {
int32_t reportMissing(const TinState* s) {
  meschrC(s->path);
  nonftlC("Tin %1% doesn't exist.");
  return -1;
}

int32_t headerExists(const TinState* s, int32_t code) {
  char p[4096];
  TIN_FilePath(s->path, code, p, sizeof p);
  return mexistC(p);
}

// Makes the data set's directory through the saver, as a new TIN does.
int32_t makeDirectory(TinState* s, int32_t mode) {
  TinOption opt[1] = {{1, mode}};
  return TIN_WriteTin(nullptr, s->path, opt, 1) < 0 ? -1 : 0;
}
}  // namespace

int32_t TIN_ProbeVersion(TinState* s) {
  int32_t v = -1;
  switch (s->openMode) {
    case 0: v = kTinVersionCurrent; break;
    case 1: v = makeDirectory(s, 3) < 0 ? -1 : kTinVersionCurrent; break;
    case 4:
      if (dexistC(s->path) == 0) {
        v = makeDirectory(s, 1) < 0 ? -1 : kTinVersionCurrent;
        break;
      }
      [[fallthrough]];
    default:
      if (dexistC(s->path) == 0) v = reportMissing(s);
      else if (headerExists(s, kTinCodeHeader)) v = kTinVersion61;
      else if (headerExists(s, kTinOldHeader)) v = kTinVersion60;
      else v = reportMissing(s);
  }
  s->fileVersion = v;
  return v;
}
