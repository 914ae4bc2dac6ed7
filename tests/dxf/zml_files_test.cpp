// dxfimport's layer prompts answered wholly by a ZML file found along the &ZMLPATH: its
// arguments, variables, decisions, loops and a routine give the same coverage as typed answers.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfLayersFile : public DxfWorkspace {
 protected:
  // two_layers.dxf with its WELLS layer named RIVERS.
  std::string riversDrawing() {
    std::ifstream in(fixture("two_layers.dxf"));
    std::stringstream s;
    s << in.rdbuf();
    std::string text = std::regex_replace(s.str(), std::regex("WELLS"), "RIVERS");
    std::ofstream((dir_ / "rivers.dxf").string()) << text;
    return (dir_ / "rivers.dxf").string();
  }
  void writeFile(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories((dir_ / rel).parent_path());
    std::ofstream((dir_ / rel).string()) << text;
  }
  // The coverage's dump with its name, in either case, replaced.
  std::string coverage(const std::string& cover) {
    std::string t = gvdump({"coverage", cover}).output, upper = cover;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const std::string& n : {upper, cover})
      for (std::size_t at = t.find(n); at != std::string::npos; at = t.find(n, at)) t.replace(at, n.size(), "COVER");
    return t;
  }
  // The table's rows with the coverage's own item prefix taken out.
  std::string rows(const std::string& table, const std::string& cover) {
    std::istringstream t(gvdump({"table", "tablo", table}).output);
    std::string out, line;
    while (std::getline(t, line))
      if (line.find("row ") != std::string::npos) out += std::regex_replace(line, std::regex(cover + "-"), "COVER-") + "\n";
    return out;
  }
};

TEST_F(DxfLayersFile, LayersFileAnswersTheLayerPrompts) {
  std::string drawing = riversDrawing();
  writeFile("macros/layers.zml",
            "/* Answers the layer prompts of dxfimport for the layers given as arguments\n"
            "&args first second rest:REST\n"
            "&sv count 0\n"
            "&do lay &list %first% %second%\n"
            "  &sv count [calc %count% + 1]\n"
            "  &call option\n"
            "  &if %lay% = ROADS &then %lay% %opt%\n"
            "  &else %lay% %opt% textannotations\n"
            "&end\n"
            "&do i = 1 &to 2\n"
            "  &sv .pass%i% %count%\n"
            "&end\n"
            "end\n"
            "&if %count% = 2 &then y\n"
            "&else n\n"
            "&return\n"
            "&routine option\n"
            "  &if %lay% = ROADS &then &sv opt arcs\n"
            "  &else &sv opt points\n"
            "&return\n");
  Outcome typed = gavexec({"dxfimport", drawing, "bytype"}, "roads arcs\nrivers points textannotations\nend\ny\n");
  ASSERT_EQ(typed.exit, 0) << typed.output;
  Outcome r = gavexec({"dxfimport", drawing, "byfile"}, "&zmlpath " + (dir_ / "macros").string() +
                                                            "\n&run layers ROADS RIVERS\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Labels written."), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("ZML ERROR"), std::string::npos) << r.output;
  EXPECT_EQ(coverage("byfile"), coverage("bytype"));
  EXPECT_EQ(rows("BYFILE.ACODE", "BYFILE"), rows("BYTYPE.ACODE", "BYTYPE"));
  EXPECT_EQ(rows("BYFILE.XCODE", "BYFILE"), rows("BYTYPE.XCODE", "BYTYPE"));
  EXPECT_NE(rows("BYFILE.ACODE", "BYFILE").find("DXF-LAYER=ROADS"), std::string::npos);
}

