// Waits that end when their window is closed: a paging listing inside the application frame
// whose frame the user closes ends as if Quit had been pressed, a question window answers as
// closed, and a form or pulldown menu source ends as when its own window is closed; no further
// wait, and the command goes on with the next typed line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/dxf/dxfrun.h"

namespace {
class DxfClosedWaits : public DxfWorkspace {
 protected:
  // Runs dxfimport into cover with the application frame on, the typed lines after
  // "&terminal 9999" and the window events.
  Outcome framed(const std::string& cover, const std::string& typed, const std::string& events) {
    write("events.txt", events);
    return ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), cover}, "&terminal 9999\n" + typed,
                       {{"GAV_WIN32_SCRIPT", path("events.txt")}, {"GAVMDIAPP", "on"}});
  }
  // The wait ended and the run went on: "&type after" printed, the layers converted.
  static void wentOn(const Outcome& r) {
    EXPECT_EQ(r.exit, 0) << r.output;
    EXPECT_EQ(r.output.find("End of window input"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nafter\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  }
};

TEST_F(DxfClosedWaits, ClosingTheFrameEndsAPagingListing) {
  {
    std::ofstream list(path("list.txt"));
    for (int i = 1; i <= 50; ++i) list << "line " << i << "\n";
  }
  // The listing waits at its 36th line; the frame is closed there, and no event is left after.
  Outcome r = framed("framed", "&popup list.txt\nroads arcs\nend\ny\n",
                     "dump GAV " + path("page.txt") + "\nclose GAV/TABLO\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(r.output.find("End of window input"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  EXPECT_NE(read("page.txt").find("\"line 36\" selected"), std::string::npos) << read("page.txt");
}

// A Pause, Query or Response form inside the frame answers as a closed window when the frame is
// closed: the query its start field's value, the response and the pause a blank. The answer is
// printed between bars, then the layer prompt takes the next typed line.
TEST_F(DxfClosedWaits, ClosingTheFrameAnswersAQuestionAsClosed) {
  const struct {
    const char* asked;
    const char* answer;
  } cases[] = {
      {"&pause", ""},
      {"&pause 'Look here'", ""},
      {"&type |[query 'Sure']|", "|.FALSE.|"},
      {"&type |[query 'Sure' .TRUE.]|", "|.TRUE.|"},
      {"&type |[query 'Sure' maybe]|", "|maybe|"},
      {"&type |[response 'Say']|", "| |"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    Outcome r = framed("asked" + std::to_string(++n), std::string(c.asked) + "\n&type after\nroads arcs\nend\ny\n",
                       "close GAV/TABLO\n");
    wentOn(r);
    if (*c.answer) {
      EXPECT_NE(r.output.find(std::string("\n") + c.answer + "\n"), std::string::npos) << r.output;
    }
  }
}

// After the frame has been closed during a pause, the next question opens again and waits for
// its own answer.
TEST_F(DxfClosedWaits, AQuestionAfterTheClosedFrameWaitsForItsAnswer) {
  Outcome r = framed("again", "&pause\n&pause\n&type after\nroads arcs\nend\ny\n",
                     "close GAV/TABLO\ndump Pause " + path("second.txt") + "\nclick left Pause#2\n");
  wentOn(r);
  EXPECT_NE(read("second.txt").find("\"OK\" class button id 2"), std::string::npos) << read("second.txt");
}

// A form or pulldown menu source ends when the frame around its window is closed, exactly as
// when the window itself is closed: no blank line reaches the layer prompt, which takes the
// typed lines after the menu.
TEST_F(DxfClosedWaits, ClosingTheFrameEndsAFormOrPulldownMenuSource) {
  write("f.menu", "7\nName %b\n%b BUTTON Go &type go\n");
  write("p.menu", "1\nRoads  roads arcs\n");
  const struct {
    const char* menu;
    const char* close;
  } cases[] = {
      {"&menu f.menu &form", "close GAV/TABLO"},
      {"&menu f.menu &form", "close Form"},
      {"&menu p.menu", "close GAV/TABLO"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.menu) + " / " + c.close);
    Outcome r = framed("menu" + std::to_string(++n), std::string(c.menu) + "\n&type after\nroads arcs\nend\ny\n",
                       std::string(c.close) + "\n");
    wentOn(r);
    EXPECT_EQ(r.output.find("Character string expected"), std::string::npos) << r.output;
  }
}
}  // namespace
