// Long output of the window terminal at dxfimport's layer prompt: a file shown with &POPUP,
// the listing of &COMMANDS and dxfdescribe's report land in the paging window, which waits at
// its 36th line and once more at the end; Quit or Close stops the listing and the command goes
// on. With "GAVMDIAPP" on the terminal opens the application frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/dxf/dxfrun.h"

namespace {
class DxfPaging : public DxfWorkspace {
 protected:
  Outcome run(const std::string& typed, const std::vector<std::string>& events, const std::string& cover,
              std::map<std::string, std::string> env = {}) {
    std::ofstream e((dir_ / "events.txt").string());
    for (const std::string& l : events) e << l << "\n";
    e.close();
    env["GAV_WIN32_SCRIPT"] = (dir_ / "events.txt").string();
    return ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), cover},
                       "&terminal 9999\n" + typed + "\nroads arcs\nend\ny\n", env);
  }
  std::string dump(const std::string& name) { return "dump GAV " + (dir_ / name).string(); }
  std::string read(const std::string& name) {
    std::ifstream in(dir_ / name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The dump line of the control with the id.
  static std::string lineOf(const std::string& text, int id) {
    std::size_t at = text.find("id " + std::to_string(id) + " ");
    if (at == std::string::npos) return "<no control>";
    std::size_t begin = text.rfind('\n', at);
    return text.substr(begin + 1, text.find('\n', at) - begin - 1);
  }
  // "C", "P", "Q" for the enabled buttons of a dump of the paging window.
  static std::string enabled(const std::string& text) {
    std::string on;
    if (lineOf(text, 1003).find(" disabled") == std::string::npos) on += "C";
    if (lineOf(text, 1002).find(" disabled") == std::string::npos) on += "P";
    if (lineOf(text, 1004).find(" disabled") == std::string::npos) on += "Q";
    return on;
  }
  // The quoted entries of the list in a dump.
  static std::vector<std::string> entries(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = text.find("entries ");
    if (at == std::string::npos) return out;
    std::size_t end = text.find(" selected", at);
    for (std::size_t q = text.find('"', at); q != std::string::npos && q < end; q = text.find('"', q + 1)) {
      std::size_t close = text.find('"', q + 1);
      out.push_back(text.substr(q + 1, close - q - 1));
      q = close;
    }
    return out;
  }
  void file(const std::string& name, int lines, std::size_t width = 0) {
    std::ofstream out(dir_ / name);
    for (int k = 1; k <= lines; ++k) {
      std::string l = "line " + std::to_string(k);
      if (width > l.size()) l += std::string(width - l.size(), '-');
      out << l << "\n";
    }
  }
};

TEST_F(DxfPaging, APoppedUpFileWaitsAtTheThirtySixthLineAndAtItsEnd) {
  file("list.txt", 40);
  Outcome r = run("&popup list.txt", {dump("1.txt"), "click left GAV#1003", dump("2.txt"), "click left GAV#1004"},
                  "paged");
  ASSERT_EQ(r.exit, 0) << r.output;
  std::string one = read("1.txt"), two = read("2.txt");
  std::vector<std::string> first = entries(one), all = entries(two);
  ASSERT_EQ(first.size(), 36u) << one;
  EXPECT_EQ(first.back(), "line 36");
  EXPECT_EQ(enabled(one), "CQ") << one;
  ASSERT_EQ(all.size(), 40u) << two;
  EXPECT_EQ(all.back(), "line 40");
  EXPECT_EQ(enabled(two), "Q") << two;
  EXPECT_EQ(r.output.find("line 1"), std::string::npos) << "nothing on the console:\n" << r.output;
  EXPECT_EQ(r.output.find("End of window input"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
}

TEST_F(DxfPaging, CloseIsQuitAndLongLinesAreCut) {
  file("wide.txt", 3, 200);
  Outcome r = run("&popup wide.txt", {dump("w.txt"), "close GAV"}, "wide");
  ASSERT_EQ(r.exit, 0) << r.output;
  std::vector<std::string> got = entries(read("w.txt"));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].size(), 130u);
  EXPECT_EQ(got[0].substr(0, 7), "line 1-");
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  // A file that is not there is the directive's error, and no window opens.
  Outcome missing = run("&popup nothere.txt", {}, "missing");
  ASSERT_EQ(missing.exit, 0) << missing.output;
  EXPECT_NE(missing.output.find("Cannot open file nothere.txt"), std::string::npos) << missing.output;
}

TEST_F(DxfPaging, CommandsAreListedInTheWindowAndQuitStopsThem) {
  Outcome r = run("&commands", {dump("c1.txt"), "click left GAV#1003", dump("c2.txt"), "click left GAV#1004"},
                  "listed");
  ASSERT_EQ(r.exit, 0) << r.output;
  std::vector<std::string> page = entries(read("c1.txt")), all = entries(read("c2.txt"));
  ASSERT_EQ(page.size(), 36u);
  EXPECT_EQ(page[0], "Directives:");
  EXPECT_GT(all.size(), 40u);
  EXPECT_NE(std::find(all.begin(), all.end(), "Functions:"), all.end());
  EXPECT_EQ(r.output.find("Directives:"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;

  // Quit at the full page: nothing further is listed, and the listing ends at once.
  Outcome q = run("&commands", {"click left GAV#1004"}, "quit");
  ASSERT_EQ(q.exit, 0) << q.output;
  EXPECT_EQ(q.output.find("End of window input"), std::string::npos) << q.output;
  EXPECT_NE(q.output.find("2 Arcs written."), std::string::npos) << q.output;
}

TEST_F(DxfPaging, DescribeInAWindowedSessionWritesItsReportInTheWindow) {
  Outcome r = run("&type windowed", {}, "first");
  ASSERT_EQ(r.exit, 0) << r.output;
  std::ofstream((dir_ / "events.txt").string()) << dump("d.txt") << "\nclick left GAV#1004\n";
  Outcome d = ws_.gavexec({"dxfdescribe", fixture("two_layers.dxf")}, "",
                          {{"GAV_WIN32_SCRIPT", (dir_ / "events.txt").string()}});
  ASSERT_EQ(d.exit, 0) << d.output;
  std::vector<std::string> got = entries(read("d.txt"));
  ASSERT_GT(got.size(), 4u) << read("d.txt");
  EXPECT_NE(got[2].find("LAYER NAME"), std::string::npos) << got[2];
  EXPECT_EQ(d.output.find("LAYER NAME"), std::string::npos) << d.output;
}

TEST_F(DxfPaging, TheApplicationFrameOpensWithTheTerminal) {
  std::string about = (dir_ / "about.txt").string(), frame = (dir_ / "frame.txt").string();
  file("list.txt", 2);
  Outcome r = run("&popup list.txt",
                  {"dump GAV/TABLO " + frame, "menu GAV/TABLO Help About...", "dump \"About Register\" " + about,
                   "click left \"About Register#1\"", "close GAV"},
                  "framed", {{"GAVMDIAPP", "on"}});
  ASSERT_EQ(r.exit, 0) << r.output;
  std::string f = read("frame.txt"), a = read("about.txt");
  EXPECT_NE(f.find("\"GAV/TABLO\" class GVMDIClass"), std::string::npos) << f;
  EXPECT_NE(f.find("&Window"), std::string::npos) << f;
  EXPECT_NE(f.find("class MDICLIENT"), std::string::npos) << f;
  EXPECT_NE(a.find("\"About Register\""), std::string::npos) << a;

  Outcome off = run("&popup list.txt", {"dump GAV/TABLO " + (dir_ / "none.txt").string()}, "plain");
  EXPECT_NE(off.output.find("names no window"), std::string::npos) << "no frame without the switch\n" << off.output;
}
// With messages on the console (no message pop-up), a timed pause of the window terminal is an
// information line and the base library's timed prompt, which typed input ends; no window.
TEST_F(DxfPaging, ATimedPauseWithConsoleMessagesWritesItsText) {
  Outcome r = run("&pause 'wait for it' &seconds 3", {}, "paused");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("wait for it"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("End of window input"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
}
// With the frame, a pulldown menu's bar goes onto the frame and its picks come from there; the
// menu's own window is a hidden child of the frame's client.
TEST_F(DxfPaging, APulldownOnTheFramePicksFromTheFrameBar) {
  std::ofstream(dir_ / "main.menu") << "1\nRoads\n  Arcs  roads arcs\n  Points  wells points\nClose  end\n";
  std::string frame = (dir_ / "frame.txt").string();
  std::ofstream((dir_ / "events.txt").string()) << "dump GAV/TABLO " << frame << "\nmenu GAV/TABLO Roads Arcs\n"
                                                << "close Pulldown\n";
  Outcome r = ws_.gavexec({"dxfimport", fixture("two_layers.dxf"), "onframe"},
                          "&terminal 9999\n&menu main.menu &pulldown\nend\ny\n",
                          {{"GAV_WIN32_SCRIPT", (dir_ / "events.txt").string()}, {"GAVMDIAPP", "on"}});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  std::string f = read("frame.txt");
  std::size_t client = f.find("class MDICLIENT"), menu = f.find("\"Pulldown\" class DialogClass");
  ASSERT_NE(client, std::string::npos) << f;
  ASSERT_NE(menu, std::string::npos) << f;
  EXPECT_GT(menu, client) << "inside the client\n" << f;
  EXPECT_NE(f.substr(menu, f.find('\n', menu) - menu).find(" hidden"), std::string::npos) << f;
  EXPECT_NE(f.find("Roads"), std::string::npos) << "the bar on the frame\n" << f;
  EXPECT_EQ(f.find("&Window"), std::string::npos) << "the frame's own bar is replaced\n" << f;
}
}  // namespace
