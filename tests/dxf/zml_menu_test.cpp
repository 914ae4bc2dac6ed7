// Key menus as the interpreter's input through gavexec: keys typed on a pipe, the key list, the
// bell, the bound line run by the command, the menu left when the input ends, and the stored
// menu used by the next command of the session until its file changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/dxf/dxfrun.h"

namespace fs = std::filesystem;

namespace {
class DxfKeyMenu : public DxfWorkspace {
 protected:
  void writeFile(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  static bool has(const Outcome& r, const std::string& text) { return r.output.find(text) != std::string::npos; }
  static std::size_t count(const Outcome& r, const std::string& text) {
    std::size_t n = 0;
    for (auto at = r.output.find(text); at != std::string::npos; at = r.output.find(text, at + 1)) ++n;
    return n;
  }
  const std::string go_ = "&menu keys.menu &key\nend\ny\n";
  // The same bytes with the two bindings swapped, so that only the file's time tells them apart.
  const std::string first_ = "4\n0\na roads arcs\nA roads arcs\nb wells points\n";
  const std::string swapped_ = "4\n0\nb roads arcs\nB roads arcs\na wells points\n";
};
}  // namespace

TEST_F(DxfKeyMenu, KeysFromAPipeRunTheBoundLine) {
  writeFile("go.zml", go_);
  writeFile("keys.menu", first_);
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "first"}, "&run go.zml\n?\nz\na\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  // The list before the first key, again for "?", and before the wait that meets the end of
  // the input: a and A bound alike are listed once.
  EXPECT_EQ(count(r, "A - roads arcs"), 3u) << r.output;
  EXPECT_EQ(count(r, "a - roads arcs"), 0u) << r.output;
  EXPECT_EQ(count(r, "B - wells points"), 3u) << r.output;
  EXPECT_TRUE(has(r, "\a")) << r.output;
  EXPECT_TRUE(has(r, "2 Arcs written.")) << r.output;
}

TEST_F(DxfKeyMenu, TheNextCommandUsesTheStoredMenuUntilItsFileIsTouched) {
  writeFile("go.zml", go_);
  writeFile("keys.menu", first_);
  ASSERT_EQ(gavexec({"dxfimport", fixture("two_layers.dxf"), "first"}, "&run go.zml\na\n").exit, 0);
  // Other text, same size and time: the stored menu is used, with its old binding.
  fs::path keys = dir_ / "keys.menu";
  auto when = fs::last_write_time(keys);
  writeFile("keys.menu", swapped_);
  fs::last_write_time(keys, when);
  Outcome old = gavexec({"dxfimport", fixture("two_layers.dxf"), "second"}, "&run go.zml\na\n");
  ASSERT_EQ(old.exit, 0) << old.output;
  EXPECT_TRUE(has(old, "2 Arcs written.")) << old.output;
  EXPECT_TRUE(has(old, "A - roads arcs")) << old.output;
  // Touched: the file is read again.
  fs::last_write_time(keys, when + std::chrono::seconds(5));
  Outcome fresh = gavexec({"dxfimport", fixture("two_layers.dxf"), "third"}, "&run go.zml\na\n");
  ASSERT_EQ(fresh.exit, 0) << fresh.output;
  EXPECT_TRUE(has(fresh, "2 Labels written.")) << fresh.output;
  EXPECT_TRUE(has(fresh, "A - wells points")) << fresh.output;
}

TEST_F(DxfKeyMenu, ADigitizerMenuWithoutADigitizerIsRefused) {
  writeFile("d.menu", "6\n2 2\n1 1 QUIT\n");
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "none"}, "&menu d.menu &digitizer\nroads arcs\nend\ny\n");
  EXPECT_TRUE(has(r, "Digitizer type must be specified")) << r.output;
  EXPECT_TRUE(has(r, "2 Arcs written.")) << r.output;
}
