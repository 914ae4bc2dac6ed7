// The element reader: one element at a time from a word file into the element buffer, with
// its header decoded. Every count taken from the file is checked against the element, so a
// damaged element never makes the reader look outside the words it has read.
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "app/igdscore/igdscore.h"
#include "platform/gvbase/byteorder.h"
#include "platform/gvbase/wordfile.h"

IgdsReader igdsrd;

namespace {
constexpr double kBias = 2147483648.0;

// The reader's window on the design file: a copy of words [first, first + len) of the unit
// (1-based positions, file order), read a megabyte at a time (straight from the file), so that
// an element costs no call on the word file. Every pass and every file starts with an empty
// window.
constexpr int32_t kWindowWords = 512 * 1024;
struct Window {
  std::array<uint16_t, kWindowWords> w;
  int32_t unit = -1;
  int64_t first = 1;
  int64_t len = 0;
  int32_t fileUnit = -1;  // the unit whose length in words was taken (once a pass)
  int32_t fileWords = 0;
};
Window win;

void dropWindow() {
  win.unit = win.fileUnit = -1;
  win.len = 0;
}

// Refills the window from word pos: as many words as the file has up to the window's size.
[[gnu::noinline]] const uint16_t* refill(int32_t unit, int32_t pos, int32_t count, int32_t& status) {
  win.unit = -1;
  win.len = 0;
  if (win.fileUnit != unit) {
    win.fileUnit = -1;
    MWORDB(unit, win.fileWords, status);
    if (status == 0) win.fileUnit = unit;
  }
  int64_t n = win.fileUnit == unit ? std::clamp<int64_t>(int64_t(win.fileWords) - pos + 1, 0, kWindowWords) : 0;
  // Fewer words than asked for: the read reports the end of the file (or the fault) as before.
  n = std::max<int64_t>(n, count);
  status = 0;
  MXFER(unit, pos, 2, std::span<uint16_t>(win.w), int32_t(n), status);
  if (status != 0 && n > count) {
    // The file is shorter than it was: the words asked for alone, as a plain read takes them.
    win.fileUnit = -1;
    n = count;
    status = 0;
    MXFER(unit, pos, 2, std::span<uint16_t>(win.w), int32_t(n), status);
  }
  if (status != 0) return nullptr;
  win.unit = unit;
  win.first = pos;
  win.len = n;
  return win.w.data();
}

// Words pos .. pos + count - 1 of the file (count at most the window's size), or nullptr with
// the word file's status.
inline const uint16_t* fileWords(int32_t unit, int32_t pos, int32_t count, int32_t& status) {
  status = 0;
  if (unit == win.unit && pos >= win.first && int64_t(pos) + count <= win.first + win.len)
    return win.w.data() + (pos - win.first);
  return refill(unit, pos, count, status);
}

// Copies an element's words (at least 16 bytes) in 16-byte moves: a string instruction's
// start-up would cost more than the copy itself.
void copyElement(uint16_t* to, const uint16_t* from, std::size_t nbytes) {
  auto* d = reinterpret_cast<unsigned char*>(to);
  const auto* s = reinterpret_cast<const unsigned char*>(from);
  std::size_t k = 0;
  for (; k + 16 <= nbytes; k += 16) std::memcpy(d + k, s + k, 16);
  if (k < nbytes) std::memcpy(d + nbytes - 16, s + nbytes - 16, 16);
}

uint16_t toMachine(uint16_t w) {
  if constexpr (std::endian::native != std::endian::little) SWI2LN(w);
  return w;
}

// Notes the element met before this one as the last valid element, then reads words 1 and 2.
// Status 1 at the end word.
int32_t readLead(int32_t unit, uint16_t& w1, uint16_t& w2) {
  igdsrd.seq += 1;
  igdsrd.lastStart = igdsrd.metStart;
  igdsrd.lastType = igdsrd.metType;
  igdsrd.lastFollow = igdsrd.metFollow;
  igdsrd.metStart = igdsrd.pos;
  igdsrd.metFollow = 0;
  int32_t s = 0;
  const uint16_t* p = fileWords(unit, igdsrd.pos, 2, s);
  bool both = s == 0;
  if (s == kWfEnd) p = fileWords(unit, igdsrd.pos, 1, s);  // the file may end with the end word
  if (s != 0) return s;
  w1 = toMachine(p[0]);
  igdsrd.pos += 1;
  if (w1 == kIgdsEndWord) {
    igdsrd.type = kIgdsEndOfDesign;
    igdsrd.metType = kIgdsEndOfDesign;
    return 1;
  }
  igdsrd.metType = (w1 >> 8) & 0x7F;
  if (!both) return kWfEnd;
  w2 = toMachine(p[1]);
  igdsrd.pos += 1;
  igdsrd.metFollow = w2;
  return 0;
}

// Properties bits 15..8 as the eight characters "1"/"0", by the high byte of the word.
constexpr auto kPropsText = [] {
  std::array<std::array<char, 8>, 256> t{};
  for (std::size_t v = 0; v < 256; ++v)
    for (std::size_t i = 0; i < 8; ++i) t[v][i] = (v >> (7 - i)) & 1 ? '1' : '0';
  return t;
}();

// Decodes the header of the element whose first word is w1 and whose words from word 3 on are
// at words (machine order): words[n - 3] is word n. Taken from the words as read rather than
// from the buffer just filled with them, so that no load waits on that copy.
void decodeHeader(uint16_t w1, const uint16_t* words) {
  auto word = [words](int32_t n) { return words[n - 3]; };
  // A range value: unsigned with a bias of 2^31.
  auto range = [&](int32_t n) { return double(uint32_t(igdsPair(word(n), word(n + 1)))) - kBias; };
  igdsrd.type = (w1 >> 8) & 0x7F;
  igdsrd.level = w1 & 0x3F;
  if (igdsrd.type != kIgdsDesignHeader) {
    const uint16_t props = word(kIgdsPropertiesWord), symb = word(kIgdsSymbologyWord);
    igdsrd.ggroup = word(kIgdsGroupWord);
    igdsrd.eclass = props & 0x0F;
    std::memcpy(igdsrd.props.c.data(), kPropsText[props >> 8].data(), 8);
    igdsrd.style = symb & 7;
    igdsrd.weight = (symb >> 3) & 0x1F;
    igdsrd.colour = (symb >> 8) & 0xFF;
  }
  igdsrd.xlow = range(3);
  igdsrd.ylow = range(5);
  igdsrd.xhigh = range(9);
  igdsrd.yhigh = range(11);
  igdsrd.zlow = (word(7) == 0 && word(8) == 0) ? 0.0 : range(7);
  igdsrd.zhigh = (word(13) == 0 && word(14) == 0) ? 0.0 : range(13);
  if (igdsrd.zlow == -2147483647.0 && igdsrd.zhigh == 2147483647.0) igdsrd.zlow = igdsrd.zhigh = 0;
}

// Text characters go back to file byte order: two to a word, the first in the low byte.
// Only the words inside the element are touched, whatever the count claims.
void textToFileOrder() {
  if constexpr (std::endian::native == std::endian::little) return;  // already in file order
  int32_t countWord = igdsrd.dim2 ? kIgdsTextCountWord2d : kIgdsTextCountWord3d;
  uint16_t w = 0;
  if (!igdsWord(countWord, w)) return;
  int32_t count = w & 0xFF;
  int32_t last = std::min(countWord + (count + 1) / 2, igdsLength());
  for (int32_t n = countWord + 1; n <= last; ++n) SWI2NL(igdsrd.buf[n - 1]);
}

// The design file header gives the units once per file.
void readUnits() {
  if (!igdsrd.headerPending) return;
  auto u32 = [](int32_t byte) {
    int32_t n = byte / 2 + 1;
    return U32DBL(igdsPair(igdsrd.buf[n - 1], igdsrd.buf[n]));
  };
  igdsrd.subPerMaster = u32(kIgdsHeaderSubPerMasterByte);
  igdsrd.uorPerSub = u32(kIgdsHeaderUorPerSubByte);
  igdsrd.uorPerMaster = igdsrd.subPerMaster * igdsrd.uorPerSub;
  if (igdsrd.uorPerMaster == 0) igdsrd.uorPerMaster = 1.0;
  uint16_t name = igdsrd.buf[kIgdsHeaderMasterNameByte / 2];
  igdsrd.masterName.c[0] = char(name & 0x7F);
  igdsrd.masterName.c[1] = char((name >> 8) & 0x7F);
  auto vax = [](int32_t byte, double& v) {
    VAXDBL(std::span<const uint16_t>(igdsrd.buf).subspan(byte / 2, 4), v);
  };
  vax(kIgdsHeaderOriginByte, igdsrd.orgx);
  vax(kIgdsHeaderOriginByte + 8, igdsrd.orgy);
  vax(kIgdsHeaderOriginByte + 16, igdsrd.orgz);
  igdsrd.headerPending = 0;
}

// Moves on to a target position, never back into the element just read.
void moveTo(int64_t target) {
  igdsrd.pos = int32_t(std::clamp<int64_t>(target, igdsrd.pos, INT32_MAX));
}

// Cells and complex headers open a complex element; cell components may be skipped.
int32_t openComplex(int32_t unit, bool keepComponents) {
  uint16_t count = 0;
  igdsWord(kIgdsComplexCountWord, count);
  igdsrd.cpxType = igdsrd.type;
  igdsrd.cpxEnd = igdsrd.start + kIgdsComplexCountWord + count;
  if (keepComponents) return 0;
  int32_t position = 0, status = 0;
  IGDSKP(unit, position, status);
  if (status != 0) return status;
  igdsrd.pos = position;
  return 0;
}
}  // namespace

