// A dxfimport session recorded with &WATCH ... &COMMANDS and replayed with &RUNWATCH in a second
// run gives the same coverage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/dxf/dxfrun.h"

namespace fs = std::filesystem;

namespace {

class DxfZmlFiles : public DxfWorkspace {
 protected:
  std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The coverage with its tables as gvdump prints them.
  std::string dumpOf(const std::string& cover) {
    Outcome c = gvdump({"coverage", cover});
    EXPECT_EQ(c.exit, 0) << c.output;
    return c.output;
  }
};

TEST_F(DxfZmlFiles, AWatchFileReplaysTheTypedSession) {
  Outcome typed = gavexec({"dxfimport", fixture("two_layers.dxf"), "typed"},
                          "&watch session.wat &commands\n&sv kind arcs\nroads %kind%\nwells points\nend\ny\n");
  ASSERT_EQ(typed.exit, 0) << typed.output;
  std::string record = slurp(dir_ / "session.wat");
  EXPECT_NE(record.find("|> roads arcs <|"), std::string::npos) << record;
  EXPECT_EQ(record.find("&sv"), std::string::npos) << record;

  Outcome replayed = gavexec({"dxfimport", fixture("two_layers.dxf"), "reply"}, "&runwatch session.wat\n");
  ASSERT_EQ(replayed.exit, 0) << replayed.output;
  std::string a = dumpOf("typed"), b = dumpOf("reply");
  ASSERT_NE(a.find("arcs 2"), std::string::npos) << a;
  ASSERT_NE(a.find("DXF-LAYER=WELLS"), std::string::npos) << a;
  // Equal apart from the coverage's own name (of the same length, so the columns agree).
  auto rename = [](std::string s, const std::string& from) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at)) s.replace(at, from.size(), "COVER");
    return s;
  };
  EXPECT_EQ(rename(rename(a, "typed"), "TYPED"), rename(rename(b, "reply"), "REPLY"));
}

}  // namespace
