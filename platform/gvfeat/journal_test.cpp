// The run journal: what a run creates is recorded before it is made; the journal goes at the end
// of the run; a dead run's coverage, tables and files are removed by the next run (and only
// they), a live run's are left alone, and both read as incomplete meanwhile.
#include "platform/gvfeat/journal.h"

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tblcopy.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using Journal = FeatTest;

int journals() {
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string().rfind("gavrun.", 0) == 0) ++n;
  return n;
}

// A run in a child process: a coverage with an arc, an attribute table with a row and an
// exported file. It then either ends (end true) or dies without ending, as after a kill; with a
// pipe it waits, alive, until the pipe is closed.
pid_t childRun(const char* cover, bool end, int waitFd = -1, int otherFd = -1) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  if (otherFd >= 0) ::close(otherFd);
  gvfeatReset();
  int32_t st = 0, h = 0;
  COVCRE(Field::of(cover), st);
  std::vector<double> xy{0, 0, 1, 1};
  PUTLIN(1, 2, xy);
  COVCLS(Field::of(cover));
  TBLCAT(h, Field::of(cover), 2, Field::of(""), 0, st);
  TBLADI(h, 0, Field::of("LEN"), Field::of(""), Field::of(""), kTblBin, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0, st);
  TBLCLS(h);
  std::string out = std::string(cover) + ".dgn";
  gvJournalFile(out);
  std::ofstream(out) << "export";
  if (waitFd >= 0) {
    char c;
    while (::read(waitFd, &c, 1) > 0) {
    }
  }
  if (end) gvfeatEnd();
  ::_exit(0);
}

void reap(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
}

TEST_F(Journal, AFinishedRunLeavesNoJournalAndItsCoverageIsComplete) {
  reap(childRun("done", true));
  EXPECT_EQ(journals(), 0);
  int32_t ex = 0, st = 0;
  CEXIST(Field::of("done"), ex);
  EXPECT_EQ(ex, 1);
  EXPECT_FALSE(gvJournalPending("done"));
  TBLEXF(Field::of("DONE.AAT"), Field::of("tablo"), Field::of("GAV"), st);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(std::filesystem::exists("done.dgn"));
}

TEST_F(Journal, ADeadRunsCoverageTablesAndFilesAreRemovedAndOnlyThey) {
  // A finished run's coverage of the workspace, and a file of the user's, must stay.
  reap(childRun("keep", true));
  std::ofstream("notes.txt") << "mine";
  reap(childRun("dead", false));
  EXPECT_EQ(journals(), 1);
  EXPECT_TRUE(gvJournalPending("dead"));
  // A write of the dead run cut short in the TABLO directory.
  std::string cut;
  for (auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string().rfind("gavrun.", 0) == 0) cut = e.path().filename().string();
  cut = "tablo/gav.dir.tmp" + cut.substr(7, cut.find('.', 7) - 7);
  std::ofstream(cut) << "half";
  EXPECT_FALSE(gvJournalPending("keep"));

  gvJournalSetRecovery(false);  // as gvdump reads: nothing is removed
  int32_t ex = 0;
  CEXIST(Field::of("dead"), ex);
  EXPECT_EQ(ex, 1);
  gvJournalSetRecovery(true);

  MessageCapture cap;
  CEXIST(Field::of("other"), ex);  // any use of the workspace recovers it
  ASSERT_EQ(cap.lines().size(), 1u) << cap.text();
  EXPECT_TRUE(cap.has("interrupted run")) << cap.text();
  EXPECT_TRUE(cap.has("DEAD.AAT")) << cap.text();
  EXPECT_EQ(journals(), 0);
  CEXIST(Field::of("dead"), ex);
  EXPECT_EQ(ex, 0);
  EXPECT_FALSE(std::filesystem::exists("dead"));
  EXPECT_FALSE(std::filesystem::exists("dead.dgn"));
  std::vector<std::string> want{"KEEP.AAT"};
  EXPECT_EQ(gvTableList("tablo"), want);
  CEXIST(Field::of("keep"), ex);
  EXPECT_EQ(ex, 1);
  EXPECT_TRUE(std::filesystem::exists("keep.dgn"));
  EXPECT_TRUE(std::filesystem::exists("notes.txt"));
  EXPECT_FALSE(std::filesystem::exists(cut)) << cut;

  // Reported once: the next use finds nothing more to do.
  cap.clear();
  gvfeatReset();
  CEXIST(Field::of("other"), ex);
  EXPECT_TRUE(cap.lines().empty()) << cap.text();
}

