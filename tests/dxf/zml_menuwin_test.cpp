// Menu windows of the window terminal at dxfimport's layer prompt: pulldown, sidebar,
// block-format and matrix menus opened by &MENU after "&terminal 9999", picked in by a window
// event script, enabled only while the interpreter waits for their pick.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfMenuWindows : public DxfWorkspace {
 protected:
  // Runs dxfimport on the two-layer drawing with the typed lines and the window events.
  Outcome run(const std::string& typed, const std::vector<std::string>& events, const std::string& cover,
              const std::vector<std::string>& config = {}) {
    std::string c;
    for (const std::string& l : config) c += l + "\n";
    write("screen.txt", c);
    return scripted(cover, typed, events, {{"GAV_WIN32_CONFIG", path("screen.txt")}});
  }
  static bool has(const Outcome& r, const std::string& text) { return r.output.find(text) != std::string::npos; }
  // The dump line of the window with the title, up to its end of line.
  static std::string windowLine(const std::string& dump, const std::string& title) {
    std::size_t at = dump.find("\"" + title + "\" class DialogClass");
    if (at == std::string::npos) return "<no window>";
    return dump.substr(at, dump.find('\n', at) - at);
  }
  // "at X,Y size WxH" of a dump line.
  static std::string place(const std::string& line) {
    std::size_t at = line.find(" at ");
    std::size_t end = line.find(" client ");
    return at == std::string::npos || end == std::string::npos ? "<no place>" : line.substr(at + 1, end - at - 1);
  }
  const std::string pulldown_ =
      "1\nRoads\n  Arcs  roads arcs\n  Points  wells points\nWells  wells points\nClose  end\n";
};

// The main road: a choice of the bar answers the layer prompt; a header without choices runs
// its own command; closing the window ends the menu with the pin action.
TEST_F(DxfMenuWindows, APulldownPickAnswersTheLayerPrompt) {
  write("main.menu", pulldown_);
  struct Case {
    std::vector<std::string> events;
    const char* typed;  // after the &MENU line
    const char* written;
  };
  const Case cases[] = {
      {{"menu Pulldown Roads Arcs", "close Pulldown"}, "end\ny\n", "2 Arcs written."},
      {{"menu Pulldown Roads Points", "close Pulldown"}, "end\ny\n", "2 Labels written."},
      {{"menu Pulldown Wells", "close Pulldown"}, "end\ny\n", "2 Labels written."},
      // The header's own command "end" ends the layer list; the window is then closed.
      {{"menu Pulldown Roads Arcs", "menu Pulldown Close", "close Pulldown"}, "y\n", "2 Arcs written."},
  };
  int n = 0;
  for (const Case& c : cases) {
    Outcome r = run(std::string("&terminal 9999\n&menu main.menu &pulldown &pinaction '&type pinned'\n") + c.typed,
                    c.events, "pick" + std::to_string(++n));
    ASSERT_EQ(r.exit, 0) << c.events[0] << "\n" << r.output;
    EXPECT_TRUE(has(r, c.written)) << c.events[0] << "\n" << r.output;
    EXPECT_FALSE(has(r, "Unable to get input from menu")) << r.output;
    EXPECT_FALSE(has(r, "End of window input")) << r.output;
    // "close" ends the source with "&RETURN; " and the pin action.
    EXPECT_TRUE(has(r, "\npinned\n")) << r.output;
  }
}

