// The menu-file layer: logical lines and their counts, header checks and their messages,
// packed unit values and lookups of stored menus by type.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gvbase/resets.h"
#include "tests/support/gavtest.h"
#include "zml/encsys/encsys.h"
#include "zml/mnmenu/menufile.h"
#include "zml/mnmenu/menustore.h"
#include "zml/zml/strpool.h"

namespace {
// Drives the menu-file layer through real files: each test writes small menus into a temporary
// directory, opens them with MNOPEN and reads them with MNREAD, mnreadC or MNVLID, comparing
// lines, counters, results and captured messages. The lookup test instead puts records into the
// kind stores and asks MNQ for them by file name. The fixture resets the shared process state
// before each test, so no stored menu carries over from one to the next. Whoever opens a unit must
// close it, except where MNOPEN or MNVLID has failed, as those have closed it themselves.
class MenuFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset has to come first: the menu stores are registered for it and go back to empty
    // structures, so running it after the INI calls would undo their setup.
    gvResetProcessState();
    MESINI();
    strini();
    PDINI();
    MXINI();
    KYINI();
    FMINI();
  }
  std::string file(const std::string& name, const std::string& bytes) {
    std::string p = dir_.file(name);
    // Binary mode keeps "\r\n" and "\n" exactly as the case spells them. The temporary stream
    // closes at the end of the statement, so the bytes are written before the file is opened for
    // reading.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  TempDir dir_;
};

struct Line {
  std::string text;
  // Counts physical lines, so skipped comment lines and joined continuations raise it too.
  int32_t counter;
};
// Every logical line of the file with the counter after it, until end of file.
std::vector<Line> lines(const std::string& path, bool& eofSeen) {
  int32_t unit = 0, st = 0;
  MNOPEN(Chars<128>(path), unit, st);
  EXPECT_EQ(st, 0);
  std::vector<Line> out;
  int32_t counter = 0, error = 0, eof = 0;
  Chars<512> buf;
  // The bound ends the loop even if end of file is never reported; eofSeen then stays false and
  // the caller's check fails.
  for (int i = 0; i < 50; ++i) {
    MNREAD(unit, counter, error, eof, buf);
    // Tested before the line is kept: when the file ends after a "~", MNREAD reports eof with the
    // partial text still in the buffer, and that text is not a line.
    if (eof || error) break;
    out.push_back({buf.str(), counter});
  }
  eofSeen = eof == 1;
  MNCLOS(unit);
  return out;
}
}  // namespace

// In "first ~" the "~" is character 7, so the next physical line is read in from position 7,
// giving "first second" with the counter at 2. A line left blank by removing its comment is
// skipped but counted, while a line blank from the start is returned as "".
TEST_F(MenuFiles, LogicalLinesAndCounts) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Line> want;
  } cases[] = {
      {"comments before the header", "/* first\n/* second\n1\nHEAD cmd\n", {{"1", 3}, {"HEAD cmd", 4}}},
      {"comment after text", "a b /* note\n", {{"a b", 1}}},
      {"comment inside quotes", "'a /* b' c /* d\n", {{"'a /* b' c /* d", 1}}},
      {"comment-only line", "x\n    /* only\ny\n", {{"x", 1}, {"y", 3}}},
      {"continuation", "first ~\nsecond\nthird\n", {{"first second", 2}, {"third", 3}}},
      {"double continuation", "a~\nb~\nc\n", {{"abc", 3}}},
      {"ends after a continuation", "x\nlast ~\n", {{"x", 1}}},
      {"CR and CRLF lines", "one\r\ntwo\r\n\r\nthree\n", {{"one", 1}, {"two", 2}, {"", 3}, {"three", 4}}},
      {"blank lines", "\n  \nz\n", {{"", 1}, {"", 2}, {"z", 3}}},
  };
  for (const Case& c : cases) {
    bool eof = false;
    std::vector<Line> got = lines(file("m.menu", c.bytes), eof);
    // Must stop the test on a mismatch, as the loop below indexes both vectors by the size of one.
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.want[i].text) << c.name << " " << i;
      EXPECT_EQ(got[i].counter, c.want[i].counter) << c.name << " " << i;
    }
    EXPECT_TRUE(eof) << c.name;
  }
}

