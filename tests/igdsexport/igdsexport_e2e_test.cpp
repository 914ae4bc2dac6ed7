// igdsexport as a user runs it: coverages made by igdsimport from design files of the builder,
// exported through gavexec and read back by walking the elements and, with gdal-bin, ogrinfo.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <algorithm>
#include <iostream>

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

// The elements of a design file up to its end word: type, deleted flag and words.
struct Elem {
  int type = 0;
  bool deleted = false;
  Words w;
};
std::vector<Elem> elements(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  Words w;
  unsigned char b[2];
  while (f.read(reinterpret_cast<char*>(b), 2)) w.push_back(uint16_t(b[0] | (b[1] << 8)));
  std::vector<Elem> out;
  std::size_t i = 0;
  while (i + 1 < w.size() && w[i] != 0xFFFF) {
    std::size_t len = std::size_t(w[i + 1]) + 2;
    if (i + len > w.size()) break;
    Elem e;
    e.type = (w[i] >> 8) & 127;
    e.deleted = (w[i] & 0x8000) != 0;
    e.w.assign(w.begin() + long(i), w.begin() + long(i + len));
    out.push_back(e);
    i += len;
  }
  return out;
}

class IgdsExport : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/igdsexp_e2eXXXXXX";
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }
  Outcome gavexec(const std::string& cmd, std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), {"--session", (dir_ / ".gav").string(), cmd});
    return run("gavexec", args, dir_, input);
  }
  std::string write(const DesignFile& d, const std::string& name) {
    d.write((dir_ / name).string());
    return name;
  }
  // Imports the design file into the coverage with the default layer entry.
  void import(const std::string& dgn, const std::string& cover) {
    Outcome r = gavexec("igdsimport", {dgn, cover, "1", "-1000000", "-1000000", "1000000", "1000000", "1", "20"},
                        "$rest\ny\n");
    ASSERT_EQ(r.exit, 0) << r.output;
  }
  std::string ogrinfo(const std::string& file) {
    return run("/usr/bin/ogrinfo", {"-ro", "-al", "-q", file}, dir_).output;
  }
  fs::path dir_;
};

Units units() { return Units{}; }

DesignFile sample() {
  DesignFile d;
  d.add(d.header(units()));
  d.add(d.line({1000, 2000}, {3000, 4000}).lv(3).symb(5, 2, 1));
  d.add(d.lineString({{0, 0}, {1000, 0}, {1000, 1000}, {3000, 500}}).lv(4).symb(7, 3, 2));
  d.add(d.text({10000, 10000}, "HELLO", 1000).lv(7).symb(2, 1, 0));
  d.add(d.complexChain({d.lineString({{5000, 0}, {6000, 0}, {6000, 1000}}).lv(8).symb(3, 1, 0),
                        d.lineString({{6000, 1000}, {7000, 2000}, {8000, 1000}}).lv(8).symb(3, 1, 0)})
            .lv(8).symb(3, 1, 0));
  d.add(d.cell("OAK", {8000, 9000}, {d.line({7000, 8000}, {9000, 10000}).lv(9)}, 1u << 8).lv(0));
  return d;
}

// One ogrinfo feature as a line of its fields and geometry; a complex chain is taken as its
// components, which the coverage keeps as separate arcs.
std::vector<std::string> features(const std::string& info) {
  std::vector<std::string> out;
  std::istringstream in(info);
  std::string line, cur, type, rest;
  auto flush = [&] {
    if (cur.empty()) return;
    if (type == "12") {
      std::size_t a = cur.find("MULTILINESTRING ((");
      std::string head = cur.substr(0, a), geo = cur.substr(a + 18);
      head.replace(head.find("Type=12"), 7, "Type=4");
      std::size_t b = 0;
      for (;;) {
        std::size_t e = geo.find(')', b);
        if (e == std::string::npos) break;
        out.push_back(head + "LINESTRING (" + geo.substr(b, e - b) + ")");
        if (geo.compare(e, 3, "),(") != 0) break;
        b = e + 3;
      }
    } else {
      out.push_back(cur);
    }
    cur.clear();
  };
  while (std::getline(in, line)) {
    if (has(line, "OGRFeature(")) {
      flush();
      continue;
    }
    auto field = [&](const char* name) {
      std::string key = std::string("  ") + name + " (";
      if (line.rfind(key, 0) != 0) return false;
      std::string v = line.substr(line.find("= ") + 2);
      if (std::string(name) == "Type") type = v;
      cur += std::string(name) + "=" + v + " ";
      return true;
    };
    if (field("Type") || field("Level") || field("ColorIndex") || field("Weight") ||
        field("Style") || field("Text"))
      continue;
    if (line.rfind("  LINESTRING", 0) == 0 || line.rfind("  POINT", 0) == 0 ||
        line.rfind("  MULTILINESTRING", 0) == 0 || line.rfind("  POLYGON", 0) == 0)
      cur += line.substr(2);
  }
  flush();
  std::sort(out.begin(), out.end());
  return out;
}