bool igdsVax(int32_t n, double& value) {
  if (n < 1 || n + 3 > igdsLength()) return false;
  VAXDBL(std::span<const uint16_t>(igdsrd.buf).subspan(n - 1, 4), value);
  return true;
}

void igdsStartFile() {
  dropWindow();
  igdsrd.headerPending = 1;
  igdsrd.orgx = igdsrd.orgy = igdsrd.orgz = 0;
  igdsrd.subPerMaster = igdsrd.uorPerSub = 0;
  igdsrd.uorPerMaster = 1.0;
  igdsrd.masterName.set("");
  igdsrd.zlow = igdsrd.zhigh = 0;
}

void igdsStartPass() {
  dropWindow();
  igdsrd.seq = 0;
  igdsrd.pos = 1;
  igdsrd.start = 1;
  igdsrd.follow = 0;
  igdsrd.metStart = 1;
  igdsrd.metType = 0;
  igdsrd.metFollow = 0;
  igdsrd.cpxType = igdsrd.cpxEnd = igdsrd.cpxFid = 0;
}

void IgdsReader::reset() {
  *this = IgdsReader{};
  buf.fill(0);
  props.set("00000000");
  cellName.set("");
  text.set("");
  attptr = -1;
  type = -1;
  dim2 = 1;
  symbol = 0;
  components = 1;
  lastStart = lastType = lastFollow = 0;
  igdsStartFile();
  igdsStartPass();
}

