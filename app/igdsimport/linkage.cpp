// Attribute linkages of a taken element: decoded into the DMRS, DATA and USER lists (ITEM) and
// copied undecoded into the linkage word file beside the coverage (FILE). A record of the file
// is N then the N linkage words; an element's pointer is the word offset of its N.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "app/igdscore/igdscore.h"
#include "app/igdsimport/igdsimport.h"
#include "platform/gvbase/byteorder.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/wordfile.h"

IgdsLinks igdslnk;

void IgdsLinks::clearLists() { ndmrs = ndata = nuser = nblock = 0; }

void IgdsLinks::reset() { *this = IgdsLinks{}; }

namespace {

// Four lower-case hexadecimal digits of a word, as "%04x" writes them.
void hexDigits(uint32_t w, char* out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int d = 0; d < 4; ++d) out[d] = kDigits[(w >> (12 - 4 * d)) & 0xFu];
}

void hex4(uint16_t w, Chars<4>& text) {
  char b[4];
  hexDigits(w, b);
  text.set(std::string_view(b, 4));
}

// A word of the element, 0 beyond it (a linkage that claims more words than are left).
uint16_t word(int32_t n) {
  uint16_t w = 0;
  igdsWord(n, w);
  return w;
}

enum class Walk { Done, Stop, Abandon };

// Decodes the linkages of the area into the lists.
Walk decode(int32_t first, int32_t& status) {
  IgdsLinks& l = igdslnk;
  l.clearLists();
  int32_t last = igdsLength();
  bool decoded = false;
  for (int32_t n = first; n < last;) {
    int32_t length = 0;
    LinkKind kind = igdsLinkKind(n, length);
    uint16_t h = word(n);
    switch (kind) {
      case LinkKind::Dmrs: {
        if (l.ndmrs >= IgdsLinks::kMax) {
          NONFTL("DMRS: Item level too large.");
          return Walk::Stop;
        }
        DmrsLink& d = l.dmrs[static_cast<std::size_t>(l.ndmrs)];
        hex4(h, d.header);
        d.entity = int16_t(word(n + 1));
        d.occur = word(n + 2) + 65536 * (word(n + 3) & 0xFF);
        if (h != 0 || d.entity != 0 || d.occur != 0) ++l.ndmrs;
        break;
      }
      case LinkKind::Data: {
        if (l.ndata >= IgdsLinks::kMax) {
          NONFTL("DATA: Item level too large.");
          return Walk::Stop;
        }
        DataLink& d = l.data[static_cast<std::size_t>(l.ndata++)];
        hex4(h, d.header);
        d.primary = int16_t(word(n + 1));
        d.secondary = int16_t(word(n + 2));
        d.entity = int16_t(word(n + 3));
        d.mslink = int32_t(uint32_t(word(n + 4)) | (uint32_t(word(n + 5)) << 16));
        break;
      }
      case LinkKind::User: {
        if (l.nuser >= IgdsLinks::kMax) {
          NONFTL("USER: Item level too large.");
          return Walk::Stop;
        }
        UserLink& u = l.user[static_cast<std::size_t>(l.nuser++)];
        hex4(h, u.header);
        u.follow = h & 0xFF;
        for (int32_t b = 0; b < u.follow / 4 + 1; ++b) {
          if (l.nblock >= IgdsLinks::kMax) {
            NONFTL("USER: Too many FOUR-WORD-BLOCK.");
            return Walk::Stop;
          }
          std::array<int32_t, 4> v{};
          for (int32_t k = 0; k < 4; ++k) {
            int32_t at = 4 * b + k;  // word of the linkage
            // Words are signed here, so a word 0xFFFF reads as a word beyond the linkage.
            v[static_cast<std::size_t>(k)] =
                at < length && n + at <= last ? int16_t(word(n + at)) : -1;
          }
          igdsBlockText(v, l.block[static_cast<std::size_t>(l.nblock++)]);
        }
        break;
      }
      case LinkKind::Unknown:
        status = -2;
        if ((h & 0xFF) > 2 && length % 4 == 0) {  // sized like a linkage: passed over
          n += length;
          continue;
        }
        [[fallthrough]];
      case LinkKind::BadUser:
        status = -2;
        igdsrd.attptr = -1;
        return decoded ? Walk::Stop : Walk::Abandon;
    }
    decoded = true;
    n += length;
  }
  return Walk::Done;
}

}  // namespace

