// dxfimport's layer prompt answered with [function] calls: typed at the prompt, and built by
// a ZML file that the prompt runs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfFunctions : public DxfWorkspace {};

TEST_F(DxfFunctions, TypedCallsNameTheLayer) {
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "typed"},
                      "[UPCASE roads] [SUBSTR 'ARCS POINTS' 1 4]\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" 0 Labels written."), std::string::npos) << r.output;
}

TEST_F(DxfFunctions, ZmlFileBuildsTheLayerLines) {
  std::ofstream(dir_ / "layers.zml") << "&sv names = roads wells\n"
                                        "&sv kinds = arcs points\n"
                                        "&sv which = [keyword wel %names%]\n"
                                        "[upcase [extract %which% %names%]] [extract %which% %kinds%]\n"
                                        "[upcase [extract [token %names% -find roads] %names%]] arcs\n"
                                        "end\n";
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "built"}, "&run layers.zml\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Labels written."), std::string::npos) << r.output;
  Outcome cov = gvdump({"coverage", "built"});
  EXPECT_NE(cov.output.find("label 1 id 1 polygon 0 at 20 30"), std::string::npos) << cov.output;
}

}  // namespace
