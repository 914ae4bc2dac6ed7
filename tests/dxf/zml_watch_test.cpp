// A dxfimport session recorded with &WATCH ... &COMMANDS and replayed with &RUNWATCH in a second
// run, or converted into a ZML file with &CWTZ and run, gives the same coverage; so does the
// encoded copy of a ZML file; &SETCHAR changes the delimiters the typed lines are read with.
#include <gtest/gtest.h>

#include <cctype>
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
  static std::string rename(std::string s, const std::string& from) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at)) s.replace(at, from.size(), "COVER");
    return s;
  }
  // Two coverages of names of the same length, equal apart from their names.
  void expectSame(const std::string& a, const std::string& b) {
    std::string da = dumpOf(a), db = dumpOf(b);
    ASSERT_NE(da.find("arcs 2"), std::string::npos) << da;
    auto up = [](std::string n) {
      for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return n;
    };
    EXPECT_EQ(rename(rename(da, a), up(a)), rename(rename(db, b), up(b)));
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
  ASSERT_NE(dumpOf("typed").find("DXF-LAYER=WELLS"), std::string::npos);
  // Equal apart from the coverage's own name (of the same length, so the columns agree).
  expectSame("typed", "reply");
}

TEST_F(DxfZmlFiles, AConvertedWatchFileAndAnEncodedFileAnswerLikeTheTypedSession) {
  Outcome typed = gavexec({"dxfimport", fixture("two_layers.dxf"), "typed"},
                          "&watch session.wat &commands\nroads arcs\nwells points\nend\ny\n");
  ASSERT_EQ(typed.exit, 0) << typed.output;
  Outcome conv = gavexec({"dxfimport", fixture("two_layers.dxf"), "conve"}, "&cwtz session.wat replay.zml\n&run replay\n");
  ASSERT_EQ(conv.exit, 0) << conv.output;
  expectSame("typed", "conve");

  Outcome enc = gavexec({"dxfimport", fixture("two_layers.dxf"), "coded"},
                        "&encode &encrypt Replay.ZML\n&run replay\n");
  ASSERT_EQ(enc.exit, 0) << enc.output;
  ASSERT_TRUE(fs::exists(dir_ / "replay.ezf"));
  EXPECT_EQ(slurp(dir_ / "replay.ezf").find("roads"), std::string::npos);
  expectSame("typed", "coded");
}

TEST_F(DxfZmlFiles, SetcharChangesTheDelimitersOfTypedLines) {
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "chars"},
                      "&setchar &ibm\n&type (+SHOW &SETCHAR &FUNCTION+)\n&setchar &standard\n"
                      "&type [show &setchar &function]\n&setchar &function x X\n&listchar\nroads arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("(+,+)"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("[,]"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Strings must be different for &FUNCTION option"), std::string::npos);
  EXPECT_NE(r.output.find("Variable substitution  %"), std::string::npos);
}

}  // namespace