// The window is enabled only while the interpreter waits for its pick: a dump in the wait shows
// it enabled, the dumps at the end of the window input (met in the pop-up list's wait) disabled.
TEST_F(DxfMenuWindows, TheWindowIsEnabledOnlyDuringTheWait) {
  write("main.menu", "1\nAsk\n  Choice  &type [getchoice alpha beta]\nRoads  roads arcs\n");
  std::filesystem::create_directory(dir_ / "dumps");
  Outcome r = run("&terminal 9999\n&menu main.menu &pulldown\nend\ny\n",
                  {"dump Pulldown " + path("inwait.txt"), "snapshot Pulldown " + path("pulldown.png"),
                   "menu Pulldown Ask Choice"},
                  "enabled", {"dumps " + path("dumps")});
  EXPECT_EQ(r.exit, 2) << r.output;
  EXPECT_TRUE(has(r, "End of window input")) << r.output;
  // A disabled menu window greys its bar's items.
  const std::string items = "  item \"Ask\"\n    item \"Choice\" id 1\n  item \"Roads\" id 25002\n";
  const std::string greyed = "  item \"Ask\" greyed\n    item \"Choice\" id 1\n  item \"Roads\" id 25002 greyed\n";
  std::string during = windowLine(read("inwait.txt"), "Pulldown");
  EXPECT_NE(during.find("active"), std::string::npos) << during;
  EXPECT_NE(read("inwait.txt").find(items), std::string::npos) << read("inwait.txt");
  std::string end = read("dumps/Pulldown.txt");
  EXPECT_NE(end.find(greyed), std::string::npos) << end;
  EXPECT_EQ(place(during), place(windowLine(end, "Pulldown")));
  // The snapshot (read by netpbm) is as large as the window.
  if (std::system("command -v pngtopnm >/dev/null 2>&1") != 0) GTEST_SKIP() << "netpbm's pngtopnm is missing";
  Outcome pnm = runShell("pngtopnm " + path("pulldown.png") + " > " + path("pulldown.pnm"), dir_);
  ASSERT_EQ(pnm.exit, 0) << pnm.output;
  std::string header = read("pulldown.pnm").substr(0, 20);
  header = header.substr(header.find('\n') + 1);
  std::string size = place(during);
  size = size.substr(size.find("size ") + 5);
  std::string w = size.substr(0, size.find('x')), h = size.substr(size.find('x') + 1);
  EXPECT_EQ(header.substr(0, header.find('\n')), w + " " + h) << header;
}

// A sidebar is a column of buttons: a button opens its choices as a pop-up menu; a button of a
// header without choices runs the header's command.
TEST_F(DxfMenuWindows, ASidebarButtonOpensItsChoices) {
  write("side.menu", "2\nRoads\n  Arcs  roads arcs\n  Points  wells points\nWells  wells points\n");
  struct Case {
    std::vector<std::string> events;
    const char* written;
  };
  const Case cases[] = {
      {{"dump Sidebar " + path("side.txt"), "click left Sidebar#20000", "popup Arcs", "close Sidebar"},
       "2 Arcs written."},
      {{"click left Sidebar#20000", "popup Points", "close Sidebar"}, "2 Labels written."},
      {{"click left Sidebar#25002", "close Sidebar"}, "2 Labels written."},
  };
  int n = 0;
  for (const Case& c : cases) {
    Outcome r = run("&terminal 9999\n&menu side.menu &sidebar\nend\ny\n", c.events, "side" + std::to_string(++n));
    ASSERT_EQ(r.exit, 0) << c.events[0] << "\n" << r.output;
    EXPECT_TRUE(has(r, c.written)) << c.events[0] << "\n" << r.output;
  }
  std::string dump = read("side.txt");
  EXPECT_NE(dump.find("\"Roads\" class button id 20000"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"Wells\" class button id 25002"), std::string::npos) << dump;
}

// A block-format menu is a bar of blocks; its entries answer like a pulldown's choices.
TEST_F(DxfMenuWindows, ABlockFormatMenuPickAnswersThePrompt) {
  write("block.menu",
        "8\n&BEGIN_MENU\n&BEGIN_BLOCK \"Layers\"\n&MENUITEM \"Arcs\" roads arcs\n"
        "&MENUITEM \"Points\" wells points\n&END_BLOCK\n&END_MENU\n");
  struct Case {
    const char* pick;
    const char* written;
  };
  for (const Case& c : {Case{"Arcs", "2 Arcs written."}, Case{"Points", "2 Labels written."}}) {
    Outcome r = run("&terminal 9999\n&menu block.menu\nend\ny\n",
                    {std::string("menu Pulldown Layers ") + c.pick, "close Pulldown"}, std::string("block") + c.pick);
    ASSERT_EQ(r.exit, 0) << c.pick << "\n" << r.output;
    EXPECT_TRUE(has(r, c.written)) << c.pick << "\n" << r.output;
  }
}

