// dxfimport's layer prompt answered by a ZML file that lists the distinct layer names of the
// arc table an earlier run left, one prompt line per value.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfItems : public DxfWorkspace {};

TEST_F(DxfItems, ListUniqueAnswersTheLayerPrompt) {
  Outcome first = gavexec({"dxfimport", fixture("two_layers.dxf"), "sites"}, "$rest\ny\n");
  ASSERT_EQ(first.exit, 0) << first.output;
  std::ofstream(dir_ / "layers.zml") << "&do lyr &list [listunique tablo!sites.acode -tablo dxf-layer]\n"
                                        "%lyr% arcs\n"
                                        "&end\n"
                                        "end\n";
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "again"}, "&run layers.zml\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" 0 Labels written."), std::string::npos) << r.output;
}

}  // namespace
