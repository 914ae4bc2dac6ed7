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
  // Runs dxfimport into cover with the application frame on (or off), the typed lines after
  // "&terminal 9999" and the window events.
  Outcome framed(const std::string& cover, const std::string& typed, const std::string& events,
                 const char* mdi = "on") {
    write("events.txt", events);
    return ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), cover}, "&terminal 9999\n" + typed,
                       {{"GAV_WIN32_SCRIPT", path("events.txt")}, {"GAVMDIAPP", mdi}});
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
// A question asked from a pulldown pick, whose window goes while the question waits: the
// question answers as closed, then the pulldown menu source ends as when its own window is
// closed (it is not opened again, under the question's title or its own). With the frame, both
// windows go with it; without, the user closes the pulldown and then answers the question.
TEST_F(DxfClosedWaits, APulldownGoneDuringItsQuestionEndsAfterTheAnswer) {
  write("p.menu", "1\nAsk  &type |[query Sure maybe]|\nPaused  &pause\nSay  &type |[response Say]|\n");
  const struct {
    const char* mdi;
    const char* events;
    const char* answer;
  } cases[] = {
      {"on", "menu GAV/TABLO Ask\nclose GAV/TABLO\n", "|maybe|"},
      {"on", "menu GAV/TABLO Paused\nclose GAV/TABLO\n", ""},
      {"on", "menu GAV/TABLO Say\nclose GAV/TABLO\n", "| |"},
      {"off", "menu Pulldown Ask\nclose Pulldown\nclick left Query#2\n", "|.TRUE.|"},
      {"off", "menu Pulldown Say\nclose Pulldown\ntext Response#2 \"typed\"\nclick left Response#3\n", "|typed|"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events);
    Outcome r = framed("asked" + std::to_string(++n), "&menu p.menu\n&type after\nroads arcs\nend\ny\n", c.events, c.mdi);
    wentOn(r);
    if (*c.answer) {
      EXPECT_NE(r.output.find(std::string("\n") + c.answer + "\n"), std::string::npos) << r.output;
    }
  }
}

// A form opened from a form's button takes the outer form's window down while it is the menu
// source. Closing the frame around the inner form ends only the inner source, as closing the
// inner form does: the outer form, which had no window in the frame, opens again under its own
// title and waits; closing it ends it.
TEST_F(DxfClosedWaits, ClosingTheFrameAroundAnInnerFormShowsTheOuterFormAgain) {
  write("f.menu", "7\nOuter %b\n%b BUTTON Inner &menu g.menu &form\n");
  write("g.menu", "7\nInner %c\n%c BUTTON Go &type go\n");
  int n = 0;
  for (const char* close : {"close GAV/TABLO", "close Form"}) {
    SCOPED_TRACE(close);
    const std::string dump = path("outer" + std::to_string(++n) + ".txt");
    Outcome r = framed("nested" + std::to_string(n), "&menu f.menu &form\n&type after\nroads arcs\nend\ny\n",
                       std::string("click left Form#2\n") + close + "\ndump Form " + dump + "\nclose Form\n");
    wentOn(r);
    const std::string d = read("outer" + std::to_string(n) + ".txt");
    EXPECT_NE(d.find("\"Outer\" class static id 1"), std::string::npos) << d;
    EXPECT_EQ(d.find("\"Inner\" class static"), std::string::npos) << d;
  }
}
}  // namespace
