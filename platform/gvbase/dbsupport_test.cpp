// What the database link needs of the base library: path pieces on NUL-terminated texts, the
// file test, the owner name, the code-page class, the top-process test and the event poll
// before each line read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/gvbase/calltab.h"
#include "platform/gvbase/codepage.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/toplevel.h"

// One table drives the three helpers through a function pointer, all with the same 16-byte buffer.
// The last case shows the cut: 15 characters of the name remain, plus the NUL.
TEST(DbSupport, PathPiecesOnCTexts) {
  char out[16];
  const struct {
    void (*fn)(const char*, char*, int32_t);
    const char* in;
    const char* want;
  } cases[] = {{edirC, "/usr/bin/dbserver.EXE", "/usr/bin"}, {enameC, "/usr/bin/dbserver.EXE", "dbserver"},
               {eextsnC, "/usr/bin/dbserver.EXE", ".EXE"},  {eextsnC, "dbserver", ""},
               {edirC, "dbserver", ""},                     {enameC, "/a/averyveryverylongname.x", "averyveryverylo"}};
  for (const auto& c : cases) {
    c.fn(c.in, out, sizeof out);
    EXPECT_STREQ(out, c.want) << c.in;
  }
  eextndC("/usr/bin/dbserver", ".exe", out, sizeof out);
  EXPECT_STREQ(out, "/usr/bin/dbserv");  // cut to the buffer
  char big[64];
  // The extension is given without its dot here, and the result has one.
  eextndC("/usr/bin/dbserver", "exe", big, sizeof big);
  EXPECT_STREQ(big, "/usr/bin/dbserver.exe");
  EXPECT_EQ(aexistC("/"), 1);
  EXPECT_EQ(aexistC("/no/such/file/here"), 0);
  EXPECT_EQ(aexistC(nullptr), 0);
}

TEST(DbSupport, OwnerCodePageAndTop) {
  // The reset comes first because the next check expects that no owner name is set.
  gvResetProcessState();
  char who[8];
  meswhoC(who, sizeof who);
  EXPECT_STREQ(who, "");
  MESIAM(Field::of("IGDSIMPORT"));
  meswhoC(who, sizeof who);
  // Eight bytes hold seven characters and the NUL, so the ten-letter name is cut.
  EXPECT_STREQ(who, "IGDSIMP");

  const struct {
    const char* page;
    int32_t cls;
  } pages[] = {{"", 0}, {"ISO8859_1", 0}, {"sjis", 22}, {"Shift-JIS", 22}, {"EUC_JP", 12}, {"BIG5", 13}};
  for (const auto& p : pages) {
    // The page is written straight into the session between calls, so this also checks that
    // ceucchk drops the class it kept for the page before. "sjis" and "Shift-JIS" cover the case
    // and dash folding.
    gvSession().codePage = p.page;
    EXPECT_EQ(ceucchk(), p.cls) << p.page;
  }
  // Leaves no code page behind for later tests.
  gvSession().codePage.clear();

  unsetenv("GAV_DB_PARENT_KEY");
  EXPECT_TRUE(bAm_I_Zedo());
  setenv("GAV_DB_PARENT_KEY", "12345", 1);
  EXPECT_FALSE(bAm_I_Zedo());
  EXPECT_STREQ(gvDbParentKey(), "12345");
  // A key that is only partly a number counts as no key, so the answer is the same as with the
  // variable unset.
  setenv("GAV_DB_PARENT_KEY", "12x", 1);
  EXPECT_TRUE(bAm_I_Zedo());
  unsetenv("GAV_DB_PARENT_KEY");

  // The array has no NUL at its end, and the bytes after the inner NUL are letters on purpose:
  // they must come back as blanks. The check therefore passes the length 8 explicitly.
  char f[8] = {'a', 'b', '\0', 'x', 'y', 'z', 'w', 'v'};
  cee2f77(f, 8);
  EXPECT_EQ(std::string(f, 8), "ab      ");
}

namespace {
// At namespace scope because the call-back is a plain function, which can carry no state of its
// own.
int polls;
void poll() { ++polls; }
}  // namespace

TEST(DbSupport, EventPollBeforeEachLineRead) {
  gvResetProcessState();
  gvCallReset();
  polls = 0;
  CALL_SetBase<kBaseDbEvent>(&poll);
  // One line is queued for two reads, yet two polls are expected: the poll must not depend on a
  // line waiting.
  gvLineQueue({"one"});
  Chars<16> line;
  int32_t st = 0;
  RDLINE(line, st);
  RDLINE2(line, st);
  EXPECT_EQ(polls, 2);
  // Clears the lines and the call table so that poll is not still registered when another test
  // reads.
  gvLinesReset();
  gvCallReset();
}
