// TABLO items: definitions (TBLADI) and the encoding of values into a row's columns. Binary
// items are little-endian integers of 1, 2 or 4 bytes, float items 4- or 8-byte IEEE reals,
// integer and numeric items right-justified digits, dates "yyyymmdd", characters blank-padded.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "platform/gvbase/bytes.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/itemenc.h"
#include "platform/gvfeat/tabdir.h"

using namespace gvfeat;

// Checks item layouts, adds items to a table's rows, and converts between a value and its bytes in
// a row. Encoding takes two steps: tblEncoding checks an item against the buffer length, then
// tblEncode writes through the result with no bounds check of its own, so one TblEncoding can
// serve many rows of that length. Decoding goes from TBLDEC through tblItemValue, which repeats
// the layout checks. Both directions lean on the width rules here, since the binary and float
// branches choose a representation by width alone. Item starts count from 1, encoding offsets from
// 0.
bool gvfeat::itemWidthFits(int32_t type, int32_t width) {
  switch (type) {
    case kTblDate: return width == 8;
    case kTblChar: return width >= 1 && width <= 4096;
    case kTblInt: return width >= 1 && width <= 16;
    case kTblNum: return width >= 1 && width <= 32;
    case kTblBin: return width == 1 || width == 2 || width == 4;
    case kTblFloat: return width == 4 || width == 8;
    default: return false;
  }
}

namespace {
bool widthFits(int32_t type, int32_t width) { return itemWidthFits(type, width); }

// Binary items are little-endian signed integers of 1, 2 or 4 bytes (the width checked by
// widthFits); the value is in range for the width.
void putBinary(std::span<char> f, int32_t v) {
  if (f.size() == 1) f[0] = static_cast<char>(static_cast<int8_t>(v));
  else if (f.size() == 2) gvPutBytes(f, 0, ByteOrder::Little, static_cast<int16_t>(v));
  else gvPutBytes(f, 0, ByteOrder::Little, v);
}
// The signed narrow types carry the sign into the result: byte 0xFF gives -1, not 255.
double binaryOf(std::span<const char> f) {
  if (f.size() == 1) return static_cast<int8_t>(f[0]);
  if (f.size() == 2) {
    int16_t v = 0;
    gvGetBytes(f, 0, ByteOrder::Little, v);
    return v;
  }
  int32_t v = 0;
  gvGetBytes(f, 0, ByteOrder::Little, v);
  return v;
}

// Right-justifies s in the field; false (field of '*') when it does not fit.
bool putDigits(char* f, int32_t w, std::string_view s) {
  if (static_cast<int32_t>(s.size()) > w) {
    std::memset(f, '*', static_cast<std::size_t>(w));
    return false;
  }
  std::memset(f, ' ', static_cast<std::size_t>(w));
  // With w = 6 and s = "42", four blanks stay in front and the digits land at f + 4. An empty s
  // leaves the field blank, which is how an absent date is stored.
  std::memcpy(f + w - static_cast<int32_t>(s.size()), s.data(), s.size());
  return true;
}

// "%.*f" of the value into b (64 bytes): to_chars gives printf's digits for a finite value;
// printf itself does the rest (and what does not fit, which it cuts at the buffer as it always
// did). A whole number below 2^53 takes the integer conversion, the same digits.
std::string_view fixedTo(char (&b)[64], double v, int32_t dec) {
  int32_t d = std::clamp<int32_t>(dec, 0, kMaxDecimals);
  // Negative zero is kept out because the integer conversion would drop the sign that printf
  // prints. NaN fails the comparison with its own trunc, and infinity fails the 2^53 bound.
  if (d == 0 && v == std::trunc(v) && std::fabs(v) < 9007199254740992.0 && !(v == 0 && std::signbit(v))) {
    auto r = std::to_chars(b, b + sizeof b, static_cast<int64_t>(v));
    return std::string_view(b, static_cast<std::size_t>(r.ptr - b));
  }
  if (std::isfinite(v)) {
    // One byte is held back so that this path and snprintf, which needs it for the terminator,
    // share a limit of 63 characters.
    auto r = std::to_chars(b, b + sizeof b - 1, v, std::chars_format::fixed, d);
    if (r.ec == std::errc()) return std::string_view(b, static_cast<std::size_t>(r.ptr - b));
  }
  std::snprintf(b, sizeof b, "%.*f", d, v);
  return std::string_view(b);
}
std::string fixed(double v, int32_t dec) {
  char b[64];
  // The view points into the local b, so the text must be copied out before returning.
  return std::string(fixedTo(b, v, dec));
}
}  // namespace

