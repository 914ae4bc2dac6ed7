// Folding keeps quoted literals and the second bytes of double-byte characters as they are:
// code-page classes 12, 13 and 22 are double-byte.
#include "dbms/stmttext.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gvbase/codepage.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/text.h"

namespace {
// Upper case matters: dbi_itxtdateC compares these byte for byte. The index is the month less one.
const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool isLetter(unsigned char c) { return std::isalpha(c) != 0; }

// The lead bytes of two-byte characters: in code page 22 0x80-0x9F and 0xE0-0xEA; in the EUC
// pages 12 and 13 every byte with its high bit set (blanks and ASCII letters are single bytes
// there, so the letter after a blank is still folded).
bool leadsTwoBytes(int32_t page, unsigned char c) {
  if (page == 22) return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEA);
  return (page == 12 || page == 13) && c >= 0x80;
}
bool doubleByte(int32_t page) { return page == 12 || page == 13 || page == 22; }
}  // namespace

void dbi_ilowerC(char* text) {
  if (!text) return;
  int32_t page = ceucchk();
  bool twoByte = doubleByte(page);
  // inAny is true while either kind of quote is open. One kind is ignored inside the other, so the
  // two flags are never both set.
  bool inSingle = false, inDouble = false, inAny = false;
  for (std::size_t i = 0; text[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\'' && !inDouble) {
      // A doubled quote is stepped over as a pair and leaves the state alone. In 'O''BRIEN' the
      // middle pair keeps the literal open, so BRIEN is not folded. An empty literal '' likewise
      // opens nothing.
      if (text[i + 1] == '\'') {
        ++i;
        continue;
      }
      inSingle = !inSingle;
      inAny = !inAny;
    } else if (c == '"' && !inSingle) {
      if (text[i + 1] == '"') {
        ++i;
        continue;
      }
      inDouble = !inDouble;
      inAny = !inAny;
    }
    // The flag has been switched by now, so an opening quote leaves here and a closing one at the
    // next test. If a quote is never closed, the rest of the text stays as it is.
    if (inAny) continue;
    if (c == '\'' || c == '"') continue;  // a closing quote
    if (isLetter(c)) {
      text[i] = static_cast<char>(std::tolower(c));
    } else if (twoByte && leadsTwoBytes(page, c) && text[i + 1]) {
      ++i;
    }
  }
}

void dbi_iupperC(char* text) {
  if (!text) return;
  int32_t page = ceucchk();
  bool twoByte = doubleByte(page);
  for (std::size_t i = 0; text[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (isLetter(c))
      text[i] = static_cast<char>(std::toupper(c));
    else if (twoByte && leadsTwoBytes(page, c) && text[i + 1])
      ++i;
  }
}

char* dbi_iskipC(char* text) {
  while (text && (*text == ' ' || *text == '\t')) ++text;
  return text;
}

void dbi_itrimC(char* text) {
  if (!text) return;
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

void dbi_iquoteC(char* text) {
  if (!text) return;
  // Any other text is left untouched, the empty one included, since its first character is the
  // terminator.
  if (text[0] != ' ' && !std::strchr(text, '\'')) return;
  std::string q = "'";
  for (const char* p = text; *p; ++p) {
    if (*p == '\'') q += '\'';
    q += *p;
  }
  q += '\'';
  // The result replaces the text in the same buffer, so it is limited to 1023 characters plus the
  // terminator.
  if (q.size() > 1023) q.resize(1023);
  std::memcpy(text, q.c_str(), q.size() + 1);
}

void DBIQUO(Text field) {
  // A leading blank is part of the value: keep it, drop only trailing blanks.
  std::size_t n = std::min<std::size_t>(field.size(), 1023);
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\0')) --n;
  std::string buf(field.data(), n);
  // The field has a fixed width and no terminator, so the quoting runs in a zero-filled copy of
  // 1024 bytes, where the text has room to grow.
  buf.resize(1024, '\0');
  dbi_iquoteC(buf.data());
  Field::set(field, std::string(buf.c_str()));
}

int32_t dbi_idatetxtC(double date, char* text) {
  // The parts are split off in decimal: 19970305 gives year 1997, month 305 / 100 = 3 and day 5,
  // so the text is 05-MAR-97.
  long x = static_cast<long>(date);
  long year = x / 10000;
  if (year < 0) return -1;
  long month = (x - year * 10000) / 100;
  if (month < 1 || month > 12) return -1;
  long day = x - (year * 10000 + month * 100);
  if (day < 1 || day > 31) return -1;
  // The year counts from 1900 and is not cut to two digits: 2001 becomes 101. The remainder limits
  // it to five digits, which keeps the text within its 16 bytes.
  int yy = static_cast<int>((year - 1900) % 100000);
  std::snprintf(text, 16, "%.2d-%s-%.2d", static_cast<int>(day), kMonths[month - 1], yy);
  return 0;
}

int32_t dbi_itxtdateC(const char* text, double& date) {
  // Set first, so that each failing return leaves 0.
  date = 0;
  if (!text || !*text) return -1;
  std::string t(text, strnlen(text, 15));
  if (t.size() < 7) return -1;
  int month = 0;
  for (int m = 0; m < 12; ++m)
    if (t.compare(3, 3, kMonths[m]) == 0) month = m + 1;
  if (!month) return -1;
  // Day, month and year are taken from fixed positions 0, 3 and 7. For 31-DEC-101 that is 19000000
  // + 1010000 + 1200 + 31 = 20011231.
  long day = std::strtol(t.substr(0, 2).c_str(), nullptr, 10);
  long year = std::strtol(t.substr(7).c_str(), nullptr, 10);
  date = 19000000.0 + static_cast<double>(year) * 10000.0 + static_cast<double>(month) * 100.0 + static_cast<double>(day);
  return 0;
}

void dbi_ipathC(const char* file, char* dir, char* name, char* ext, int32_t len) {
  char path[1024];
  // The name is expanded once, and all three pieces are cut from that same path so that they agree
  // with each other.
  anameC(file, path, sizeof path, -17);
  edirC(path, dir, len);
  enameC(path, name, len);
  eextsnC(path, ext, len);
}
