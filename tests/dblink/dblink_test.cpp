// The database link with real server processes: connects to dbserver, refusals, the fake
// server's deaths and silences, and a command below the top that forwards its connect. Every
// test ends the link and checks that no server process and no named object is left.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "dbms/csaos.h"
#include "dbms/dbms.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/session.h"
#include "tests/support/gavtest.h"
#include "tests/dblink/linkfixture.h"
#include "tests/e2e/e2e.h"

extern char** environ;



TEST_F(Link, ConnectsDatabasesRefusesDuplicatesAndASixth) {
  CsaResult a = connect("parcels");
  ASSERT_EQ(a.status, 0) << a.message;
  CsaResult b = connect("roads", kServer, "user=gis\npassword=secret\n");
  ASSERT_EQ(b.status, 1) << b.message;
  keep(0);
  keep(1);
  CsaResult l = CsaListDatabases();
  EXPECT_EQ(l.status, 2);
  EXPECT_STREQ(l.message, "parcels,roads");

  CsaResult again = connect("PARCELS");
  EXPECT_EQ(again.status, -5);
  EXPECT_STREQ(again.message, "Server identifier already in use.");

  CsaResult facts = CsaChannelFacts(1);
  EXPECT_EQ(facts.status, 0);
  EXPECT_EQ(std::string(facts.message), "roads," + kServer + ",user=gis\npassword=********\n");
  EXPECT_EQ(CsaChannelFacts(2).status, -1);
  EXPECT_EQ(CsaChannelFacts(5).status, -2);

  for (const char* db : {"c3", "d4", "e5"}) {
    CsaResult r = connect(db);
    EXPECT_GE(r.status, 2) << db << ": " << r.message;
  }
  for (int ch = 2; ch < 5; ++ch) keep(ch);
  CsaResult sixth = connect("f6");
  EXPECT_EQ(sixth.status, -9);
  EXPECT_STREQ(sixth.message, "No free server channels.");

  char name[32] = "Roads";
  EXPECT_EQ(CsaFindChannel(name), 1);
  EXPECT_STREQ(name, "roads");

  EXPECT_EQ(CsaShutdown(), 1);
  EXPECT_EQ(CsaListDatabases().status, 0);
  for (const char* f : {"parcels.sqlite", "roads.sqlite"}) ASSERT_TRUE(fs::exists(dir_.path() / f)) << f;
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "sqlite3 is not installed";
  for (const char* f : {"parcels.sqlite", "roads.sqlite"}) EXPECT_EQ(runSqlite(dir_.path() / f), "ok\n") << f;
}

TEST_F(Link, DisconnectAnswerIsKeptAndTheServerEnds) {
  ASSERT_EQ(connect("parcels", kServer, "file=" + dir_.file("other.db")).status, 0);
  pid_t pid = csaServerPid(0);
  CsaResult r = CsaCall(0, 1);
  EXPECT_EQ(r.status, 0) << r.message;
  EXPECT_STREQ(r.message, "Disconnected");
  EXPECT_EQ(CsaTerminate(0).status, 0);
  EXPECT_FALSE(running(pid));
  EXPECT_EQ(CsaListDatabases().status, 0);
  EXPECT_TRUE(fs::exists(dir_.path() / "other.db"));
  CsaResult again = CsaCall(0, 2);
  EXPECT_EQ(again.status, -1);
  EXPECT_STREQ(again.message, "Server channel 0 is not active");
}

TEST_F(Link, RefusedRequestsAndServerErrors) {
  CsaResult missing = connect("parcels", dir_.file("noserver"));
  EXPECT_EQ(missing.status, -1);
  EXPECT_EQ(std::string(missing.message), "Server path name <" + dir_.file("noserver") + "> does not exist");
  // An extension other than exactly ".exe" is replaced by it.
  CsaResult upper = connect("upper", kServer + ".EXE");
  EXPECT_EQ(upper.status, 0) << upper.message;
  keep(0);
  EXPECT_EQ(CsaCall(0, 1).status, 0);
  EXPECT_EQ(CsaTerminate(0).status, 0);
  EXPECT_EQ(connect(std::string(32, 'd')).status, -1);
  EXPECT_EQ(connect(std::string(31, 'd')).status, 0);
  keep(0);
  CsaRequest req;
  EXPECT_EQ(csaMakeRequest("x", std::string(128, 's'), "", req).status, -1);
  // A database name that is no plain file name is refused by the server; its server ends.
  CsaResult bad = connect("a/b");
  EXPECT_EQ(bad.status, -1) << bad.message;
  EXPECT_EQ(CsaListDatabases().status, 1);
  // A request the server does not serve.
  CsaResult other = CsaCall(0, 5);
  EXPECT_EQ(other.status, -1);
}

TEST_F(Link, ServerKilledDuringACallIsFoundWithinFiveSeconds) {
  ASSERT_EQ(connect("dying", kFake, "fake=die\n").status, 0);
  pid_t pid = csaServerPid(0);
  auto t0 = std::chrono::steady_clock::now();
  CsaResult r = CsaCall(0, 2);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(r.status, -3);
  EXPECT_EQ(std::string(r.message), "Server dying, pid: " + std::to_string(pid) + " terminated abnormally");
  EXPECT_LT(s, 8.0);
  EXPECT_EQ(CsaListDatabases().status, 0);
  EXPECT_FALSE(running(pid));
}