// Status is 0 on success, -3 when the table cannot be had for writing, -2 for bad arguments or a
// bad position, and -1 for a name already in use. The table is changed after the checks of the
// chosen branch, so a refused call leaves the layout as it was.
void TBLADI(const int32_t& h, const int32_t& redef, CText name, CText alt1, CText alt2,
            const int32_t& type, const int32_t& width, const int32_t& outWidth,
            const int32_t& decimals, const int32_t&, const int32_t&, const int32_t&, const int32_t&,
            const int32_t&, const int32_t&, const int32_t& start, int32_t& status) {
  TableData* t = writableDataOf(h);
  if (!t) {
    status = -3;
    return;
  }
  std::string n = upper(trimmed(name));
  if (n.empty() || n.size() > 16 || !widthFits(type, width) || outWidth < 0 ||
      outWidth > kMaxOutWidth || decimals < -1 || decimals > kMaxDecimals) {
    status = -2;
    return;
  }
  for (const auto& it : t->items)
    if (upper(it.name) == n) {
      status = -1;
      return;
    }
  TblItemDef it;
  it.name = n, it.alt1 = trimmed(alt1), it.alt2 = trimmed(alt2);
  it.type = type, it.width = width, it.outWidth = outWidth > 0 ? outWidth : width;
  it.decimals = decimals, it.redefined = redef == 1 ? 1 : 0;
  if (it.redefined) {
    // A redefined item overlays columns that an earlier item already holds.
    if (start < 1 || start - 1 + width > t->reclen) {
      status = -2;
      return;
    }
    it.start = start;
  } else if (t->ownEnd >= 0 && t->count == 0 && start == 0) {
    // A table defined from a template: the caller's own items stand in front of the template's.
    it.start = t->ownEnd + 1;
    // The new item takes the columns just after the caller's own, and what lies beyond moves up.
    // With ownEnd 4 and width 3, it starts at 5, a template item at 5 moves to 8, and ownEnd
    // becomes 7. No stored bytes need moving because this branch requires count to be 0.
    for (auto& other : t->items)
      if (other.start > t->ownEnd) other.start += width;
    t->ownEnd += width;
    t->reclen += width;
  } else {
    // A start of zero or below appends right after the last column; one beyond the row's end
    // leaves a gap. A start inside the existing columns is refused below, as overlaying them takes
    // a redefined item.
    it.start = start > t->reclen ? start : t->reclen + 1;
    if (start > 0 && start <= t->reclen) {
      status = -2;
      return;
    }
    // With reclen 10, start 13 and width 4, newlen is 16: each row keeps its 10 bytes, then gets 2
    // blanks for the gap and 4 fill bytes.
    int32_t newlen = it.start - 1 + width;
    // Rows already stored grow by the new columns, blank (or zero for binary and float).
    SpillBytes rows;
    std::vector<char> row(static_cast<std::size_t>(t->reclen));
    // Blanks would not read as zero in a binary item: four of them decode to 538976288.
    char fill = (type == kTblBin || type == kTblFloat) ? '\0' : ' ';
    for (int32_t r = 0; r < t->count; ++r) {
      // Rows lie back to back at the old length, so reclen must not change until this loop is
      // done.
      t->rows.read(static_cast<std::size_t>(r) * row.size(), row.data(), row.size());
      rows.append(row.data(), row.size());
      rows.appendFill(' ', static_cast<std::size_t>(newlen - t->reclen - width));
      rows.appendFill(fill, static_cast<std::size_t>(width));
    }
    t->rows = std::move(rows);
    t->reclen = newlen;
  }
  // Keeps the list in column order for a template table: the new own item goes before the first
  // item that starts after it, redefined ones not counted. ownEnd already includes the new item
  // here.
  if (!it.redefined && t->ownEnd >= 0 && it.start <= t->ownEnd) {
    auto pos = std::find_if(t->items.begin(), t->items.end(), [&](const TblItemDef& o) { return o.start > it.start && !o.redefined; });
    t->items.insert(pos, it);
  } else {
    t->items.push_back(it);
  }
  status = 0;
}