// A matrix menu: button k runs item k's line; default position 0 puts the window at the top
// centre of the screen; &STRIPE gives the window's title and the matrix title its text line.
TEST_F(DxfMenuWindows, AMatrixButtonRunsItsItemsLine) {
  write("mx.menu", "3\n0 0\nPick a layer\nArcs roads arcs\nPoints wells points\n");
  struct Case {
    int button;
    const char* written;
  };
  for (const Case& c : {Case{1, "2 Arcs written."}, Case{2, "2 Labels written."}}) {
    std::string dump = "mx" + std::to_string(c.button) + ".txt";
    Outcome r = run("&terminal 9999\n&menu mx.menu &matrix &stripe 'Layer menu'\nend\ny\n",
                    {"dump \"Layer menu\" " + path(dump), "click left \"Layer menu#" + std::to_string(c.button) + "\"",
                     "close \"Layer menu\""},
                    "mx" + std::to_string(c.button), {"screen 1000 700"});
    ASSERT_EQ(r.exit, 0) << r.output;
    EXPECT_TRUE(has(r, c.written)) << r.output;
    std::string text = read(dump);
    std::string line = windowLine(text, "Layer menu");
    ASSERT_NE(line, "<no window>") << text;
    // Top centre: y 0 and x (1000 - width) / 2, give or take the rounding of dialog units.
    std::string at = place(line);
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(at.c_str(), "at %d,%d size %dx%d", &x, &y, &w, &h), 4) << at;
    EXPECT_EQ(y, 0) << at;
    EXPECT_NEAR(x + w / 2, 500, 4) << at;
    EXPECT_NE(text.find("\"Pick a layer\" class static id 1000"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Arcs\" class button id 1"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Points\" class button id 2"), std::string::npos) << text;
  }
}

}  // namespace

namespace {
class DxfMenuSession : public DxfMenuWindows {};

// A menu of a thread of its own stays on the screen when the command ends: the next command
// opens it again at the same place and size, and a pick in it still runs its line.
TEST_F(DxfMenuSession, TheNextCommandReopensTheMenuWindowInPlace) {
  write("main.menu", "1\nRoads\n  Arcs  roads arcs\nWells  wells points\nClose  end\nYes  y\n");
  Outcome first = run("&terminal 9999\n&thread &create t1 &menu main.menu &pulldown\n&thread &delete &self\n",
                      {"dump t1 " + path("first.txt"), "menu t1 Roads Arcs", "menu t1 Close", "menu t1 Yes"},
                      "first");
  ASSERT_EQ(first.exit, 0) << first.output;
  EXPECT_TRUE(has(first, "2 Arcs written.")) << first.output;
  Outcome next = run("", {"dump t1 " + path("second.txt"), "menu t1 Wells", "menu t1 Close", "menu t1 Yes"}, "second");
  ASSERT_EQ(next.exit, 0) << next.output;
  EXPECT_TRUE(has(next, "2 Labels written.")) << next.output;
  std::string a = windowLine(read("first.txt"), "t1"), b = windowLine(read("second.txt"), "t1");
  ASSERT_NE(a, "<no window>") << read("first.txt");
  EXPECT_EQ(place(a), place(b)) << a << "\n" << b;
}

// A form menu has no window yet: its source ends as a closed pulldown's does, the command ends
// well and the next command keeps the session's variables.
TEST_F(DxfMenuSession, AFormMenuEndsItsSourceAndKeepsTheSession) {
  write("f.menu", "7\nName %n\n%n INPUT v 10 CHARACTER\n");
  Outcome r = run("&sv keep = kept\n&terminal 9999\n&menu f.menu &form &pinaction '&type pinned'\nroads arcs\nend\ny\n",
                  {"close Form"}, "form");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_FALSE(has(r, "bad record (MNLOAD)")) << r.output;
  EXPECT_TRUE(has(r, "\npinned\n")) << r.output;
  EXPECT_TRUE(has(r, "2 Arcs written.")) << r.output;
  Outcome next = run("&type [value keep]\nroads arcs\nend\ny\n", {}, "after");
  ASSERT_EQ(next.exit, 0) << next.output;
  EXPECT_TRUE(has(next, "\nkept\n")) << next.output;
}

// A menu window started from a ZML file whose pick answers the command's last prompt: the
// command ends well and the session goes on.
TEST_F(DxfMenuSession, AMenuFromAFileAnsweringTheLastPromptKeepsTheSession) {
  write("main.menu", "1\nRoads\n  Arcs  roads arcs\nYes  y\n");
  write("go.zml", "roads arcs\nend\n&terminal 9999\n&menu main.menu &pulldown\n&type after the menu\n");
  Outcome r = run("&run go.zml\n", {"menu Pulldown Yes"}, "file");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_FALSE(has(r, "ZML FATAL")) << r.output;
  EXPECT_TRUE(has(r, "2 Arcs written.")) << r.output;
  Outcome next = run("wells points\nend\ny\n", {}, "after");
  ASSERT_EQ(next.exit, 0) << next.output;
  EXPECT_TRUE(has(next, "after the menu")) << next.output;
  EXPECT_TRUE(has(next, "2 Labels written.")) << next.output;
}
}  // namespace