TEST_F(Journal, GvdumpCallsADeadRunsCoverageIncompleteAndRemovesNothing) {
  reap(childRun("dead", false));
  std::string gvdump = std::string(GAV_BINARY_DIR) + "/bin/gvdump";
  ASSERT_TRUE(std::filesystem::exists(gvdump)) << gvdump;
  for (const char* form : {"coverage", "geojson"}) {
    std::string cmd = gvdump + " " + form + " dead > out.txt 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 1) << form;
    EXPECT_NE(fileBytes("out.txt").find("incomplete coverage dead"), std::string::npos) << fileBytes("out.txt");
  }
  EXPECT_EQ(journals(), 1);
  EXPECT_TRUE(std::filesystem::exists("dead/arc.adf"));
}

// The table lines of a coverage the run made are not synced one by one: a power loss may take
// them. The coverage's own line then drops its tables (and the other coverage's stay).
TEST_F(Journal, ADeadRunsCoverageLineDropsItsTablesWhenTheirLinesWereLost) {
  reap(childRun("keep", true));
  reap(childRun("dead", false));
  std::string jnl;
  for (auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string().rfind("gavrun.", 0) == 0) jnl = e.path().string();
  std::ifstream in(jnl);
  std::string kept, line;
  int tables = 0;
  while (std::getline(in, line)) {
    if (line.rfind("T\t", 0) == 0) ++tables;
    else kept += line + "\n";
  }
  in.close();
  ASSERT_GT(tables, 0);
  std::ofstream(jnl, std::ios::trunc) << kept;
  MessageCapture cap;
  gvJournalRecover(".");
  EXPECT_TRUE(cap.has("DEAD.AAT")) << cap.text();
  EXPECT_FALSE(std::filesystem::exists("dead"));
  EXPECT_EQ(gvTableList("tablo"), std::vector<std::string>{"KEEP.AAT"});
  EXPECT_EQ(journals(), 0);
}

TEST_F(Journal, ALiveRunIsLeftAloneAndReadsAsIncomplete) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = childRun("live", false, fds[0], fds[1]);
  ::close(fds[0]);
  // Wait until the child has written its exported file, its last step.
  for (int i = 0; i < 500 && !std::filesystem::exists("live.dgn"); ++i) ::usleep(10000);
  ::usleep(50000);
  MessageCapture cap;
  int32_t ex = 0;
  CEXIST(Field::of("live"), ex);
  EXPECT_EQ(ex, 1);
  EXPECT_TRUE(gvJournalPending("live"));
  EXPECT_TRUE(cap.lines().empty()) << cap.text();
  ::close(fds[1]);
  reap(pid);
  // Now dead without having ended: the next run removes it.
  gvfeatReset();
  CEXIST(Field::of("live"), ex);
  EXPECT_EQ(ex, 0);
}

TEST_F(Journal, ACoverageMadeInAnExistingDirectoryLosesOnlyItsFeatureFiles) {
  std::filesystem::create_directory("plain");
  std::ofstream("plain/readme") << "user's";
  reap(childRun("plain", false));
  int32_t ex = 0;
  CEXIST(Field::of("plain"), ex);  // recovers
  EXPECT_EQ(ex, 0);
  EXPECT_TRUE(std::filesystem::exists("plain/readme"));
  EXPECT_FALSE(std::filesystem::exists("plain/arc.adf"));
}

TEST_F(Journal, AJournalThatCannotBeWrittenRefusesTheCreation) {
  // A workspace the journal cannot go into. One that is not there: refused without a word, as
  // the file to be made there cannot be made either and its creator says so.
  MessageCapture cap;
  EXPECT_FALSE(gvJournalFile("gone/x.dgn"));
  EXPECT_FALSE(cap.has("run journal")) << cap.text();
  // One whose journal name is taken by a directory (which stops root too): said with the reason.
  EXPECT_TRUE(gvJournalFile("probe.dgn"));
  std::string journal;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename().string().rfind("gavrun.", 0) == 0) journal = e.path().filename().string();
  ASSERT_FALSE(journal.empty());
  std::filesystem::create_directory("ws");
  std::filesystem::create_directory("ws/" + journal);
  EXPECT_FALSE(gvJournalFile("ws/x.dgn"));
  EXPECT_TRUE(cap.has("Unable to write the run journal")) << cap.text();
  EXPECT_TRUE(cap.has("Is a directory")) << cap.text();
  std::filesystem::remove("ws/" + journal);
}