TblEncoding tblEncoding(const TblItem& item, int32_t buflen) {
  TblEncoding e;
  // A negative length counts as 0; cast directly, it would become a huge limit and let the check
  // below pass.
  std::size_t lim = static_cast<std::size_t>(std::max<int32_t>(buflen, 0));
  if (item.start < 1 || item.width < 1 || static_cast<std::size_t>(item.start - 1 + item.width) > lim ||
      !widthFits(item.type, item.width))
    return e;
  e.offset = item.start - 1;
  e.width = item.width;
  e.type = item.type;
  e.decimals = std::clamp<int32_t>(item.decimals, 0, kMaxDecimals);
  e.status = 0;
  return e;
}

namespace {
void putChars(char* f, int32_t w, const char* text, std::size_t n) {
  n = std::min(n, static_cast<std::size_t>(w));
  std::memset(f, ' ', static_cast<std::size_t>(w));
  if (n == 0) return;  // an empty text may have no data at all
  std::memcpy(f, text, n);
  // Turns NUL bytes into blanks, so "ab", NUL, "d" is stored as "ab d". Each search resumes at the
  // byte just blanked, with the count cut to what remains of the n copied bytes.
  for (char* z = static_cast<char*>(std::memchr(f, '\0', n)); z;
       z = static_cast<char*>(std::memchr(z, '\0', n - static_cast<std::size_t>(z - f))))
    *z = ' ';
}
}  // namespace

// The row must hold at least offset + width bytes. Status -1 means an unusable encoding, -2 a
// value the item cannot hold. After -2, a number with too many digits leaves asterisks in the
// field, while a non-finite value, a bad date or an out-of-range binary value leaves the old
// bytes.
void tblEncode(const TblEncoding& e, double value, CText text, int32_t textlen, char* row,
               int32_t& status) {
  if (e.status != 0) {
    status = -1;
    return;
  }
  char* f = row + e.offset;
  int32_t w = e.width;
  status = 0;
  switch (e.type) {
    case kTblChar:
      putChars(f, w, text.data(), std::min(text.size(), static_cast<std::size_t>(std::max<int32_t>(textlen, 0))));
      return;
    case kTblDate: {
      std::string s = trimmed(text.first(std::min(text.size(), static_cast<std::size_t>(std::max<int32_t>(textlen, 0)))));
      // Text takes precedence over the value: 20240131.0 is used when the text is blank, and a
      // zero value then gives a blank date.
      if (s.empty()) s = value == 0 ? std::string() : fixed(std::trunc(value), 0);
      if (s.size() > 8 || s.find_first_not_of("0123456789") != std::string::npos) {
        status = -2;
        return;
      }
      putDigits(f, w, s);
      return;
    }
    case kTblInt: {
      char b[64];
      // The finite test comes first because "inf" or "nan" could fit the width and be stored as if
      // it were digits. Halves round away from zero, so 2.5 is stored as 3.
      if (!std::isfinite(value) || !putDigits(f, w, fixedTo(b, std::round(value), 0))) status = -2;
      return;
    }
    case kTblNum: {
      char b[64];
      if (!std::isfinite(value) || !putDigits(f, w, fixedTo(b, value, e.decimals))) status = -2;
      return;
    }
    case kTblBin: {
      double r = std::round(value);
      double lo = w == 1 ? -128.0 : w == 2 ? -32768.0 : -2147483648.0;
      double hi = -lo - 1;
      // Written as a negated range test so that NaN is refused too. Rounding comes first: in one
      // byte 127.4 fits as 127, but 127.5 becomes 128 and is refused.
      if (!(r >= lo && r <= hi)) {
        status = -2;
        return;
      }
      putBinary(std::span<char>(f, static_cast<std::size_t>(w)), static_cast<int32_t>(r));
      return;
    }
    case kTblFloat: {
      std::span<char> out(f, static_cast<std::size_t>(w));
      if (w == 4) gvPutBytes(out, 0, ByteOrder::Little, static_cast<float>(value));
      else gvPutBytes(out, 0, ByteOrder::Little, value);
      return;
    }
    default:
      status = -1;
  }
}

// Every int32_t is exact in a double, so nothing is lost on the way. With no text, a date item
// takes the value's digits and a character item becomes blank.
void tblEncodeIntOther(const TblEncoding& e, int32_t value, char* row, int32_t& status) {
  tblEncode(e, static_cast<double>(value), CText(), 0, row, status);
}

void tblEncodeTextOther(const TblEncoding& e, std::string_view text, char* row, int32_t& status) {
  if (e.status == 0 && e.type == kTblChar) {
    status = 0;
    putChars(row + e.offset, e.width, text.data(), text.size());
    return;
  }
  tblEncode(e, 0, CText(text.data(), text.size()), static_cast<int32_t>(text.size()), row, status);
}

