// Forms with pictures at dxfimport's layer prompt, in a window, run from directories whose names
// hold capitals and digits: icon files beside the menu are found and read by the name found, a
// DISPLAY ... ICON field shows the icon's ink in its control's place, and a control that cannot
// be made leaves the rest of the form in place.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/dxf/dxfrun.h"
#include "tests/support/pnm.h"

namespace {
namespace fs = std::filesystem;

// A 16 x 16 bitmap text file inked all over.
std::string inkedIcon() {
  std::string t = "#define i_width 16\n#define i_height 16\nstatic char i_bits[] = {\n";
  for (int row = 0; row < 16; ++row) t += " 0xff, 0xff,\n";
  return t + "};\n";
}

// A 16 x 16 bitmap text file inked in two quarters: top left and bottom right, or (flipped)
// top right and bottom left.
std::string quarteredIcon(bool flipped) {
  std::string t = "#define i_width 16\n#define i_height 16\nstatic char i_bits[] = {\n";
  for (int row = 0; row < 16; ++row) t += (row < 8) != flipped ? " 0xff, 0x00,\n" : " 0x00, 0xff,\n";
  return t + "};\n";
}

class DxfPictures : public DxfWorkspace {
 protected:
  // Runs dxfimport in the subdirectory sub of the workspace (made first), with the files of
  // `files` written there, the typed lines and the window events.
  Outcome runIn(const std::string& sub, const std::vector<std::pair<std::string, std::string>>& files,
                const std::string& typed, const std::vector<std::string>& events) {
    const fs::path at = dir_ / sub;
    fs::create_directories(at);
    for (const auto& [name, text] : files) std::ofstream(at / name) << text;
    writeLines(at / "events.txt", events);
    return runProgram(binPath("gavexec"),
                      {"--session", (dir_ / ".gav").string(), "dxfimport", fixture("two_layers.dxf"), "pics"}, at,
                      {{"GAV_WIN32_SCRIPT", (at / "events.txt").string()}}, typed);
  }
  static bool has(const Outcome& r, const std::string& text) { return r.output.find(text) != std::string::npos; }
  // x, y, w, h of "at X,Y size WxH" on a dump line; false when it has none.
  static bool place(const std::string& line, int& x, int& y, int& w, int& h) {
    std::size_t at = line.find(" at ");
    return at != std::string::npos && std::sscanf(line.c_str() + at, " at %d,%d size %dx%d", &x, &y, &w, &h) == 4;
  }
  // The snapshot's pixels at (dx, dy) inside the control with the id, "#" for ink and "."
  // for anything else, read through netpbm; the window's client area lies inside its frame and
  // under its caption (the first line of the dump).
  static std::string inkIn(const std::string& dump, const fs::path& png, int id, std::vector<std::pair<int, int>> at) {
    int fx = 0, fy = 0, fw = 0, fh = 0, cw = 0, ch = 0, x = 0, y = 0, w = 0, h = 0;
    const std::string window = dump.substr(0, dump.find('\n'));
    if (!place(window, fx, fy, fw, fh) || window.find(" client ") == std::string::npos ||
        std::sscanf(window.c_str() + window.find(" client "), " client %dx%d", &cw, &ch) != 2)
      return "no window";
    if (!place(control(dump, id), x, y, w, h)) return "no control";
    const int left = (fw - cw) / 2, top = fh - ch - left;
    TempDir scratch;
    PnmPicture p = readThroughNetpbm("pngtopnm", png.string(), scratch);
    if (p.w != fw || p.h != fh) return "no snapshot";
    std::string out;
    for (const auto& [i, j] : at) out += p.at(left + x + i, top + y + j) == 0 ? '#' : '.';
    return out;
  }
  const std::string form_ =
      "7\nPictures %a %b\n %c\n%a BUTTON ICON one Go &type one\n%b BUTTON ICON two Stop &type two\n"
      "%c DISPLAY pic 8 ICON\n";
};

// The same form from a directory without capitals and from three with them: both picture
// buttons (controls 2 and 3), the icon display (4) and the message line (5) are made, and both
// buttons run their lines.
TEST_F(DxfPictures, IconFilesBesideTheMenuAreFoundInEveryDirectory) {
  for (const char* sub : {"tvx", "Run5/D5", "Run5/RMn", "Run5/tvxD"}) {
    SCOPED_TRACE(sub);
    const std::string dump = (dir_ / (std::string(sub) + ".txt")).string();
    Outcome r = runIn(sub, {{"f.menu", form_}, {"one.icon", inkedIcon()}, {"two.icon", inkedIcon()},
                            {"three.icon", inkedIcon()}},
                      "&terminal 9999\n&sv pic = three\n&menu f.menu &form\nend\ny\n",
                      {"dump Form " + dump, "snapshot Form " + dump + ".png", "click left Form#2",
                       "click left Form#3", "close Form"});
    EXPECT_TRUE(has(r, "\none\n")) << r.output;
    EXPECT_TRUE(has(r, "\ntwo\n")) << r.output;
    const std::string d = fileBytes(dump);
    int x = 0, y = 0, w = 0, h = 0;
    // A picture button is its 16 x 16 picture and 3 pixels on every side.
    for (int id : {2, 3}) {
      ASSERT_TRUE(place(control(d, id), x, y, w, h)) << id << "\n" << d;
      EXPECT_EQ(w, 22) << id << "\n" << d;
      EXPECT_EQ(h, 22) << id << "\n" << d;
    }
    ASSERT_TRUE(place(control(d, 4), x, y, w, h)) << d;
    EXPECT_EQ(w, 16) << d;
    EXPECT_EQ(h, 16) << d;
    EXPECT_NE(control(d, 5).find("StatusLine"), std::string::npos) << "the message line\n" << d;
    if (!fs::exists("/usr/bin/pngtopnm")) continue;
    // Every picture is inked: the buttons' 3 pixels in, the display's over its control.
    const std::vector<std::pair<int, int>> button{{3, 3}, {11, 11}, {18, 18}}, shown{{0, 0}, {8, 8}, {15, 15}};
    EXPECT_EQ(inkIn(d, dump + ".png", 2, button), "###") << d;
    EXPECT_EQ(inkIn(d, dump + ".png", 3, button), "###") << d;
    EXPECT_EQ(inkIn(d, dump + ".png", 4, shown), "###") << d;
  }
}

// A picture button whose icon file cannot be read as a picture leaves the rest of the form:
// the Stop button after it runs its line, and the message line is made.
TEST_F(DxfPictures, AnUnreadableIconLeavesTheRestOfTheForm) {
  const std::string dump = (dir_ / "bad.txt").string();
  Outcome r = runIn("Run5/RMn", {{"f.menu", form_}, {"one.icon", "not a picture\n"}, {"two.icon", inkedIcon()},
                                 {"three.icon", inkedIcon()}},
                    "&terminal 9999\n&sv pic = three\n&menu f.menu &form\nend\ny\n",
                    {"dump Form " + dump, "click left Form#3", "close Form"});
  EXPECT_TRUE(has(r, "\ntwo\n")) << r.output;
  const std::string d = fileBytes(dump);
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(place(control(d, 3), x, y, w, h)) << d;
  EXPECT_EQ(w, 22) << d;
  EXPECT_NE(control(d, 4), "") << d;
  EXPECT_NE(control(d, 5).find("StatusLine"), std::string::npos) << d;
}

// A DISPLAY ... ICON field shows its picture in the control's place, inked as the file is, as
// the picture buttons beside it do: read back from the form's snapshot through netpbm.
TEST_F(DxfPictures, AnIconDisplayShowsItsInkInTheControlsPlace) {
  if (!fs::exists("/usr/bin/pngtopnm")) GTEST_SKIP() << "netpbm's pngtopnm is not installed";
  const fs::path at = dir_ / "Run5/D5";
  Outcome r = runIn("Run5/D5", {{"f.menu", form_}, {"one.icon", inkedIcon()}, {"two.icon", inkedIcon()},
                                {"three.icon", inkedIcon()}},
                    "&terminal 9999\n&sv pic = three\n&menu f.menu &form\nend\ny\n",
                    {"dump Form " + (at / "form.txt").string(), "snapshot Form " + (at / "form.png").string(),
                     "close Form"});
  const std::string d = fileBytes(at / "form.txt");
  EXPECT_TRUE(has(r, "Enter the 1st layer")) << r.output;
  std::vector<std::pair<int, int>> grid;
  for (int j : {0, 7, 15})
    for (int i : {0, 8, 15}) grid.emplace_back(i, j);
  EXPECT_EQ(inkIn(d, at / "form.png", 4, grid), "#########") << d;
  // The picture button's picture lies 3 pixels in.
  EXPECT_EQ(inkIn(d, at / "form.png", 2, {{11, 11}}), "#") << d;
}

// A SETBUTTON that changes the variable of a DISPLAY ... ICON field makes the field show the
// picture the new value names: the control takes the new icon and is painted again. A value
// that names no icon file leaves the control bare, not showing the old picture.
TEST_F(DxfPictures, AnIconDisplayShowsTheNewPictureWhenItsVariableChanges) {
  if (!fs::exists("/usr/bin/pngtopnm")) GTEST_SKIP() << "netpbm's pngtopnm is not installed";
  const struct {
    const char* value;
    const char* ink;  // top left, top right, bottom left, bottom right after the click
  } cases[] = {{"other", ".##."}, {"missing", "...."}};
  const std::vector<std::pair<int, int>> corners{{2, 2}, {13, 2}, {2, 13}, {13, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string sub = std::string("Q7/Swap8") + c.value;
    const fs::path at = dir_ / sub;
    const std::string form = std::string("7\nSwap %c %s\n %g\n%c DISPLAY pic 8 ICON\n%s SETBUTTON Other pic ") +
                             c.value + "\n%g BUTTON Go &type pic=%pic%\n";
    Outcome r = runIn(sub, {{"f.menu", form}, {"three.icon", quarteredIcon(false)}, {"other.icon", quarteredIcon(true)}},
                      "&terminal 9999\n&sv pic = three\n&menu f.menu &form\nend\ny\n",
                      {"snapshot Form " + (at / "before.png").string(), "dump Form " + (at / "before.txt").string(),
                       "click left Form#3", "snapshot Form " + (at / "after.png").string(),
                       "dump Form " + (at / "after.txt").string(), "click left Form#4", "close Form"});
    EXPECT_TRUE(has(r, std::string("\npic=") + c.value + "\n")) << r.output;
    // The display is control 2.
    const std::string before = fileBytes(at / "before.txt"), after = fileBytes(at / "after.txt");
    EXPECT_EQ(inkIn(before, at / "before.png", 2, corners), "#..#") << before;
    EXPECT_EQ(inkIn(after, at / "after.png", 2, corners), c.ink) << after;
  }
}

}  // namespace
