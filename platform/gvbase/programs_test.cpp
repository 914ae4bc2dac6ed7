// Program starting without a shell, the shell with an input file, the base timers, text
// packing and the installation's program names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gvbase/names.h"
#include "platform/gvbase/programs.h"
#include "platform/gvbase/textpack.h"
#include "platform/gvbase/timers.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

TEST(Programs, WordsAndArgvWithoutShell) {
  EXPECT_EQ(gvCommandWords("  a  'b c' \"d'e\" f\"g h\"i"),
            (std::vector<std::string>{"a", "b c", "d'e", "fg hi"}));
  TempDir d;
  // The relative file names below resolve in the temporary directory.
  InDir in(d.path());
  int32_t st = 9;
  // No shell: the ";" and "$(...)" reach the program as they are.
  PRGEXE(Field::of("printf %s; '$(echo x)'"), 1, Field::of(""), Field::of("out.txt"), st);
  EXPECT_EQ(st, 0);
  // The format word is "%s;", so printf writes its one argument and then the semicolon.
  EXPECT_EQ(fileBytes(d.path() / "out.txt"), "$(echo x);");
  writeLines(d.path() / "in.txt", {"line one"});
  PRGEXE(Field::of("cat"), 1, Field::of("in.txt"), Field::of("copy.txt"), st);
  EXPECT_EQ(fileBytes(d.path() / "copy.txt"), "line one\n");
  PRGEXE(Field::of("/no/such/program"), 1, Field::of(""), Field::of(""), st);
  EXPECT_EQ(st, -1);
  PRGEXE(Field::of("cat"), 1, Field::of("missing.txt"), Field::of(""), st);
  EXPECT_EQ(st, -1);
  PRGEXE(Field::of("   "), 1, Field::of(""), Field::of(""), st);
  EXPECT_EQ(st, -1);
}

TEST(Programs, ShellWithInputFile) {
  TempDir d;
  InDir in(d.path());
  // The name holds a semicolon, a blank and "$(x)", which a shell would act on if the name were
  // put into the command text.
  writeLines(d.path() / "a;b $(x).txt", {"data"});
  int32_t st = 9;
  gvShellWithInput("tr a-z A-Z > up.txt; exit 4", "a;b $(x).txt", st);
  // The start succeeded, so the status is 0 although the command itself ends with 4.
  EXPECT_EQ(st, 0);
  EXPECT_EQ(gvLastExitStatus(), 4);
  EXPECT_EQ(fileBytes(d.path() / "up.txt"), "DATA\n");
  gvShellWithInput("true", "none.txt", st);
  EXPECT_EQ(st, -1);
  OPRSYS(Field::of("echo shell > sh.txt"));
  EXPECT_EQ(fileBytes(d.path() / "sh.txt"), "shell\n");
}

namespace {
int fired = 0;
// Adding the argument makes the total show which timers fired: 1 after the first, then 1 + 2 = 3.
void onTimeout(int32_t arg) { fired += arg; }
}  // namespace

TEST(Timers, FireOnceOnTheCallersThread) {
  fired = 0;
  // This timer is not yet due when it is removed, so its 5 is never added.
  PushTimer(onTimeout, 5, 10);
  EXPECT_EQ(PopTimer(), 0);  // removed in time
  EXPECT_EQ(fired, 0);
  // With a delay of 0 the timer is due at once, and the poll runs it.
  PushTimer(onTimeout, 1, 0);
  gvTimerPoll();
  EXPECT_EQ(fired, 1);
  // PopTimer returns 1 for a timer that has fired, whether in an earlier poll or during the
  // removal itself, and 0 otherwise.
  EXPECT_EQ(PopTimer(), 1);  // fired already: not again
  EXPECT_EQ(fired, 1);
  PushTimer(onTimeout, 2, 0);
  EXPECT_EQ(PopTimer(), 1);  // due at removal
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(PopTimer(), 0);
}

TEST(TextPack, RunsOfBlanksBecomeOne) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Blanks at both ends go, inner runs shrink to one, and a tab counts as a blank.
  const Case cases[] = {{"  GAV    TABLO  x ", "GAV TABLO x"}, {"", ""}, {"a\tb", "a b"}, {"ab", "ab"}};
  for (const auto& c : cases) {
    Chars<24> f(c.in);
    CHRPAK(f);
    EXPECT_EQ(f.str(), c.out) << c.in;
  }
}

// TABLO is found in the bin directory under GAVHOME by its lower-case name. GAV has no file there,
// so the result is a path beside the running test program, with the file name gavexec.
TEST(ProgramNames, InstallationBinElseBesideTheProgram) {
  TempDir d;
  fs::create_directories(d.path() / "bin");
  std::ofstream(d.path() / "bin" / "tablo") << "#!/bin/sh\n";
  fs::permissions(d.path() / "bin" / "tablo", fs::perms::owner_all);
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  std::string old = std::getenv("GAVHOME") ? std::getenv("GAVHOME") : "";
  setenv("GAVHOME", d.path().c_str(), 1);
  EXPECT_EQ(gvExpandName("TABLO", -26), (d.path() / "bin" / "tablo").string());
  std::string self = fs::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(gvExpandName("GAV", -26), self + "/gavexec");
  setenv("GAVHOME", old.c_str(), 1);
}

// Without GAVHOME the data is share/gav beside the program's bin/: in the build tree the link
// to the source's share/, in an installation its share/gav.
TEST(ProgramNames, WithoutGavhomeTheDataIsFoundFromTheProgram) {
  std::string old = std::getenv("GAVHOME") ? std::getenv("GAVHOME") : "";
  unsetenv("GAVHOME");
  fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
  // lexically_normal removes the ".." from the text alone, without following links, so the
  // comparison is between plain strings.
  EXPECT_EQ(gvHome(), (self / ".." / "share" / "gav").lexically_normal().string());
  EXPECT_TRUE(fs::exists(gvHome() + "/seed2d.dgn")) << gvHome();
  // A variable that was not set before stays unset.
  if (!old.empty()) setenv("GAVHOME", old.c_str(), 1);
}
