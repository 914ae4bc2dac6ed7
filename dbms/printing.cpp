// The describe line and the printed value of a result column, and the servers' type names.
// Widths and formats are those the listing commands line up in columns, so they are fixed.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbms/blobs.h"
#include "dbms/queries.h"
#include "dbms/stmtarea.h"
#include "platform/dbserver/protocol.h"

namespace {
// Indexed by the absolute type code, so the order is fixed; slots 0 and 11 both read as unknown.
// Each name is padded to 12 characters to keep the nullable flag after it in line.
const char* const kTypeNames[18] = {"UNKNOWN     ", "DATE        ", "MONEY       ", "DECIMAL     ",
                                    "ZONED       ", "SMALLFLOAT  ", "DOUBLE      ", "SMALLINT    ",
                                    "INTEGER     ", "CHAR        ", "VARCHAR     ", "UNKNOWN     ",
                                    "TEXTBLOB    ", "BYTEBLOB    ", "ISODATE     ", "ISOTIME     ",
                                    "ISODATETIME ", "TINYINT     "};
// A minimum only: a longer column name is printed whole and pushes its value to the right.
constexpr int kNameWidth = 15;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  // Output beyond 1023 characters is cut, since the last byte holds the terminator.
  char buf[1024];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}
}  // namespace

// Expects the code without its sign: a nullable column's negative code would give the unknown
// name, so callers pass the absolute value.
const char* dbiTypeName(int32_t code) { return code >= 1 && code <= 17 ? kTypeNames[code] : kTypeNames[0]; }

// The describe line travels back as the message of the result; a column that cannot be found gives
// -1 and an empty message.
CsaResult dbi_icollineC(int32_t area, int32_t c) {
  CsaColumnView col;
  if (!dbiColumn(area, c, col)) return csaResult(-1, "%s", "");
  int t = std::abs(col.type);
  // For decimal types the width packs precision and scale: 2050 is 8 * 256 + 2, so p is 8 and s is
  // 2. Text types use w itself, one more than the characters shown.
  int w = col.width, p = w / 256, s = w % 256;
  const char* name = col.name.c_str();
  const char* nullable = col.type < 0 ? "YES" : "NO ";
  if (t == 2) return csaResult(0, "%-32s %3d,%-3d %s %s", name, p, 2, dbiTypeName(t), nullable);
  if (t == 3 || t == 4) return csaResult(0, "%-32s %3d,%-3d %s %s", name, p, s, dbiTypeName(t), nullable);
  if (t == 9 || t == 10) return csaResult(0, "%-32s %-7d %s %s", name, w - 1, dbiTypeName(t), nullable);
  // The 40 columns equal a 32-character name, a blank and the 7 characters of precision and scale
  // above, so type names start at the same place in all branches.
  if (t < 1 || t > 17 || t == 11) return csaResult(0, "%-40s %s ", name, "UNKNOWN     ");
  return csaResult(0, "%-40s %s %s", name, dbiTypeName(t), nullable);
}

CsaResult dbi_iprintC(int32_t area, int32_t c, int32_t plain, std::string& text) {
  text.clear();
  CsaColumnView col;
  if (!dbiColumn(area, c, col)) return csaResult(-1, "Unknown data type");
  unsigned char* seg = dbiSegment();
  std::size_t row = static_cast<std::size_t>(std::max(dbiCurrentRow(area), 0));
  const char* name = col.name.c_str();
  // Only nullable columns, marked by a negative type, are tested. This comes before the value is
  // read, so whatever the buffer holds for a null row is not printed.
  if (col.type < 0 && csa::get16(seg, col.nulls + 2 * row) < 0) {
    text = plain ? std::string(" ") : format("  %-*s  ", kNameWidth, name);
    return csaResult(0, "%s", "");
  }
  int t = std::abs(col.type);
  int w = col.width, p = w / 256, s = w % 256;
  std::size_t at = col.buffer + col.stride * row;
  double real = 0;
  // Dates lie a column stride apart, the other numeric types as doubles 8 bytes apart: row 3 of a
  // money column starts at buffer + 24.
  if (t >= 1 && t <= 6) std::memcpy(&real, seg + (t == 1 ? at : col.buffer + 8 * row), 8);
  long long ll = (t == 7 || t == 8 || t == 17) ? static_cast<long long>(dbiInteger(col, row)) : 0;
  std::string str = (t >= 9 && t <= 16) ? csa::getText(seg, at, col.stride) : std::string();
  switch (t) {
    case 1: {
      const char* d = dbi_datetextC(real);
      std::string date = d ? d : "BAD-DATE";
      text = plain ? format("%-16s", date.c_str()) : format("  %-*s  %s ", kNameWidth, name, date.c_str());
      break;
    }
    case 2:
      // Two extra places leave room for a sign and the decimal point: with p = 8, 12345.6 prints
      // as 12345.60 after two blanks.
      text = plain ? format("%*.2f", p + 2, real) : format("  %-*s [%*.2f] ", kNameWidth, name, p + 2, real);
      break;
    case 3:
    case 4:
      text = plain ? format("%*.*f", p + 2, s, real) : format("  %-*s [%*.*f] ", kNameWidth, name, p + 2, s, real);
      break;
    case 5: text = plain ? format("%15.9G", real) : format("  %-*s [%15.9G]  ", kNameWidth, name, real); break;
    // Seventeen significant digits are enough to read the same double back.
    case 6: text = plain ? format("%24.17G", real) : format("  %-*s [%24.17G] ", kNameWidth, name, real); break;
    // Six places hold -32768; the eleven of the next case hold -2147483648, and a longer bigint
    // widens the field.
    case 7: text = plain ? format("%6lld", ll) : format("  %-*s [%6lld]    ", kNameWidth, name, ll); break;
    case 8: text = plain ? format("%11lld", ll) : format("  %-*s [%11lld]   ", kNameWidth, name, ll); break;
    case 17: text = plain ? format("%4lld", ll) : format("  %-*s [%4lld]    ", kNameWidth, name, ll); break;
    case 9:
    case 10:
    case 14:
    case 15:
    case 16:
      text = plain ? format("%-*s", w - 1, str.c_str()) : format("  %-*s '%-*s'", kNameWidth, name, w - 1, str.c_str());
      break;
    case 12:
    case 13:
      text = plain ? std::string("*** Unprintable BLOB Data ***")
                   : format("  %-*s '*** Unprintable BLOB Data ***'", kNameWidth, name);
      break;
    default: text = "Unknown data type"; return csaResult(-1, "Unknown data type");
  }
  return csaResult(0, "%s", "");
}
