// dxfimport's layer prompt answered with [function] calls: typed at the prompt, and built by
// a ZML file that the prompt runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfFunctions : public DxfWorkspace {};

TEST_F(DxfFunctions, TypedCallsNameTheLayer) {
  // The prompt gets the results of both calls as one line: UPCASE gives ROADS and SUBSTR takes the
  // four characters from position 1 of 'ARCS POINTS', so it reads "ROADS ARCS". The quotes keep
  // the blank inside a single argument.
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "typed"},
                      "[UPCASE roads] [SUBSTR 'ARCS POINTS' 1 4]\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  // No layer was named for points, so no labels may come out. The leading blank keeps a count such
  // as 10 from matching.
  EXPECT_NE(r.output.find(" 0 Labels written."), std::string::npos) << r.output;
}

TEST_F(DxfFunctions, ZmlFileBuildsTheLayerLines) {
  // KEYWORD finds the abbreviation wel as the second of the names, so which is 2 and the first
  // built line is "WELLS points". TOKEN -find gives 1 for roads, which makes the second line
  // "ROADS arcs".
  std::ofstream(dir_ / "layers.zml") << "&sv names = roads wells\n"
                                        "&sv kinds = arcs points\n"
                                        "&sv which = [keyword wel %names%]\n"
                                        "[upcase [extract %which% %names%]] [extract %which% %kinds%]\n"
                                        "[upcase [extract [token %names% -find roads] %names%]] arcs\n"
                                        "end\n";
  // The file itself supplies "end", so only the answer to the question after the layer list is
  // typed.
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "built"}, "&run layers.zml\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Labels written."), std::string::npos) << r.output;
  // Looks into the written coverage as well as the messages: the wells point must be stored as a
  // label at its own position.
  Outcome cov = gvdump({"coverage", "built"});
  EXPECT_NE(cov.output.find("label 1 id 1 polygon 0 at 20 30"), std::string::npos) << cov.output;
}

}  // namespace

namespace {
class DxfDataSets : public DxfWorkspace {};

TEST_F(DxfDataSets, ZmlFileListsCoveragesAndNamesTheLayersFromFiles) {
  for (const char* cov : {"alpha", "beta"}) {
    Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), cov}, "roads arcs\nend\ny\n");
    ASSERT_EQ(r.exit, 0) << r.output;
  }
  std::filesystem::create_directories(dir_ / "names");
  // Created with wells first, while the script counts on roads being element 1 and wells element 2
  // of the list.
  for (const char* n : {"wells", "roads"}) std::ofstream(dir_ / "names" / n) << n << "\n";
  // FILELIST writes the coverage names to out.txt and returns how many there are, here 3. LISTFILE
  // returns its names in the value itself, without the directory, so they can serve as layer
  // names.
  std::ofstream(dir_ / "lists.zml") << "&sv n = [filelist * out.txt -coverage]\n"
                                       "&type count %n%\n"
                                       "&sv f = [listfile names/?* -file]\n"
                                       "&do l &list [listfile names/?* -file]\n"
                                       "&type item %l%\n"
                                       "&end\n"
                                       "[upcase [extract 1 %f%]] arcs\n"
                                       "[upcase [extract 2 %f%]] points\n"
                                       "end\n";
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "gamma"}, "&run lists.zml\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("count 3"), std::string::npos) << r.output;
  // Matching both lines in one string checks their order and that nothing is printed between them.
  EXPECT_NE(r.output.find("item roads\nitem wells"), std::string::npos) << r.output;
  std::ifstream f(dir_ / "out.txt");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The coverage being converted is already there when its layers are asked for.
  EXPECT_EQ(text, "alpha\nbeta\ngamma\n") << text;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Labels written."), std::string::npos) << r.output;
}
}  // namespace

namespace {
class DxfUserFiles : public DxfWorkspace {};

TEST_F(DxfUserFiles, AReadingFileGoesOnInTheNextCommand) {
  std::ofstream(dir_ / "data.txt") << "one\ntwo\nthree\nfour\nfive\nsix\nseven\n";
  // OPEN returns the unit number, which the later reads pass on through %u%.
  std::string first = "&sv u = [open data.txt .st -read]\n";
  // Each read replaces r, so after five passes it holds "five" and the sixth line is the next to
  // be read.
  for (int i = 0; i < 5; ++i) first += "&sv r = [read %u% .rs]\n";
  first += "&type got %r% from %u%\nroads arcs\nend\ny\n";
  Outcome r1 = gavexec({"dxfimport", fixture("two_layers.dxf"), "first"}, first);
  ASSERT_EQ(r1.exit, 0) << r1.output;
  EXPECT_NE(r1.output.find("got five from 1"), std::string::npos) << r1.output;
  // The unit is given as a plain 1, the number the first command printed. Reading "six" shows that
  // the open file and its position were carried over; a file opened afresh would give "one".
  Outcome r2 = gavexec({"dxfimport", fixture("two_layers.dxf"), "second"},
                       "&type next [read 1 .rs] status %.rs%\n&type [close 1]\nroads arcs\nend\ny\n");
  ASSERT_EQ(r2.exit, 0) << r2.output;
  EXPECT_NE(r2.output.find("next six"), std::string::npos) << r2.output;
}
}  // namespace