TEST_F(Journal, ARunWhoseWorkspaceWasMovedFailsAndItsWorkStaysUnfinished) {
  // The workspace is moved while the run works in it, and its old path is made anew: the run's
  // end cannot remove the journal where it wrote it. It fails, leaves the journal that names its
  // work in the moved workspace, and touches nothing at the old path.
  std::filesystem::create_directory("ws");
  ASSERT_TRUE(gvJournalFile("ws/x.dgn"));
  std::ofstream("ws/x.dgn") << "export";
  std::filesystem::rename("ws", "moved");
  std::filesystem::create_directory("ws");
  std::ofstream("ws/keep.txt") << "keep";
  MessageCapture cap;
  EXPECT_FALSE(gvfeatEnd());
  EXPECT_TRUE(cap.has("Unable to remove the run journal")) << cap.text();
  int left = 0;
  for (auto& e : std::filesystem::directory_iterator("moved"))
    if (e.path().filename().string().rfind("gavrun.", 0) == 0) ++left;
  EXPECT_EQ(left, 1);
  EXPECT_TRUE(std::filesystem::exists("moved/x.dgn"));
  EXPECT_EQ(fileBytes("ws/keep.txt"), "keep");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("ws"), std::filesystem::directory_iterator()), 1);
}

}  // namespace

namespace {
std::string dirBytes() { return fileBytes("tablo/gav.dir"); }

// A coverage with an attribute table, made in this process.
void makeCover(const char* cover) {
  int32_t st = 0, h = 0;
  COVCRE(Field::of(cover), st);
  ASSERT_EQ(st, 0);
  std::vector<double> xy{0, 0, 1, 1};
  PUTLIN(1, 2, xy);
  COVCLS(Field::of(cover));
  TBLCAT(h, Field::of(cover), 2, Field::of(""), 0, st);
  ASSERT_EQ(st, 0);
  TBLCLS(h);
}
}  // namespace

// A failed run that made and dropped tables leaves the TABLO directory byte for byte as it was,
// a dead run's tables too once the next run has removed them.
TEST_F(Journal, AFailedOrDeadRunLeavesTheTabloDirectoryAsItWas) {
  makeCover("base");
  gvfeatEnd();
  std::string before = dirBytes();
  ASSERT_FALSE(before.empty());
  makeCover("failed");
  ASSERT_NE(dirBytes(), before);
  int32_t st = 0;
  CDELET(Field::of("failed"), st);
  gvfeatEndStatus(3);
  gvfeatEnd();
  EXPECT_TRUE(dirBytes() == before) << "the failed run's records stay " << dirBytes().size() << " " << before.size();
  reap(childRun("dead", false));
  gvJournalRecover(".");
  EXPECT_TRUE(dirBytes() == before) << "the dead run's records stay " << dirBytes().size() << " " << before.size();
}

// A failed run that cannot put its TABLO directory back (here a file size limit stops every
// write of it) keeps its journal, so the next run finishes the undo.
TEST_F(Journal, AFailedRunWhosePutBackFailsKeepsItsJournalForTheNextRun) {
  makeCover("base");
  gvfeatEnd();
  const std::string before = dirBytes();
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    gvfeatReset();
    makeCover("failed");
    struct rlimit small = {64, 64};
    ::setrlimit(RLIMIT_FSIZE, &small);
    gvfeatEndStatus(3);
    gvfeatEnd();
    ::_exit(0);
  }
  reap(pid);
  EXPECT_EQ(journals(), 1) << "the journal went with the undo unfinished";
  gvJournalRecover(".");
  EXPECT_EQ(journals(), 0);
  EXPECT_TRUE(dirBytes() == before) << dirBytes().size() << " " << before.size();
  std::vector<std::string> want{"BASE.AAT"};
  EXPECT_EQ(gvTableList("tablo"), want);
}