void IGDSELM(int32_t unit, int32_t& status) {
  if (igdsrd.cpxType != 0 && igdsrd.pos >= igdsrd.cpxEnd)
    igdsrd.cpxType = igdsrd.cpxEnd = igdsrd.cpxFid = 0;
  status = 0;
  uint16_t w1 = 0, w2 = 0;
  for (;;) {
    status = readLead(unit, w1, w2);
    if (status != 0) return;
    if (!(w1 & 0x8000)) break;
    igdsrd.pos += w2;  // a deleted element is passed over whatever its count
  }
  if (w2 < kIgdsMinFollow || w2 > kIgdsMaxFollow) {
    status = -10;
    return;
  }
  igdsrd.start = igdsrd.metStart;
  igdsrd.follow = w2;
  // Zero past the element: only the words an earlier, longer element left there need it.
  std::fill(igdsrd.buf.begin() + 2 + w2, igdsrd.buf.begin() + std::max(igdsrd.bufUsed, 2 + w2), uint16_t(0));
  igdsrd.bufUsed = 2 + w2;
  igdsrd.buf[0] = w1;
  igdsrd.buf[1] = w2;
  status = 0;
  const uint16_t* body = fileWords(unit, igdsrd.pos, w2, status);
  if (status != 0) {
    igdsrd.bufUsed = kIgdsMaxWords;  // what the failed transfer left is not known
    return;
  }
  copyElement(&igdsrd.buf[2], body, std::size_t(w2) * 2);
  if constexpr (std::endian::native != std::endian::little)
    for (int32_t n = 3; n <= w2 + 2; ++n) SWI2LN(igdsrd.buf[n - 1]);
  igdsrd.pos += w2;

  // An element too short to hold the header words reads zeros past its end, from the buffer.
  bool inPlace = std::endian::native == std::endian::little && w2 >= kIgdsSymbologyWord - 2;
  decodeHeader(w1, inPlace ? body : &igdsrd.buf[2]);
  igdsrd.cellName.c.fill(' ');
  if (igdsrd.type == kIgdsCellHeader)
    R50DEC(2, std::span<uint16_t>(igdsrd.buf).subspan(kIgdsCellNameWord - 1, 2), igdsrd.cellName, 6);
  igdsrd.text.c.fill(' ');
  igdsrd.attptr = -1;

  switch (igdsrd.type) {
    case kIgdsText:
      textToFileOrder();
      break;
    case kIgdsDesignHeader:
      readUnits();
      break;
    case kIgdsCellHeader:
      status = openComplex(unit, igdsrd.symbol != 0);
      break;
    case kIgdsTextNode:
    case kIgdsComplexChain:
    case kIgdsComplexShape:
      status = openComplex(unit, igdsrd.components != 0);
      break;
    case kIgdsSurfaceHeader:
    case kIgdsSolidHeader: {
      uint16_t count = 0;
      igdsWord(kIgdsComplexCountWord, count);
      moveTo(int64_t(igdsrd.start) + kIgdsComplexCountWord + count);
      break;
    }
    case kIgdsBsplineCurveHeader:
    case kIgdsRasterHeader: {
      int32_t count = 0;
      igdsInt32(kIgdsComplexCountWord, count);
      moveTo(int64_t(igdsrd.start) + kIgdsComplexCountWord + 1 + int64_t(uint32_t(count)));
      break;
    }
    default:
      break;
  }
  if (status != 0) return;
  igdsrd.xlow = (igdsrd.xlow - igdsrd.orgx) / igdsrd.uorPerMaster;
  igdsrd.xhigh = (igdsrd.xhigh - igdsrd.orgx) / igdsrd.uorPerMaster;
  igdsrd.ylow = (igdsrd.ylow - igdsrd.orgy) / igdsrd.uorPerMaster;
  igdsrd.yhigh = (igdsrd.yhigh - igdsrd.orgy) / igdsrd.uorPerMaster;
}

void IGDSKP(int32_t unit, int32_t& position, int32_t& status) {
  status = 0;
  // A words-in-description count that overstates the description by up to 10 words still
  // ends at the right element.
  int32_t stopAt = igdsrd.cpxEnd - 10;
  while (igdsrd.pos < stopAt) {
    uint16_t w1 = 0, w2 = 0;
    status = readLead(unit, w1, w2);
    if (status != 0) break;
    igdsrd.pos += w2;
  }
  if (status == 1) {
    igdsrd.type = kIgdsEndOfDesign;
  } else if (status == 0) {
    igdsrd.cpxEnd = igdsrd.pos;
  }
  position = igdsrd.pos;
}

int32_t CELLEV() {
  for (int32_t n = 23; n <= 26; ++n) {
    uint16_t w = igdsrd.buf[n - 1];
    if (w == 0 && n < 26) continue;
    if (w == 0) return 0;
    int32_t k = std::countr_zero(w);
    int32_t level = 16 * (n - 23) + k + 1;
    return level >= 64 ? 0 : level;
  }
  return 0;
}
