// Queries: an arbitrary select on an external database read column by column in TABLO terms.
// A query is a statement area opened with dbi_openC; its blob columns keep their files (the
// query flag of the blob block), and BLOBLOCATION says where they are made.
#include "dbms/queries.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbms/blobs.h"
#include "dbms/stmtarea.h"
#include "dbms/stmttext.h"
#include "platform/dbserver/protocol.h"
#include "platform/gvbase/messages.h"

namespace {
// A field's text up to `max` characters, trailing blanks removed.
std::string fieldText(CText f, std::size_t max) {
  // The text is cut at the first NUL before blanks are trimmed, so blanks in front of the NUL go
  // too. Leading blanks stay, and an all-blank field gives an empty string.
  std::string s(f.data(), std::min(f.size(), max));
  std::size_t nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
// Takes the code without its sign; a nullable blob's negative code would not match.
bool isBlob(int t) { return t == 12 || t == 13; }
}  // namespace

// On failure the message is shown, status is negative, and id and count keep their old values. On
// success the result's status is the area number that the other query calls take as id.
void DBIQOP(int32_t& id, CText database, CText query, int32_t& count, int32_t& status) {
  std::string db = fieldText(database, 33);
  std::vector<char> name(db.begin(), db.end());
  name.push_back('\0');
  std::string text = fieldText(query, 4098);
  CsaResult r = dbi_openC(name.data(), text.c_str());
  if (r.status < 0) {
    informC(r.message);
    status = r.status;
    return;
  }
  id = r.status;
  status = 0;
  count = dbiColumnCount(id, true);
  // The query flag is a single 16-bit word at offset 2 of the area's blob block, so marking it
  // once, at the first blob column, is enough.
  for (int32_t c = 0; c < count; ++c) {
    CsaColumnView col;
    if (!dbiColumn(id, c, col) || !isBlob(std::abs(col.type))) continue;
    long long block = dbiBlobBlock(id);
    if (block >= 0) csa::put16(dbiSegment(), static_cast<std::size_t>(block) + 2, 1);
    break;
  }
}

// An invalid id or column leaves both outputs untouched. An unknown type or fewer than five words
// still sets the name but leaves d alone.
void DBIQCD(const int32_t& id, const int32_t& column, Text name, std::span<int32_t> d) {
  CsaColumnView col;
  if (!dbiValid(id) || !dbiColumn(id, column, col)) return;
  Field::set(name, col.name);
  int t = std::abs(col.type);
  int w = col.width, p = w / 256, s = w % 256;
  int32_t width = 0, type = 0, decimals = -1, out = 0;
  switch (t) {
    case 1: width = 8, type = 1, decimals = -1, out = 10; break;
    case 2: width = std::min(p + 2, 16), type = 4, decimals = 2, out = width; break;
    case 3:
    case 4:
      // Examples: precision 15 becomes an 8-byte real; precision 9 with scale 0 an integer 10
      // wide; precision 10 with scale 2 a decimal 12 wide.
      if (p > 14) width = 8, type = 6, decimals = s, out = 18;
      else if (s == 0 && p < 10) width = p + 1, type = 3, decimals = -1, out = p + 1;
      else width = p + 2, type = 4, decimals = s, out = p + 2;
      break;
    case 5: width = 4, type = 6, decimals = 3, out = 12; break;
    case 6: width = 8, type = 6, decimals = 5, out = 18; break;
    case 7:
    case 17: width = 2, type = 5, decimals = -1, out = 5; break;
    // A bigint column (width 8) is an integer item of up to 20 characters.
    case 8: col.stride == 8 ? (width = 20, type = 3, decimals = -1, out = 20) : (width = 4, type = 5, decimals = -1, out = 10); break;
    case 9:
    case 10:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: width = w - 1, type = 2, decimals = -1, out = w; break;
    default: informC("Unknown Data Type"); return;
  }
  if (d.size() < 5) return;
  d[0] = column, d[1] = width, d[2] = type, d[3] = decimals, d[4] = out;
}

void DBIQBL(const int32_t& id, const int32_t& column, const int32_t&, CText optionf, int32_t& status) {
  status = 0;
  std::string option = fieldText(optionf, 128);
  std::string folded = option;
  dbi_ilowerC(folded.data());
  // Only the start is compared, in lower case. Other options are ignored with status 0.
  if (folded.rfind("blobl", 0) != 0) return;
  CsaColumnView col;
  if (!dbiValid(id) || !dbiColumn(id, column, col) || !isBlob(std::abs(col.type))) {
    nonftlC("Illegal specification: BLOBLOCATION - DBMS column is not of type BLOB");
    status = -1;
    return;
  }
  std::size_t blank = option.find(' ');
  if (blank == std::string::npos) return;
  std::string location = option.substr(blank);
  // The field was already trimmed at its end, so something other than a blank follows and the
  // search cannot fail.
  location.erase(0, location.find_first_not_of(' '));
  long long block = dbiBlobBlock(id);
  int16_t n = block < 0 ? 0 : csa::get16(dbiSegment(), static_cast<std::size_t>(block));
  int e = 0;
  // Entries of 136 bytes start at offset 6, each with its column number first and its locator 4
  // bytes in. Entry 2 is thus at 278 and its locator at 282. Without a block n is 0 and the column
  // counts as not found.
  while (e < n && csa::get16(dbiSegment(), static_cast<std::size_t>(block) + 6 + 136 * static_cast<std::size_t>(e)) != column)
    ++e;
  if (e >= n) {
    nonftlC("Unable to find blob locator for this column.");
    status = -1;
    return;
  }
  if (location.empty() || location.size() >= 133) return;
  char locator[133] = {};
  // A trailing slash means a directory: /data/ with column NOTES gives /data/notes. Anything else
  // is passed on as the whole location.
  if (location.back() == '/') {
    // Only the column's name is folded: the directory keeps its case (file names are
    // case-sensitive here).
    std::string name = col.name;
    dbi_ilowerC(name.data());
    std::string path = location + name;
    bloblcC(locator, path.c_str(), std::abs(col.type) == 12 ? 0 : 1);
  } else {
    bloblcC(locator, location.c_str(), 2);
  }
  csa::putText(dbiSegment(), static_cast<std::size_t>(block) + 6 + 136 * static_cast<std::size_t>(e) + 4, 132, locator);
}

int32_t DBIQNX(const int32_t& id, int32_t& status) {
  CsaResult r = dbi_inextC(id);
  if (r.status < 0) informC(r.message);
  status = r.status;
  return status;
}

// Both outputs are cleared first, so an invalid column or a null returns zero and blanks.
void DBIQVL(const int32_t& id, const int32_t& column, std::span<const int32_t> item, double& number, Text text) {
  number = 0;
  Field::blank(text);
  CsaColumnView col;
  if (!dbiValid(id) || !dbiColumn(id, column, col)) return;
  unsigned char* seg = dbiSegment();
  std::size_t row = static_cast<std::size_t>(std::max(dbiCurrentRow(id), 0));
  if (col.type < 0 && csa::get16(seg, col.nulls + 2 * row) < 0) return;
  int t = std::abs(col.type);
  std::string value;
  bool cut = false;
  if (t == 1) std::memcpy(&number, seg + col.buffer + col.stride * row, 8);
  else if (t >= 2 && t <= 6) std::memcpy(&number, seg + col.buffer + 8 * row, 8);
  else if (t == 7 || t == 8 || t == 17) number = static_cast<double>(dbiInteger(col, row));
  else if ((t >= 9 && t <= 10) || (t >= 12 && t <= 16)) {
    value = csa::getText(seg, col.buffer + col.stride * row, col.stride);
    // A positive indicator: the server had to cut a longer value to its buffer.
    cut = csa::get16(seg, col.nulls + 2 * row) > 0;
  } else {
    informC("Unknown data type");
  }
  // The whole value up to the receiving field.
  if (value.size() > text.size()) cut = true;
  if (cut) informC("Input String - truncated");
  // DBIQCD reports type 1 in this word for date columns. For such an item the ISO text is also
  // turned into a number: 2024-03-15 gives 20240315, and a time of day is dropped.
  if (item.size() > 2 && item[2] == 1 && (t == 14 || t == 16)) {
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0, frac = 0;
    if (t == 14) std::sscanf(value.c_str(), "%d-%d-%d", &y, &m, &d);
    else std::sscanf(value.c_str(), "%d-%d-%d %d:%d:%d.%d", &y, &m, &d, &hh, &mm, &ss, &frac);
    // The year is made positive so that month and day add to its size before the sign returns:
    // -0044-03-15 gives -440315.
    number = std::abs(y) * 10000.0 + m * 100.0 + d;
    if (y < 0) number = -number;
  }
  Field::set(text, value);
}

void DBIQCL(const int32_t& id) { dbi_icloseC(id); }
