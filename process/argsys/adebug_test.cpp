// The debug-assignment editor driven by scripted lines: the access word, each command's lines,
// abbreviations and the table limit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gvbase/chrsort.h"
#include "platform/gvbase/lines.h"
#include "process/argsys/argsys.h"
#include "process/argsys/adebug.h"
#include "tests/support/gavtest.h"

namespace {
// Feeds queued lines to the editor and compares the captured messages with the expected text. The
// edit helper removes GAV_ACCESS_WORD first, so its runs depend on the built-in word, and it
// leaves the argcmn table alone. Tests therefore reset the table themselves, and successive edit
// calls within one test build on each other's entries.
std::string edit(const std::vector<std::string>& lines, const char* word = "DEBUG TANGLER") {
  unsetenv("GAV_ACCESS_WORD");
  gvLineQueue(lines);
  MessageCapture cap;
  adebugC(word);
  gvLinesReset();
  return cap.text();
}
}  // namespace

TEST(Adebug, RefusesAWrongWord) {
  argcmn().reset();
  int bells = gvBellCount();
  // In turn: wrong case, no second word, a third word, and a word one letter short. The output
  // must be the refusal alone, which shows that the queued SET was never carried out.
  for (const char* w : {"DEBUG tangler", "DEBUG", "DEBUG TANGLER X", "DEBUG TANGLE"}) {
    EXPECT_EQ(edit({"SET P x", "QUIT"}, w), "********** PASSWORD NOT ACCEPTED **********\n") << w;
  }
  EXPECT_EQ(gvBellCount(), bells + 4);
  EXPECT_EQ(argcmn().debugCount, 0);
  // The access word is the installation's setting.
  setenv("GAV_ACCESS_WORD", "SESAME7", 1);
  // Queued by hand because edit would remove the variable just set.
  gvLineQueue({"QUIT"});
  MessageCapture cap;
  adebugC("DEBUG SESAME7");
  // Removed again, since PromptsAndLimit calls adebugC directly with the built-in word and would
  // be refused.
  unsetenv("GAV_ACCESS_WORD");
  EXPECT_EQ(cap.text(), "  0 assignment(s) currently set\n");
}

TEST(Adebug, CommandsWriteTheirLines) {
  argcmn().reset();
  struct Case {
    std::vector<std::string> lines;
    std::string out;
  };
  // The order matters, as the table carries over from case to case. The second replaces the
  // DXFIMPORT entry made by the first, the third deletes IGDS but keeps DXFIMPORT after "n", and
  // the fourth starts by clearing what is left. In the third, "maybe" is no answer, so the next
  // line, "y", decides.
  const Case cases[] = {
      {{"", "set dxfimport gdb -x run", "LIST DXFIMPORT", "q"},
       "Program DXFIMPORT will now be activated by\n  >gdb -x run<\n"
       "Program DXFIMPORT is activiated by\n>gdb -x run<\n  1 assignment(s) currently set\n"},
      {{"SET dxfimport valgrind", "SET igds x, y", "lsta", "quit"},
       "Program DXFIMPORT will now be activated by\n  >valgrind<\n"
       "Program IGDS will now be activated by\n  >x, y<\n"
       "Program DXFIMPORT is activiated by\n>valgrind<\nProgram IGDS is activiated by\n>x, y<\n"
       "  2 assignment(s) currently set\n"},
      {{"CLEAR igds", "maybe", "y", "LISTALL", "clr dxfimport", "n", "LIST", "SET", "quit"},
       "Program IGDS is activiated by\n>x, y<\n     ***** DELETED *****\n"
       "Program DXFIMPORT is activiated by\n>valgrind<\n"
       "Program DXFIMPORT is activiated by\n>valgrind<\n"
       "Usage: LiST <program>\nUsage: SET <program> <activation line>\n"
       "  1 assignment(s) currently set\n"},
      {{"CLEARALL", "LISTALL", "LIST X", "CLEAR X", "CLRA x", "QUIT"},
       "No debug assignments currently active\nNo debug assignments currently active\n"
       "Sorry, but no current debug assignments\nNo debug assignments currently active\n"
       "Usage: CLeaRAll\n  0 assignment(s) currently set\n"},
      {{"L", "XYZ", "COMMANDS", "QUIT"},
       "Command not unique.  Possible matches are:\n  LIST  LISTALL  LST  LSTA\n"
       "Unknown command.\nCurrent debug commands:\n"
       "  QUIT  SET  LIST  LISTALL  CLEAR  CLEARALL  LST  LSTA  CLR  CLRA  COMMANDS\n"
       "  0 assignment(s) currently set\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(edit(c.lines), c.out) << c.lines[0];
}

TEST(Adebug, PromptsAndLimit) {
  argcmn().reset();
  std::vector<std::string> lines;
  // One more than the table holds, so P21 is refused. The later SET of P3 must still work on the
  // full table, and CLEAR P1 must not ask about P10 to P19.
  for (int i = 1; i <= 21; ++i) lines.push_back("SET P" + std::to_string(i) + " line");
  lines.push_back("SET P3 again");
  lines.push_back("CLEAR P1");
  lines.push_back("N");
  lines.push_back("QUIT");
  gvLineQueue(lines);
  MessageCapture cap;
  adebugC("DEBUG TANGLER");
  std::vector<std::string> prompts = gvPromptsShown();
  gvLinesReset();
  std::string out = cap.text();
  // 21 SET lines, the second SET of P3 and CLEAR take prompts 0 to 22, the answer N takes 23, and
  // QUIT takes 24.
  ASSERT_EQ(prompts.size(), 25u);
  EXPECT_EQ(prompts[0], "Debug: ");
  EXPECT_EQ(prompts[23], "Delete <Y/N>: ");
  EXPECT_EQ(prompts[24], "Debug: ");
  EXPECT_NE(out.find("Sorry, but limit of 20 has be reached\n"), std::string::npos);
  EXPECT_EQ(out.find("Program P21"), std::string::npos);
  EXPECT_NE(out.find("Program P3 will now be activated by\n  >again<\n"), std::string::npos);
  EXPECT_NE(out.find(" 20 assignment(s) currently set\n"), std::string::npos);
  // P3 was the third name entered, and replacing its line leaves it in slot 2.
  EXPECT_EQ(argcmn().debug[2].line.str(), "again");
}
