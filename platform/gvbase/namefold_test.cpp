// Name folding for comparisons, NUL-terminated scratch names and real placeholders.
#include "platform/gvbase/namefold.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/scratch.h"
#include "tests/support/gavtest.h"

TEST(NameFold, OnlyTheNamesOwnComponentIsFolded) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"MyTin", "mytin"}, {"/Data/Work/MyTin", "/Data/Work/mytin"}, {"", ""}};
  for (const auto& c : cases) {
    Chars<20> f(c.in);
    CHRFLW(f);
    EXPECT_EQ(f.str(), std::string(c.out).substr(0, 20)) << c.in;
  }
}

// The one rule behind every lower-cased (or upper-cased) file name: the last component changes
// case, the directories never; the typed form wins only where it alone names a file.
TEST(NameFold, TheLastComponentChangesCaseTheDirectoriesNever) {
  struct Case {
    const char* in;
    const char* lower;
    const char* upper;
  } cases[] = {{"/home/Ann/Survey/Roads.TXT", "/home/Ann/Survey/roads.txt", "/home/Ann/Survey/ROADS.TXT"},
               {"Ann/Survey/", "Ann/Survey/", "Ann/Survey/"},
               {"Ann", "ann", "ANN"},
               {"/tmp/GavT.x1/ws!Gav!Roads", "/tmp/GavT.x1/ws!gav!roads", "/tmp/GavT.x1/WS!GAV!ROADS"},
               {"", "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(gvLowerName(c.in), c.lower) << c.in;
    EXPECT_EQ(gvUpperName(c.in), c.upper) << c.in;
  }
  TempDir tmp;
  std::filesystem::create_directories(tmp.path() / "Ann");
  writeLines(tmp.path() / "Ann/Only.Typed", {"x"});
  writeLines(tmp.path() / "Ann/Both", {"x"});
  writeLines(tmp.path() / "Ann/both", {"x"});
  const std::string ann = (tmp.path() / "Ann").string();
  struct Typed {
    std::string in, out;
  } typed[] = {{ann + "/Only.Typed", ann + "/Only.Typed"},  // only the typed name is there
               {ann + "/Both", ann + "/both"},              // the lower-cased one is there too
               {ann + "/New", ann + "/new"},                // neither: the lower-cased name
               {ann, ann}};                                 // a directory that is there
  for (const auto& c : typed) EXPECT_EQ(gvLowerNameOrTyped(c.in), c.out) << c.in;
}

TEST(NameFold, ScratchNamesAndRealPlaceholders) {
  char a[128], b[128], tiny[8];
  scrnamC(a, sizeof a);
  scrnamC(b, sizeof b);
  EXPECT_STRNE(a, b);
  EXPECT_GT(std::strlen(a), 0u);
  scrnamC(tiny, sizeof tiny);
  EXPECT_EQ(std::strlen(tiny), 7u);  // cut to the buffer
  mesrlC(2.0f, 4);
  EXPECT_EQ(gvFillTemplate("Applying z_factor of %1%..."), "Applying z_factor of 2.0000...");
}