// With a nonzero expected type, sidebar and pulldown (1, 2) stand for each other, as do 5 and 6,
// and success gives 0 instead of the code. A line of blanks is an invalid header, but a file with
// nothing except comments runs to end of file and counts as empty.
TEST_F(MenuFiles, HeaderChecks) {
  struct Case {
    std::string bytes;
    int32_t expected;
    int32_t result;
    const char* message;
  } cases[] = {
      {"/* menu\n2 my sidebar\n", 0, 2, nullptr},
      {"2\n", 1, 0, nullptr},
      {"1\n", 2, 0, nullptr},
      {"6\n", 5, 0, nullptr},
      {"8\n", 8, 0, nullptr},
      {"3\n", 1, -3, "Menu file %F contains a matrix menu./&It does not contain a pulldown menu."},
      {"9\n", 0, -10, "Menu header type code 9 is not a valid menu type (menu %F)"},
      {"", 0, -10, "Menu file %F is empty"},
      {"/* only a comment\n", 0, -10, "Menu file %F is empty"},
      {"pulldown\n", 0, -10, "Invalid menu header in file %F"},
      {"   \n", 0, -10, "Invalid menu header in file %F"},
  };
  for (const Case& c : cases) {
    std::string p = file("h.menu", c.bytes);
    MessageCapture cap;
    // 99 is no result of MNVLID, so a result left unset cannot pass.
    int32_t unit = 0, st = 0, result = 99;
    MNOPEN(Chars<128>(p), unit, st);
    ASSERT_EQ(st, 0);
    MNVLID(unit, Chars<128>(p), c.expected, result);
    EXPECT_EQ(result, c.result) << c.bytes;
    if (c.message) {
      std::string m = c.message;
      m.replace(m.find("%F"), 2, p);
      // "/&" starts a new line of the message.
      std::size_t brk = m.find("/&");
      if (brk != std::string::npos) {
        EXPECT_TRUE(cap.has(m.substr(0, brk))) << cap.text();
        EXPECT_TRUE(cap.has(m.substr(brk + 2))) << cap.text();
      } else {
        EXPECT_TRUE(cap.has(m)) << cap.text();
      }
    } else {
      // Only a successful check leaves the unit open for the caller.
      MNCLOS(unit);
    }
  }
  MessageCapture cap;
  int32_t unit = 0, st = 0;
  MNOPEN(Chars<128>(dir_.file("missing.menu")), unit, st);
  EXPECT_EQ(st, -1);
  EXPECT_TRUE(cap.has("Cannot open menu file " + dir_.file("missing.menu")));

  int32_t u = 0, version = 0;
  // -3012 / -1000 truncates to version 3, and -(-3012 + 3000) gives unit 12.
  MNUNIT(-3012, u, version);
  EXPECT_EQ(u, 12);
  EXPECT_EQ(version, 3);
  MNUNIT(-2007, u, version);
  EXPECT_EQ(u, 7);
  EXPECT_EQ(version, 2);
  MNUNIT(14, u, version);
  EXPECT_EQ(u, 14);
  EXPECT_EQ(version, 0);
}