namespace {
// The four words of a linkage block as fixed columns, one word a column (decimal: "%6u";
// hexadecimal: "%04x "), digits written directly; trailing -1 words (not present) become blank
// columns of the same width.
void blockColumns(std::span<const int32_t, 4> v, bool hex, Text text) {
  int32_t kept = 4;
  while (kept > 0 && v[static_cast<std::size_t>(kept - 1)] == -1) --kept;
  const std::size_t width = hex ? 5 : 6;
  char s[24];
  std::fill(s, s + 4 * width, ' ');
  for (int32_t k = 0; k < kept; ++k) {
    uint32_t u = static_cast<uint32_t>(v[static_cast<std::size_t>(k)]) & 0xFFFFu;
    char* col = s + static_cast<std::size_t>(k) * width;
    if (hex) {
      hexDigits(u, col);
    } else {
      char* at = col + width;  // at most five digits: the column always has a blank first
      do {
        *--at = static_cast<char>('0' + u % 10);
        u /= 10;
      } while (u != 0);
    }
  }
  Field::set(text, std::string_view(s, 4 * width));
}
}  // namespace

void igdsBlockText(std::span<const int32_t, 4> v, Text text) { blockColumns(v, false, text); }

void igdsBlockHex(std::span<const int32_t, 4> v, Text text) { blockColumns(v, true, text); }

void IGDSLNK(int32_t& status) {
  MESRTN("IGDSLNK");
  status = 0;
  uint16_t index = 0;
  igdsWord(16, index);
  int32_t first = index + 17;
  int32_t n = igdsrd.follow - index - 14;
  if (n <= 0 || n % 4 != 0) {
    igdsrd.attptr = -1;
    status = -1;
    return;
  }
  if (igdsopt.item && decode(first, status) == Walk::Abandon) return;
  if (!igdsopt.file) return;
  IgdsLinks& l = igdslnk;
  igdsrd.attptr = l.nextWord - 1;
  std::vector<uint16_t> rec;
  rec.reserve(static_cast<std::size_t>(n) + 1);
  rec.push_back(uint16_t(n));
  for (int32_t k = 0; k < n; ++k) rec.push_back(word(first + k));
  for (uint16_t& w : rec) SWI2NL(w);
  int32_t st = l.unit < 0 ? kWfNoUnit : 0;
  if (st == 0) MXFER(l.unit, l.nextWord, 1, rec, n + 1, st);
  if (st != 0) {
    MESINT(st);
    NONFTL("Error %1% writing to .ALINK file");
    status = -3;
  }
  l.nextWord += n + 1;
}

std::string igdsLinkFileName(CText cover) {
  std::string base = gvExpandName(Field::view(cover), -5) + ".alink";
  return gvExpandName(base, -17);
}

int32_t igdsLinkFileCreate(CText cover) {
  IgdsLinks& l = igdslnk;
  l.name = igdsLinkFileName(cover);
  l.nextWord = 1;
  int32_t st = 0;
  MCREAT(l.unit, Field::of(l.name), st);
  if (st != 0) l.unit = -1;
  return st;
}

void igdsLinkFileClose(bool remove) {
  IgdsLinks& l = igdslnk;
  if (l.unit >= 0) MCLOSE(l.unit);
  l.unit = -1;
  if (remove && !l.name.empty()) {
    int32_t st = 0;
    MDELET(Field::of(l.name), st);
  }
}