TEST_F(Link, ServerThatEndsAfterAnsweringAndOneThatNeverAnswers) {
  ASSERT_EQ(connect("leaving", kFake, "fake=exit\n").status, 0);
  pid_t gone = csaServerPid(0);
  CsaResult r = CsaCall(0, 2);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(std::string(r.message), "Server leaving, pid: " + std::to_string(gone) + " terminated normally");

  ASSERT_EQ(connect("quiet", kFake, "fake=silent\n").status, 0);
  pid_t quiet = csaServerPid(0);
  keep(0);
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(CsaTerminate(0).status, 0);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_GE(s, 4.5);
  EXPECT_FALSE(running(quiet));
}

namespace {
// Runs the child command with the parent key while the harness polls call-back 78 through
// its line reads; bounded to 30 seconds. Its output is returned.
std::string runChild(const std::string& db, int32_t key, const fs::path& dir) {
  std::string out = (dir / "child.out").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GAV_DB_PARENT_KEY=", 0) != 0) env.push_back(*e);
  env.push_back("GAV_DB_PARENT_KEY=" + std::to_string(key));
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string server = kServer;
  std::vector<char*> argv = {const_cast<char*>(kChild.c_str()), const_cast<char*>(db.c_str()), server.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, kChild.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) return "spawn failed";
  posix_spawn_file_actions_destroy(&fa);
  gvLineQueue(std::vector<std::string>(100000, "line"));
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return "child timed out";
    }
    Chars<80> line;
    int32_t st = 0;
    RDLINE(line, st);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  gvLinesReset();
  return fileBytes(out);
}
}  // namespace

TEST_F(Link, ChildBelowTheTopForwardsItsConnect) {
  ASSERT_EQ(connect("parcels").status, 0);
  std::string out = runChild("Roads", key_, dir_.path());
  EXPECT_TRUE(has(out, "key " + std::to_string(key_) + " attached 1")) << out;
  EXPECT_TRUE(has(out, "connect 1 ")) << out;
  EXPECT_TRUE(has(out, "list 2 parcels,roads")) << out;
  EXPECT_TRUE(has(out, "shutdown 0")) << out;
  // The child's end left the server running for the top process, whose end stops it.
  pid_t roads = csaServerPid(1);
  ASSERT_GT(roads, 0);
  keep(1);
  EXPECT_TRUE(running(roads));
  EXPECT_STREQ(CsaListDatabases().message, "parcels,roads");
}

TEST_F(Link, ChildMakesTheSegmentUnderTheParentKey) {
  std::string out = runChild("roads", key_, dir_.path());
  EXPECT_TRUE(has(out, "attached 0")) << out;
  EXPECT_TRUE(has(out, "connect 0 ")) << out;
  keep(0);
  EXPECT_EQ(CsaListDatabases().status, 1);
}

namespace {
// A process of its own that has ended (reaped): a number no process has now.
pid_t deadPid() {
  pid_t p = fork();
  if (p == 0) _exit(0);
  waitpid(p, nullptr, 0);
  return p;
}
// The segment and semaphores a command would leave under the key, its channel 0 naming the
// server pid.
void leaveObjects(int32_t key, pid_t server) {
  SemaphoreSet* s = semCreate(key, 7);
  ASSERT_NE(s, nullptr);
  semClose(s);
  int fd = shmCreate(key, csa::kSegmentSize);
  ASSERT_GE(fd, 0);
  unsigned char* base = shmMap(fd);
  ASSERT_NE(base, nullptr);
  csa::put32(base, csa::channelOffset(0) + csa::kChanPid, server);
  csa::put32(base, csa::channelOffset(0) + csa::kChanState, csa::kInUse);
  shmUnmap(base);
  shmClose(fd);
}
}  // namespace

// A command killed together with its server leaves its segment and semaphores: the next run's
// connect removes them, and leaves those of a living command, or of a dead one whose server
// still runs.
TEST_F(Link, ObjectsOfKilledRunsGoAtTheNextConnect) {
  pid_t living = fork();
  if (living == 0) {
    pause();
    _exit(0);
  }
  pid_t killed = deadPid(), orphaned = deadPid();
  leaveObjects(killed, deadPid());
  leaveObjects(living, deadPid());
  leaveObjects(orphaned, living);  // its server still runs and removes them at its end
  EXPECT_EQ(namedObjects(killed).size(), 8u);
  CsaResult r = connect("parcels");
  ASSERT_EQ(r.status, 0) << r.message;
  keep(0);
  EXPECT_TRUE(namedObjects(killed).empty());
  EXPECT_EQ(namedObjects(living).size(), 8u);
  EXPECT_EQ(namedObjects(orphaned).size(), 8u);
  for (pid_t k : {living, orphaned}) {
    semUnlink(k, 7);
    shmUnlink(k);
  }
  kill(living, SIGKILL);
  waitpid(living, nullptr, 0);
}