TEST_F(MenuFiles, StoredMenusByType) {
  // Written once and then left alone, because a stored menu is found only while its file is
  // unchanged.
  std::string p = file("all.menu", "1\n");
  Chars<128> name(p);
  int32_t fid = 0, kid = 0, mid = 0, pid = 0;
  FMSTOR(name, Chars<16>("MAIN"), fid);
  int32_t type = 0, id = -1;
  MNQ(name, type, id);
  EXPECT_EQ(id, fid);  // only a form of that file is stored
  EXPECT_EQ(type, 7);
  KYSTOR(name, Chars<16>("MAIN"), kid);
  MXSTOR(name, Chars<16>("MAIN"), mid);
  // Set back to 0 because the last lookup replaced it with the kind found, which would limit the
  // next search to forms.
  type = 0;
  MNQ(name, type, id);
  EXPECT_EQ(id, mid);  // matrix before key and form
  EXPECT_EQ(type, 3);
  // Set before PDSTOR, which stores the working record as it stands.
  pdmenu().rec.type = 8;
  PDSTOR(name, Chars<16>("MAIN"), pid);
  PDLOAD(pid);
  MXLOAD(mid);
  type = 0;
  MNQ(name, type, id);
  EXPECT_EQ(id, pid);  // the pulldown family first, with its stored header type
  EXPECT_EQ(type, 8);
  // These kinds are not searched, so id comes back 0 although other menus of the same file are
  // stored.
  for (int32_t t : {5, 6}) {
    type = t;
    MNQ(name, type, id);
    EXPECT_EQ(id, 0);
  }
  type = 4;
  MNQ(name, type, id);
  EXPECT_EQ(id, kid);
  type = 9;  // looked up as a sidebar: the pulldown family
  MNQ(name, type, id);
  EXPECT_EQ(id, pid);
}

TEST_F(MenuFiles, EncodedFilesReadAsTheirPlainSource) {
  std::string plain = file("plain.menu", "/* a key menu */\n4\n1\nhelp line ~\ncontinued\nq &return\n");
  std::string emf = dir_.file("coded.emf");
  int32_t st = -1;
  ENCFIL(Chars<128>(plain), Chars<128>(emf), Chars<64>("test menu"), st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(fileBytes(emf).find("q &return"), std::string::npos);  // not readable as text
  int32_t unit = 0;
  MNOPEN(Chars<128>(emf), unit, st);
  ASSERT_EQ(st, 0);
  int32_t u = 0, version = 0;
  MNUNIT(unit, u, version);
  EXPECT_EQ(version, 3);
  // The packed value is -(3000 + unit), hence below -3000 for a unit above 0.
  EXPECT_LT(unit, -3000);
  int32_t result = 0;
  MNVLID(unit, Chars<128>(emf), kMnKey, result);
  EXPECT_EQ(result, 0);
  std::vector<std::string> got;
  int32_t counter = 1, error = 0, eof = 0;
  Chars<256> buf;
  for (;;) {
    MNREAD(unit, counter, error, eof, buf);
    if (eof || error) break;
    got.push_back(buf.str());
  }
  MNCLOS(unit);
  // MNVLID has consumed the comment and the header "4", so reading resumes at "1".
  EXPECT_EQ(got, (std::vector<std::string>{"1", "help line continued", "q &return"}));
  // A file with the encoded extension that is not encoded cannot be read.
  std::string fake = file("fake.emf", "4\n");
  MessageCapture cap;
  MNOPEN(Chars<128>(fake), unit, st);
  // The failed open leaves nothing to close, and unit still holds the earlier value.
  EXPECT_LT(st, 0);
  EXPECT_TRUE(cap.has("Cannot read encoded menu file " + fake)) << cap.text();
}

// The C form reads into a 512-byte buffer and leaves a NUL-terminated line, a long one cut at 511.
TEST_F(MenuFiles, TheCReaderEndsEachLineWithANul) {
  std::string p = file("c.menu", "8\n  Roads   roads arcs   \n" + std::string(600, 'x') + "\n");
  int32_t unit = 0, st = 0;
  MNOPEN(Chars<128>(p), unit, st);
  ASSERT_EQ(st, 0);
  int32_t counter = 0, error = 0, eof = 0;
  char buf[512];
  std::vector<std::string> got;
  for (int i = 0; i < 3; ++i) {
    // Filling with a character other than NUL shows that the terminator comes from mnreadC and not
    // from old buffer contents.
    std::memset(buf, '#', sizeof buf);
    mnreadC(unit, counter, error, eof, buf);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(eof, 0);
    got.emplace_back(buf);
  }
  MNCLOS(unit);
  EXPECT_EQ(got[0], "8");
  EXPECT_EQ(got[1], "  Roads   roads arcs");
  EXPECT_EQ(got[2], std::string(511, 'x'));
  // The 600-character line counts once; what does not fit in 511 characters is dropped, not
  // returned as a further line.
  EXPECT_EQ(counter, 3);
}
