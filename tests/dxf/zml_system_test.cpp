// Operating-system commands from dxfimport's typed answers: &SYSTEM runs a shell line, and a
// &DATA block's lines reach its command's standard input, before the layers are answered.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/dxf/dxfrun.h"
#include "tests/support/gavtest.h"

namespace {
class DxfSystem : public DxfWorkspace {};

TEST_F(DxfSystem, SystemAndDataBlocksRunCommands) {
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "sys"},
                      "&system echo from-system > sys.txt\n"
                      "&data cat > data.txt\nline one\n  line two\n&end\n"
                      "roads arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(fileBytes(dir_ / "sys.txt"), "from-system\n") << r.output;
  EXPECT_EQ(fileBytes(dir_ / "data.txt"), "line one\n  line two\n") << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
}
}  // namespace