namespace {
class DxfMenuPair : public DxfMenuWindows {};

// A sidebar of a thread of its own and a shorter pulldown of the command: each window keeps
// its own entries, so ending the pulldown leaves the sidebar's picks working, in this command
// and when the next command opens the sidebar again.
TEST_F(DxfMenuPair, EndingOneMenuLeavesTheOtherMenusEntries) {
  write("side.menu", "2\nSRoads\n  Arcs  roads arcs\nSWells  wells points\nSClose  end\nSYes  y\n");
  write("main.menu", "1\nRoads  roads arcs\nClose  end\n");
  Outcome first =
      run("&terminal 9999\n&thread &create t1 &menu side.menu &sidebar\n&menu main.menu &pulldown\n&thread &delete &self\n",
          {"menu Pulldown Roads", "close Pulldown", "click left t1#25003", "click left t1#25004"}, "first");
  ASSERT_EQ(first.exit, 0) << first.output;
  EXPECT_TRUE(has(first, "2 Arcs written.")) << first.output;
  EXPECT_FALSE(has(first, "unallocated string handle")) << first.output;
  Outcome next = run("", {"dump t1 " + path("next.txt"), "click left t1#25002", "click left t1#25003",
                          "click left t1#25004"},
                     "next");
  ASSERT_EQ(next.exit, 0) << next.output;
  EXPECT_TRUE(has(next, "2 Labels written.")) << next.output;
  EXPECT_FALSE(has(next, "unallocated string handle")) << next.output;
  const std::string dump = read("next.txt");
  for (const char* label : {"\"SRoads\" class button id 20000", "\"SWells\" class button id 25002",
                            "\"SClose\" class button id 25003", "\"SYes\" class button id 25004"})
    EXPECT_NE(dump.find(label), std::string::npos) << label << "\n" << dump;
}
// The same for two matrix menus: the shorter one's end leaves the other's buttons their lines.
TEST_F(DxfMenuPair, EndingOneMatrixLeavesTheOtherMatrixsLines) {
  write("side.mx", "3\n0 0\nSide menu\nArcs roads arcs\nClose end\nYes y\n");
  write("main.mx", "3\n0 0\nMain menu\nRoads roads arcs\n");
  Outcome r = run("&terminal 9999\n&thread &create t1 &menu side.mx &matrix &stripe Side\n"
                  "&menu main.mx &matrix &stripe Main\n&thread &delete &self\n",
                  {"click left Main#1", "close Main", "click left Side#2", "click left Side#3"}, "matrix");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r, "2 Arcs written.")) << r.output;
  EXPECT_FALSE(has(r, "unallocated string handle")) << r.output;
}
}  // namespace
