// A GET function at dxfimport's layer prompt before any &TERMINAL: the interpreter refuses it
// with its message, shows no list, and the line it stood in is dropped; the next line answers.
#include <gtest/gtest.h>

#include <string>

#include "tests/dxf/dxfrun.h"

namespace {

class DxfGet : public DxfWorkspace {};

TEST_F(DxfGet, AGetFunctionNeedsATerminal) {
  Outcome r = gavexec({"dxfimport", fixture("two_layers.dxf"), "picked"},
                      "&type before [getcover -other] after\n[getfile * -file] arcs\nroads arcs\nend\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  const std::string refused = "Terminal type has not been set with the &TERMINAL directive";
  std::size_t count = 0;
  for (std::size_t at = r.output.find(refused); at != std::string::npos; at = r.output.find(refused, at + 1)) ++count;
  EXPECT_EQ(count, 2u) << r.output;
  EXPECT_EQ(r.output.find("before"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Error evaluating function"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Enter a cover name"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("2 Arcs written."), std::string::npos) << r.output;
}

}  // namespace