// Another run's table, made after this run's first change, stays when this run fails.
TEST_F(Journal, AFailedRunKeepsTheTablesOfAnotherRun) {
  makeCover("base");
  gvfeatEnd();
  std::size_t baseSize = dirBytes().size();
  makeCover("failed");
  reap(childRun("other", true));
  int32_t st = 0;
  CDELET(Field::of("failed"), st);
  gvfeatEndStatus(3);
  gvfeatEnd();
  EXPECT_GT(dirBytes().size(), baseSize);
  TBLEXF(Field::of("OTHER.AAT"), Field::of("tablo"), Field::of("GAV"), st);
  EXPECT_EQ(st, 0);
  TBLEXF(Field::of("BASE.AAT"), Field::of("tablo"), Field::of("GAV"), st);
  EXPECT_EQ(st, 0);
  TBLEXF(Field::of("FAILED.AAT"), Field::of("tablo"), Field::of("GAV"), st);
  EXPECT_NE(st, 0);
}

// A run killed after writing a table's data file and before recording it in the directory: the
// next run removes that data file too, and leaves the directory and every other file as they were.
TEST_F(Journal, ADeadRunsTableDataWithoutItsDirectoryRecordIsRemoved) {
  reap(childRun("keep", true));
  std::string before = dirBytes();
  auto tabloFiles = [] {
    std::set<std::string> names;
    for (auto& e : std::filesystem::directory_iterator("tablo")) names.insert(e.path().filename().string());
    return names;
  };
  std::set<std::string> filesBefore = tabloFiles();
  reap(childRun("dead", false));
  ASSERT_NE(tabloFiles(), filesBefore);
  std::ofstream("tablo/gav.dir", std::ios::binary | std::ios::trunc) << before;  // records never written
  MessageCapture cap;
  gvJournalRecover(".");
  EXPECT_TRUE(cap.has("interrupted run")) << cap.text();
  EXPECT_EQ(tabloFiles(), filesBefore);
  EXPECT_TRUE(dirBytes() == before);
  EXPECT_FALSE(std::filesystem::exists("dead"));
}

// A run's directory changes go into the file in place; a run killed (or a power loss) in the
// middle of one leaves a record cut short or torn. The next run mends it and then undoes the
// dead run as usual: the directory is byte for byte as before and reads whole.
TEST_F(Journal, ADeadRunsDirectoryWriteCutShortIsMendedAndUndone) {
  constexpr std::size_t kRec = 380, kFree = 63;
  struct Case {
    const char* what;
    void (*cut)(std::string& dir);  // the file as the dead run's last write left it
  };
  const Case cases[] = {
      {"a record cut short at the end", [](std::string& d) { d += d.substr(d.size() - kRec, 100); }},
      {"an appended record not yet marked live",
       [](std::string& d) {
         std::string r = d.substr(d.size() - kRec, kRec);
         r.replace(0, 10, "DEAD.XCODE");
         r[kFree] = 1;
         d += r;
       }},
      {"an appended record marked live before its bytes reached the disk",
       [](std::string& d) {
         d += std::string(kRec, '\0');
         d[d.size() - kRec + kFree] = 0;
       }},
      {"a record of the dead run torn in place",
       [](std::string& d) {
         std::size_t at = d.rfind("DEAD.");
         ASSERT_NE(at, std::string::npos);
         at -= at % kRec;
         std::fill(d.begin() + static_cast<std::ptrdiff_t>(at) + 32, d.begin() + static_cast<std::ptrdiff_t>(at) + 40, '\0');
       }},
  };
  makeCover("base");
  gvfeatEnd();
  const std::string before = dirBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto ino = [] {
      struct stat st {};
      return ::stat("tablo/gav.dir", &st) == 0 ? st.st_ino : 0;
    };
    const auto inoBefore = ino();
    reap(childRun("dead", false));
    EXPECT_EQ(ino(), inoBefore) << "the dead run's records were not written in place";
    std::string cut = dirBytes();
    ASSERT_NE(cut, before);
    c.cut(cut);
    std::ofstream("tablo/gav.dir", std::ios::binary | std::ios::trunc) << cut;
    MessageCapture cap;
    gvJournalRecover(".");
    EXPECT_TRUE(cap.has("interrupted run")) << cap.text();
    EXPECT_TRUE(dirBytes() == before) << dirBytes().size() << " bytes, " << before.size() << " before";
    bool ok = false;
    auto tables = gvTableList("tablo", &ok);
    EXPECT_TRUE(ok) << cap.text();
    EXPECT_FALSE(cap.has("damaged")) << cap.text();
    EXPECT_EQ(std::count(tables.begin(), tables.end(), "BASE.AAT"), 1);
    EXPECT_FALSE(std::filesystem::exists("dead"));
  }
}

