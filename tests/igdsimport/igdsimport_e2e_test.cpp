// igdsimport as a user runs it: through gavexec in a fresh workspace on design files made by
// the builder, the layer table typed on standard input, the coverage read back with gvdump.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/igds/dgnbuild.h"

namespace {

namespace fs = std::filesystem;
using namespace dgnfix;

struct Outcome {
  int exit = -1;
  std::string output;
};

// Runs a program in dir with the input on its stdin. One still running after 60 seconds, or
// one writing more than a megabyte (a prompt asked over and over), is killed.
Outcome run(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
            const std::string& input = "") {
  Outcome r;
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) return r;
  std::vector<std::string> words{program.find('/') == std::string::npos
                                     ? std::string(GAV_BIN_DIR) + "/" + program
                                     : program};
  words.insert(words.end(), args.begin(), args.end());
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(in[0]), ::close(in[1]), ::close(out[0]), ::close(out[1]);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::signal(SIGPIPE, SIG_IGN);
  if (!input.empty()) (void)!::write(in[1], input.data(), input.size());
  ::close(in[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buf[4096];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    r.output.append(buf, static_cast<std::size_t>(n));
    if (r.output.size() > (1u << 20)) {
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(out[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  r.exit = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class IgdsImport : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/igdsimp_e2eXXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }
  Outcome gavexec(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"--session", (dir_ / ".gav").string(), "igdsimport"});
    return run("gavexec", args, dir_, input);
  }
  Outcome gvdump(std::vector<std::string> args) { return run("gvdump", args, dir_); }
  std::string table(const std::string& name) { return gvdump({"table", "tablo", name}).output; }
  bool exists(const std::string& cover) { return fs::exists(dir_ / cover); }
  std::string write(const DesignFile& d, const std::string& name) {
    d.write((dir_ / name).string());
    return name;
  }
  fs::path dir_;
};

// 1000 UORs to the master unit, named "MU".
Units units() { return Units{}; }

TEST_F(IgdsImport, EveryKindOfElementUnderTheDefaultEntry) {
  DesignFile d;
  d.add(d.header(units()));
  d.add(d.line({1000, 2000}, {3000, 4000}).lv(3).symb(5, 2, 1));
  d.add(d.line({5000, 5000}, {5000, 5000}).lv(3));                        // degenerate
  d.add(d.lineString({{0, 0}, {1000, 0}, {1000, 1000}}).lv(4));
  d.add(d.shape({{0, 0}, {2000, 0}, {2000, 2000}, {0, 0}}).lv(5));      // closed
  d.add(d.shape({{0, 0}, {2000, 0}, {2000, 2000}, {0, 100}}).lv(5));    // open: dropped
  d.add(d.text({10000, 10000}, "HELLO", 1000).lv(7));
  d.add(d.cell("OAK", {8000, 9000}, {d.line({7000, 8000}, {9000, 10000}).lv(9)}, 1u << 8).lv(0));
  Outcome r = gavexec({write(d, "all.dgn"), "all", "1", "-1000", "-1000", "1000", "1000", "1", "10"},
                      "$rest\ny\n");
  ASSERT_EQ(r.exit, 0) << r.output;
  // The cell is a complex header: it takes an id but is not counted among the placed.
  for (const char* m : {"Processing all.dgn ...", "5 elements placed:",
                        "   Line:                            2     ",
                        "   Line String:                     1     ",
                        "   Shape:                           2     ",
                        "   Text Element:                    1     ",
                        "   Cell:                            1     ",
                        "1 Line elements becomes Points",
                        "Elements not meeting extraction criteria ignored",
                        "Range of elements placed: ", "Master Units of Measure: MU"})
    EXPECT_TRUE(has(r.output, m)) << m << "\n" << r.output;
  Outcome cov = gvdump({"coverage", "all"});
  ASSERT_EQ(cov.exit, 0) << cov.output;
  for (const char* m : {"boundary 0 0 10 10.006", "tic 1 10 0", "tic 2 0 0", "tic 3 0 10.006",
                        "tic 4 10 10.006", "arcs 3",
                        "arc 1 id 1 nodes 0 0 polygons 0 0 points 2\n    1 2\n    3 4",
                        "arc 2 id 3 nodes 0 0 polygons 0 0 points 3\n    0 0\n    1 0\n    1 1",
                        "arc 3 id 4 nodes 0 0 polygons 0 0 points 4", "labels 2",
                        "label 1 id 2 polygon 0 at 5 5",   // the degenerate line
                        "label 2 id 6 polygon 0 at 8 9",   // the cell's origin
                        "annotation IGDS 1", "text \"HELLO\""})
    EXPECT_TRUE(has(cov.output, m)) << m << "\n" << cov.output;
  std::string acode = table("ALL.ACODE");
  EXPECT_TRUE(has(acode, "records 6")) << acode;
  EXPECT_FALSE(has(acode, "IGDS-ZVALUE"));  // 2-D without SAVEZ
  EXPECT_FALSE(has(acode, "IGDS-ATTPTR"));  // no FILE
  for (const char* m :
       {"row 1: ALL-ID=1 IGDS-LAYER=DEFAULT IGDS-TYPE=3 IGDS-LEVEL=3 IGDS-GGNO=0 IGDS-CLASS=0 "
        "IGDS-PROPS=00000000 IGDS-COLOR=5 IGDS-STYLE=1 IGDS-WEIGHT=2 IGDS-TEXT= IGDS-FONT=0 "
        "IGDS-CPXID=0 IGDS-CPXTYPE=0 IGDS-OFFSET=769",
        "row 5: ALL-ID=5 IGDS-LAYER=DEFAULT IGDS-TYPE=17 IGDS-LEVEL=7",
        "IGDS-TEXT=HELLO IGDS-FONT=0 IGDS-CPXID=0 IGDS-CPXTYPE=0 IGDS-OFFSET=922",
        // A level-0 cell takes the lowest level of its level indicator; it is its own complex.
        "row 6: ALL-ID=6 IGDS-LAYER=DEFAULT IGDS-TYPE=2 IGDS-LEVEL=9",
        "IGDS-TEXT=OAK IGDS-FONT=0 IGDS-CPXID=6 IGDS-CPXTYPE=2 IGDS-OFFSET=955"})
    EXPECT_TRUE(has(acode, m)) << m << "\n" << acode;
}

TEST_F(IgdsImport, EndsWithoutCoverageOrFails) {
  DesignFile good;
  good.add(good.header(units()));
  good.add(good.line({1000, 2000}, {3000, 4000}).lv(3));
  write(good, "good.dgn");
  // A damaged element after a good one: words to follow 11.
  DesignFile bad;
  bad.add(bad.header(units()));
  bad.add(bad.line({1000, 2000}, {3000, 4000}).lv(3));
  bad.add(bad.line({0, 0}, {10, 10}).follow(11));
  write(bad, "bad.dgn");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int exit;
    std::vector<const char*> messages;
    std::vector<const char*> absent;
  } cases[] = {
      {"nothing taken", {"good.dgn", "cut"}, "end\ny\n", 0,
       {"No features, killing coverage..."}, {}},
      {"table declined", {"good.dgn", "cut"}, "roads 3 * * * *\nend\nn\n", 0,
       {"No features, killing coverage..."}, {"Processing"}},
      {"invalid box", {"good.dgn", "cut", "1", "5", "0", "5", "10", "0"}, "", 2,
       {"Invalid box: enter lower left x, lower left y, upper right x, upper right y"},
       {"Enter layer names"}},
      {"damaged with ITEM", {"bad.dgn", "cut"}, "$rest\ny\n", 1,
       {"Invalid element at Sequence 3, Block 4, Word 27, Byte 1588",
        "Type 3 had invalid words-to-follow 11",
        "Last valid element at Sequence 2, Block 4, Word 1, Byte 1536",
        "Type 3 with words-to-follow 24"},
       {"Processing"}},
      {"damaged without ITEM", {"bad.dgn", "cut"}, "$rest noatts\ny\n", 1,
       {"Invalid element at Sequence 3"}, {}},
      {"end of input at the layer prompt", {"good.dgn", "cut"}, "roads 3 * * * *\n", 1,
       {"End of input at the layer prompt; nothing was converted."}, {"Processing"}},
      {"no input at all", {"good.dgn", "cut"}, "", 1, {"End of input at the layer prompt"}, {}},
      {"end of input in the question", {"good.dgn", "cut"}, "end\n", 1,
       {"End of input at the layer prompt"}, {}},
      {"missing design file", {"nothere.dgn", "cut"}, "$rest\ny\n", 2,
       {"Could not open nothere.dgn"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = gavexec(c.args, c.input);
    EXPECT_EQ(r.exit, c.exit) << r.output;
    for (const char* m : c.messages) EXPECT_TRUE(has(r.output, m)) << m << "\n" << r.output;
    for (const char* m : c.absent) EXPECT_FALSE(has(r.output, m)) << m << "\n" << r.output;
    EXPECT_FALSE(exists("cut"));
    EXPECT_FALSE(has(table("CUT.ACODE"), "records"));
  }
}

TEST_F(IgdsImport, AnExistingCoverageIsNotWrittenInto) {
  DesignFile d;
  d.add(d.header(units()));
  d.add(d.line({1000, 2000}, {3000, 4000}).lv(3));
  write(d, "a.dgn");
  ASSERT_EQ(gavexec({"a.dgn", "cov"}, "$rest\ny\n").exit, 0);
  Outcome again = gavexec({"a.dgn", "cov"}, "end\ny\n");
  EXPECT_EQ(again.exit, 2) << again.output;
  EXPECT_TRUE(has(again.output, "Unable to create coverage cov.")) << again.output;
  Outcome cov = gvdump({"coverage", "cov"});
  EXPECT_TRUE(has(cov.output, "arcs 1")) << cov.output;
  EXPECT_TRUE(has(table("COV.ACODE"), "records 1"));
}

}  // namespace
