// Text routines of the link: folding outside quotes and double-byte second bytes, quoting,
// dates both ways.
#include "dbms/stmttext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gvbase/session.h"

namespace {
// The code page is session state, so it is set for this one call and cleared afterwards to keep it
// from reaching other tests. The extra byte from resize is a terminator the string owns; returning
// c_str() drops it again.
std::string lowered(std::string s, const char* page = "") {
  gvSession().codePage = page;
  s.resize(s.size() + 1);
  dbi_ilowerC(s.data());
  gvSession().codePage.clear();
  return s.c_str();
}
}  // namespace

TEST(StatementText, FoldsOutsideQuotesOnly) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"SELECT NAME FROM Parcels WHERE OWNER = 'SMITH'", "select name from parcels where owner = 'SMITH'"},
      {"WHERE A = 'O''BRIEN X' AND B", "where a = 'O''BRIEN X' and b"},
      {"X''Y", "x''y"},
      {"\"Mixed Col\" AND", "\"Mixed Col\" and"},
      {"\"A 'B\" C 'D \"E' F", "\"A 'B\" c 'D \"E' f"},
      {"PARCELS", "parcels"},
  };
  // The cases cover a doubled quote inside a literal and outside one, and each kind of quote
  // inside the other.
  for (const auto& c : cases) EXPECT_EQ(lowered(c.in), c.out) << c.in;
}

TEST(StatementText, DoubleByteSecondBytesStay) {
  // 0x82 0x41 is one character in code page 22: the 0x41 ("A") is its second byte.
  EXPECT_EQ(lowered("A\x82" "AB", "SJIS"), "a\x82" "Ab");
  // The same bytes without a code page: 0x82 no longer leads a pair, so the A after it is folded
  // too.
  EXPECT_EQ(lowered("A\x82" "AB"), "a\x82" "ab");
  // In an EUC page a high byte leads; blanks and ASCII letters stay single bytes.
  EXPECT_EQ(lowered("SELECT \xA4" "A X", "EUC_JP"), "select \xA4" "A x");
  gvSession().codePage = "SJIS";
  // Upper-casing has the same rule: the last a is a second byte and stays lower case.
  std::string u = "ab\x82" "a";
  dbi_iupperC(u.data());
  gvSession().codePage.clear();
  EXPECT_EQ(u, "AB\x82" "a");
}

TEST(StatementText, QuotesBlanksAndTrims) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"O'Brien", "'O''Brien'"}, {" lead", "' lead'"}, {"plain", "plain"}, {"", ""}};
  // The first two cases each meet one condition for quoting, and the last two meet neither and
  // must come back unchanged.
  for (const auto& c : cases) {
    char buf[1024] = {};
    std::snprintf(buf, sizeof buf, "%s", c.in);
    dbi_iquoteC(buf);
    EXPECT_STREQ(buf, c.out) << c.in;
  }
  char f[12];
  // All 12 bytes are filled and there is no terminator, as in a real fixed-width field. The 4
  // characters of it's grow to 7 when quoted, and 5 blanks pad the result.
  std::memcpy(f, "it's       ", 11);
  f[11] = ' ';
  DBIQUO(Text(f, 12));
  EXPECT_EQ(std::string(f, 12), "'it''s'     ");
  char t[] = "name   ";
  dbi_itrimC(t);
  EXPECT_STREQ(t, "name");
  char s[] = " \t x";
  EXPECT_STREQ(dbi_iskipC(s), "x");
}

TEST(StatementText, DatesBothWays) {
  const struct {
    double number;
    int32_t status;
    const char* text;
  } cases[] = {{19970305, 0, "05-MAR-97"}, {20011231, 0, "31-DEC-101"}, {19971305, -1, ""},
               {19970300, -1, ""}, {-10000, -1, ""}};
  // The failing numbers are a month of 13, a day of 0 and a negative year. Their text is not
  // compared, as it has no meaning after -1.
  for (const auto& c : cases) {
    char text[16] = {};
    EXPECT_EQ(dbi_idatetxtC(c.number, text), c.status) << c.number;
    if (c.status == 0) {
      EXPECT_STREQ(text, c.text);
    }
  }
  double d = 1;
  EXPECT_EQ(dbi_itxtdateC("05-MAR-97", d), 0);
  EXPECT_EQ(d, 19970305);
  // A three-digit year has to survive the way back, since 2001 is written as 101.
  EXPECT_EQ(dbi_itxtdateC("31-DEC-101", d), 0);
  EXPECT_EQ(d, 20011231);
  // Month names match in upper case only. The number still holds the previous date here, so the
  // next check shows that a failure resets it to 0.
  EXPECT_EQ(dbi_itxtdateC("05-mar-97", d), -1);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(dbi_itxtdateC("", d), -1);
}

TEST(StatementText, PathPieces) {
  char dir[64], name[64], ext[64];
  dbi_ipathC("/data/gis/parcels.dbf", dir, name, ext, 64);
  // The directory comes back without its closing slash, while the extension keeps its dot.
  EXPECT_STREQ(dir, "/data/gis");
  EXPECT_STREQ(name, "parcels");
  EXPECT_STREQ(ext, ".dbf");
}