std::string seed2d() { return (fs::path(GAV_SOURCE_DIR) / "share/seed2d.dgn").string(); }

TEST_F(IgdsExport, RoundTripReadsTheSameWithOgrinfo) {
  if (!fs::exists("/usr/bin/ogrinfo")) GTEST_SKIP() << "ogrinfo (gdal-bin) is not installed";
  import(write(sample(), "in.dgn"), "cov");
  DesignFile lib;
  lib.add(lib.header(units()));
  lib.add(lib.libraryCell("OAK", {lib.line({-1000, -1000}, {1000, 1000}).lv(9)}));
  write(lib, "lib.cel");
  std::vector<std::string> want = features(ogrinfo("in.dgn"));
  ASSERT_EQ(want.size(), 6u);
  // SOURCE mode: the source design file is the seed and gives the cell.
  Outcome r = gavexec("igdsexport", {"cov", "src.dgn", "0", "3", "in.dgn", "2", " ", "NONE",
                                     "FEATURES ANNO POINT 2-ARC N-ARC"});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_EQ(features(ogrinfo("src.dgn")), want) << r.output;
  // ACODE mode with a cell library holding the cell.
  r = gavexec("igdsexport", {"cov", "acode.dgn", "0", "2", "in.dgn", "2", "lib.cel", "NONE",
                             "FEATURES ANNO POINT 2-ARC N-ARC ELEMENTS TEXT CELL LINE LINESTRING"});
  ASSERT_EQ(r.exit, 0) << r.output;
  std::vector<std::string> got = features(ogrinfo("acode.dgn"));
  // The library cell's component takes the placed feature's symbology (colour 0, weight 0).
  EXPECT_EQ(got.size(), want.size());
  for (const std::string& f : want)
    if (!has(f, "Level=9"))
      EXPECT_TRUE(std::find(got.begin(), got.end(), f) != got.end()) << f << "\n" << r.output;
  EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const std::string& f) {
    return has(f, "Type=3 Level=9") && has(f, "LINESTRING (7 8,9 10)");
  }));
  // The summary and progress lines.
  for (const char* m : {"Processing coverage ANNOTATION....", "From ANNO 1 features:",
                        "   1          TEXT IGDS elements placed", "Processing coverage POINTS....",
                        "   1          CELL IGDS elements placed", "From ARC 4 features:",
                        "   1          LINE IGDS elements placed",
                        "   3          LINESTRING IGDS elements placed"})
    EXPECT_TRUE(has(r.output, m)) << m << "\n" << r.output;
}

TEST_F(IgdsExport, DefaultsAndArgumentRules) {
  import(write(sample(), "in.dgn"), "cov");
  // Only the coverage and the design file: the bundled seed and the default conversion.
  Outcome r = gavexec("igdsexport", {"cov", "plain.dgn"});
  ASSERT_EQ(r.exit, 0) << r.output;
  EXPECT_TRUE(has(r.output, "Converting POINT to IGDS LINE (type 3) elements")) << r.output;
  std::vector<Elem> el = elements((dir_ / "plain.dgn").string());
  EXPECT_EQ(std::count_if(el.begin(), el.end(), [](const Elem& e) { return e.type == 3; }), 2);
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::vector<std::string> lines;
    bool written;
  };
  std::vector<Case> cases = {
      {{"cov", "a.dgn", "0", "1", seed2d(), "3"}, 0, {"Invalid arguments for 3D options."}, false},
      {{"cov", "b.dgn", "0", "3", "in.dgn", "3", "lib.cel", "pmap"},
       0,
       {"SOURCE option in affect - ignoring cell library lib.cel",
        "SOURCE option in affect - ignoring property map PMAP", "Invalid arguments for 3D options."},
       false},
      {{"cov", "c.dgn", "0", "2", seed2d(), "3"}, 0, {"Processing coverage ARCS...."}, true},
      {{"cov", "d.dgn", "0", "1", seed2d(), "2", " ", "none"}, 0, {"Processing coverage ARCS...."}, true},
      {{"nocov", "e.dgn"}, 1, {"Input coverage nocov does not exist", "Conversion failed"}, false},
      {{"cov", "f.dgn", "0", "2", "missing.dgn"}, 1, {"Conversion failed"}, true},
  };
  for (const Case& c : cases) {
    r = gavexec("igdsexport", c.args);
    EXPECT_EQ(r.exit, c.exit) << c.args[1] << "\n" << r.output;
    for (const std::string& m : c.lines) EXPECT_TRUE(has(r.output, m)) << m << "\n" << r.output;
    EXPECT_EQ(fs::exists(dir_ / c.args[1]), c.written) << c.args[1];
  }
}
}  // namespace