// An answer from a ZML file that the command refuses raises an error condition: the file stops
// there (the default action) before it gives another line, and the typed lines answer on; a
// &SEVERITY &ERROR &ROUTINE handler runs at once, before the next answer.
TEST_F(DxfLayersFile, RefusedAnswerStopsTheFileOrCallsItsHandler) {
  std::string drawing = riversDrawing();
  writeFile("stop.zml", "roads nosuchoption\nrivers points\nend\ny\n");
  Outcome r = gavexec({"dxfimport", drawing, "stopped"}, "&run stop\nroads arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("Stopping execution of ZML file due to ERROR condition"), std::string::npos) << r.output;
  EXPECT_EQ(rows("STOPPED.ACODE", "STOPPED").find("DXF-LAYER=RIVERS"), std::string::npos) << r.output;
  EXPECT_NE(rows("STOPPED.ACODE", "STOPPED").find("DXF-LAYER=ROADS"), std::string::npos) << r.output;

  writeFile("handled.zml",
            "&severity &error &routine refused\n"
            "roads nosuchoption\n"
            "&type after the refused answer\n"
            "roads arcs\n"
            "end\n"
            "y\n"
            "&return\n"
            "&routine refused\n"
            "&type handler ran\n"
            "&return\n");
  Outcome h = gavexec({"dxfimport", drawing, "handled"}, "&run handled\n");
  ASSERT_EQ(h.exit, 0) << h.output;
  std::size_t ran = h.output.find("handler ran"), after = h.output.find("after the refused answer");
  ASSERT_NE(ran, std::string::npos) << h.output;
  ASSERT_NE(after, std::string::npos) << h.output;
  EXPECT_LT(ran, after) << h.output;
  EXPECT_NE(rows("HANDLED.ACODE", "HANDLED").find("DXF-LAYER=ROADS"), std::string::npos) << h.output;
}

// A file that runs itself with an ever longer argument until its quoted strings can no longer be
// restored: the values that then read as empty are substituted without a copy from nowhere (a
// sanitizer build ended the command there), the file stops and the prompts go on.
TEST_F(DxfLayersFile, ARunThatOutgrowsItsQuotedStringsStopsAndThePromptsGoOn) {
  std::string drawing = riversDrawing();
  writeFile("b.zml", "&sv x 'vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv'\n&run s %x%\n");
  writeFile("s.zml", "&severity &error &ignore\n&args p\n&sv a sub%p%\n&sv .g g%p%\n&type leaf %a%\n&run s %a%\n");
  Outcome r = gavexec({"dxfimport", drawing, "grown"}, "&run b\nroads arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output.substr(r.output.size() > 4000 ? r.output.size() - 4000 : 0);
  EXPECT_NE(r.output.find("Error restoring quoted string"), std::string::npos);
  EXPECT_NE(rows("GROWN.ACODE", "GROWN").find("DXF-LAYER=ROADS"), std::string::npos);
}

// A file that runs itself, and a routine that calls itself, without end: each stops at the
// nesting limit with the fatal message naming the file, within a 2 GB address space where the
// build allows such a limit (the address sanitizer reserves far more before the program starts).
TEST_F(DxfLayersFile, EndlessRecursionEndsFatalAtTheNestingLimit) {
#if defined(__SANITIZE_ADDRESS__)
  const std::string limit;
#else
  const std::string limit = "ulimit -v 2000000; ";
#endif
  std::string drawing = riversDrawing();
  struct Case {
    const char* file;
    const char* text;
    const char* what;
  };
  for (const Case& c : {Case{"self.zml", "&run self\n", "input sources"},
                        Case{"rec.zml", "&call r\n&return\n&routine r\n&call r\n&return\n", "&CALL"}}) {
    writeFile(c.file, c.text);
    Outcome r = runShell(limit + "printf '&run " + std::string(c.file) + "\\nroads arcs\\nend\\ny\\n' | '" +
                             binPath("gavexec") + "' --session .gav dxfimport '" + drawing + "' deep; echo rc=$?",
                         dir_);
    std::string tail = r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
    EXPECT_TRUE(r.output.ends_with("rc=2\n")) << c.file << "\n" << tail;
    EXPECT_NE(r.output.find("ZML FATAL ERROR - Nesting too deep: 1024 levels of " + std::string(c.what) + " in " +
                            path(c.file)),
              std::string::npos)
        << tail;
    EXPECT_FALSE(exists("deep")) << c.file;
  }
}

// Routines nested as deep as the limit allows, each inside a loop and a decision of its own,
// return level by level to their callers; one level more is refused.
TEST_F(DxfLayersFile, RoutinesNestUpToTheLimit) {
  std::string drawing = riversDrawing();
  writeFile("deep.zml",
            "&args max\n&sv n 0\n&sv back 0\n&call r\n&type reached %n% back %back%\n&return\n"
            "&routine r\n&sv n [calc %n% + 1]\n&do k = 1 &to 1\n  &if %n% < %max% &then &call r\n&end\n"
            "&sv back [calc %back% + 1]\n&return\n");
  Outcome r = gavexec({"dxfimport", drawing, "deep"}, "&run deep 1024\nroads arcs\nend\ny\n");
  EXPECT_EQ(r.exit, 0) << r.output.substr(r.output.size() > 3000 ? r.output.size() - 3000 : 0);
  EXPECT_TRUE(hasLine(r.output, "reached 1024 back 1024")) << r.output.substr(0, 3000);
  r = gavexec({"dxfimport", drawing, "deeper"}, "&run deep 1025\nroads arcs\nend\ny\n");
  EXPECT_EQ(r.exit, 2);
  EXPECT_NE(r.output.find("Nesting too deep: 1024 levels of &CALL in " + path("deep.zml")), std::string::npos);
  EXPECT_FALSE(exists("deeper"));
}

}  // namespace