// A run that made a workspace and coverages inside it ends by removing the inner workspace's
// journal before the one that names the workspace: a kill between the two leaves the outer
// line, which removes the half-made workspace whole, so a rerun may make it again.
TEST_F(Journal, AKillAtTheEndNeverLeavesAWorkspaceOnlyItsOwnJournalUndoes) {
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]), ::close(go[1]);
    gvfeatReset();
    int32_t st = 0;
    gvJournalDirectory("nv");
    std::filesystem::create_directory("nv");
    COVCRE(Field::of("nv/layer"), st);
    std::vector<double> xy{0, 0, 1, 1};
    PUTLIN(1, 2, xy);
    COVCLS(Field::of("nv/layer"));
    ::close(ready[1]);
    char c;
    while (::read(go[0], &c, 1) > 0) {
    }
    gvfeatEnd();
    ::_exit(0);
  }
  ::close(ready[1]), ::close(go[0]);
  char c;
  while (::read(ready[0], &c, 1) > 0) {
  }
  ::close(ready[0]);
  // Both journals as they stand before the end, and the order in which the end removes them.
  std::map<std::string, std::string> kept;
  for (const char* dir : {".", "nv"})
    for (auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".jnl") {
        std::ifstream in(e.path());
        kept[e.path().string()].assign(std::istreambuf_iterator<char>(in), {});
      }
  ASSERT_EQ(kept.size(), 2u);
  int in = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(in, 0);
  std::map<int, std::string> watched;
  for (const char* dir : {".", "nv"}) watched[::inotify_add_watch(in, dir, IN_DELETE)] = dir;
  ::close(go[1]);
  reap(pid);
  alignas(inotify_event) char buf[4096];
  ssize_t n = ::read(in, buf, sizeof buf);
  ::close(in);
  ASSERT_GT(n, 0);
  const auto* ev = reinterpret_cast<const inotify_event*>(buf);
  std::string first = (std::filesystem::path(watched[ev->wd]) / ev->name).string();
  ASSERT_TRUE(kept.count(first)) << first;
  // As after a kill right after the first removal: the other journal is back.
  for (const auto& [path, bytes] : kept)
    if (path != first) std::ofstream(path) << bytes;
  gvJournalRecover(".");
  EXPECT_FALSE(std::filesystem::exists("nv")) << "the half-made workspace stays, first removed: " << first;
}

// In a workspace the run made, which a kill removes whole, the directory file takes every change
// in place, a rename too (elsewhere written whole under a new name); a kill then leaves nothing.
TEST_F(Journal, InAWorkspaceTheRunMadeTheTabloDirectoryChangesInPlace) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    gvfeatReset();
    int32_t st = 0, h = 0;
    gvJournalDirectory("nv");
    std::filesystem::create_directory("nv");
    for (const char* name : {"NV.A", "NV.B"}) {
      TBLDEF(Field::of(name), Field::of("nv/tablo"), Field::of("GAV"), 0, h, st);
      TBLCLS(h);
    }
    struct stat before, after;
    if (::stat("nv/tablo/gav.dir", &before) != 0) ::_exit(2);
    TBLRNF(Field::of("NV.A"), Field::of("NV.C"), Field::of("nv/tablo"), Field::of("GAV"), st);
    if (st != 0 || gvTableList("nv/tablo") != std::vector<std::string>{"NV.B", "NV.C"}) ::_exit(3);
    if (::stat("nv/tablo/gav.dir", &after) != 0 || after.st_ino != before.st_ino) ::_exit(4);
    ::_exit(0);  // dies without its end
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no directory file, 3: not renamed, 4: written whole";
  EXPECT_TRUE(std::filesystem::exists("nv/tablo/gav.dir"));
  gvJournalRecover(".");
  EXPECT_FALSE(std::filesystem::exists("nv"));
}
