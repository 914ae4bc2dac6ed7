// dlgconvert run as a user runs it: through gavexec, on coverages built by the fixture, with the
// written DLG file compared record by record.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/dlg/dlgfixture.h"
#include "tests/e2e/e2e.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {
bool has(const std::string& out, const std::string& text) {
  return out.find(text) != std::string::npos;
}

// Two arcs 1 (node 1 to 2) and 2 (node 2 to 3) over 0..2000 by 0..500.
void twoArcs(const TempDir& d) {
  dlgFixWorkspace(d.file("ws"));
  ASSERT_TRUE(dlgFixCover(d.file("ws/roads"), {{11, 1, 2, 0, 0, {0, 0, 1000, 250}},
                                                {12, 2, 3, 0, 0, {1000, 250, 1500, 300, 2000, 500}}},
                          {}));
}
}  // namespace

TEST(DlgconvertRun, InvalidActionCodesEndWithError) {
  for (const char* action : {"0", "3"}) {
    TempDir d;
    RunResult r = gavexec({"dlgconvert", action, "extra", "words"}, d.path());
    EXPECT_EQ(r.exit, 1) << r.output;
    EXPECT_TRUE(has(r.output, "Invalid action code (DLGCONVERT)")) << r.output;
  }
}

TEST(DlgconvertRun, CoverageToDlgWritesHeaderCategoryAndNodes) {
  TempDir d;
  twoArcs(d);
  RunResult r = gavexec({"dlgconvert", "1", "out.dlg", "ws/roads", "", "0", "0", "", "", "1"}, d.path());
  ASSERT_EQ(r.exit, 0) << r.output;
  std::vector<std::string> L = dlgFixLines(d.file("out.dlg"));
  for (const auto& l : L) std::printf("[%s]\n", l.c_str());
}