void TBLENC(const TblItem& item, const double& value, CText text, const int32_t& textlen,
            const int32_t& buflen, Text buf, int32_t& status) {
  // Uses the smaller of the stated length and the real buffer size, so an overstated buflen cannot
  // carry the write past the buffer.
  std::size_t lim = std::min(buf.size(), static_cast<std::size_t>(std::max<int32_t>(buflen, 0)));
  tblEncode(tblEncoding(item, static_cast<int32_t>(lim)), value, text, textlen, buf.data(), status);
}

// Status -1 means the item does not fit the buffer or has an unusable type or width, with value 0;
// -2 means the field's text is not wholly a number. A character item gives 0 with status 0.
void tblItemValue(CText buf, const int32_t& buflen, const TblItem& item, double& value, int32_t& status) {
  value = 0;
  std::size_t lim = std::min(buf.size(), static_cast<std::size_t>(std::max<int32_t>(buflen, 0)));
  if (item.start < 1 || item.width < 1 || static_cast<std::size_t>(item.start - 1 + item.width) > lim ||
      !widthFits(item.type, item.width)) {
    status = -1;
    return;
  }
  const char* f = buf.data() + item.start - 1;
  auto w = static_cast<std::size_t>(item.width);
  status = 0;
  switch (item.type) {
    case kTblChar:
      return;
    case kTblDate:
    case kTblInt:
    case kTblNum: {
      std::string_view t = Field::view(CText(f, w));
      std::size_t lead = t.find_first_not_of(' ');
      // An all-blank field reads as 0 with status 0, so it cannot be told from a stored zero here.
      if (lead == std::string_view::npos) return;
      t.remove_prefix(lead);
      // Whole numbers of up to 15 digits (exact in a double) summed digit by digit; other plain
      // decimal numbers through from_chars (it rounds as strtod does); anything else, and
      // values out of its range, through strtod.
      {
        const std::size_t first = t[0] == '-' ? 1 : 0;
        std::size_t i = first;
        int64_t n = 0;
        while (i < t.size() && i - first < 15 && t[i] >= '0' && t[i] <= '9') n = n * 10 + (t[i++] - '0');
        // A lone "-" or a 16th digit fails this test and goes on to the slower conversions.
        if (i == t.size() && i > first) {
          const bool neg = first == 1;
          // Negating after the conversion keeps "-0" as negative zero, which an integer would
          // lose.
          value = neg ? -static_cast<double>(n) : static_cast<double>(n);
          return;
        }
      }
      if (t[0] != '+' && t.find_first_not_of("0123456789.-eE") == std::string_view::npos) {
        double v = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ec == std::errc() && r.ptr == t.data() + t.size()) {
          value = v;
          return;
        }
      }
      // strtod needs a terminating NUL, which the view into the row does not have. For "12x" it
      // leaves 12 in value, and the unread "x" sets status -2.
      std::string z(t);
      char* end = nullptr;
      value = std::strtod(z.c_str(), &end);
      if (!end || *end != '\0') status = -2;
      return;
    }
    case kTblBin:
      value = binaryOf(std::span<const char>(f, w));
      return;
    case kTblFloat: {
      Get g(reinterpret_cast<const uint8_t*>(f), w);
      value = w == 4 ? g.f32() : g.f64();
      return;
    }
    default:
      status = -1;
      return;
  }
}

void TBLDEC(CText buf, const int32_t& buflen, const TblItem& item, double& value, Text text,
            int32_t& status) {
  Field::blank(text);
  tblItemValue(buf, buflen, item, value, status);
  // Status -2 goes on, so a field whose digits do not parse still returns its raw text.
  if (status == -1) return;
  const char* f = buf.data() + item.start - 1;
  int32_t w = item.width;
  if (item.type == kTblChar || item.type == kTblDate || item.type == kTblInt || item.type == kTblNum) {
    Field::set(text, std::string_view(f, static_cast<std::size_t>(w)));
    return;
  }
  std::string s = fixed(value, item.type == kTblBin ? 0 : item.decimals);
  int32_t ow = std::min<int32_t>(item.outWidth > 0 ? item.outWidth : w, static_cast<int32_t>(text.size()));
  // Right-justifies in the output width: 7.5 with 2 decimals and width 8 becomes four blanks and
  // "7.50". A longer number gets no padding and is passed on whole.
  std::string out(static_cast<std::size_t>(std::max<int32_t>(ow - static_cast<int32_t>(s.size()), 0)), ' ');
  Field::set(text, out + s);
}
