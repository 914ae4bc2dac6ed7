// The inter-application link against the dispatcher of this build and a silent test server:
// opening, relaying with and without the key, replies, closing, and the client functions.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gvbase/iacport.h"
#include "platform/gvbase/lines.h"
#include "platform/netcall32/netcall32.h"
#include "tests/support/gavtest.h"
#include "zml/zml/blocks.h"
#include "zml/zml/callset.h"
#include "zml/zml/iaclink.h"
#include "zml/zml/pipeline.h"
#include "zml/zml/runctl.h"
#include "zml/zml/show.h"
#include "zml/zml/symbols.h"
#include "zml/zml/testutil.h"

namespace fs = std::filesystem;

namespace {
std::string expand(const std::string& text) {
  Chars<1024> l(text);
  int32_t n = static_cast<int32_t>(text.size()), st = 0;
  ZMLCRV(l, n, 1, st);
  ZMLFUN(st, l, n, 1024);
  return std::string(l.data(), static_cast<std::size_t>(n));
}
std::string var(const char* name) { return zmlVar(name); }
std::string call(NcClient c, uint32_t proc, const std::string& arg) {
  char out[1025] = {};
  EXPECT_EQ(ncCall(c, proc, arg.c_str(), out, sizeof out, 5, 0), 0);
  return out;
}

class IacLink : public ::testing::Test {
 protected:
  void SetUp() override {
    zmlTestStart();
    ZMLINI();
    dir_ = fs::temp_directory_path() / ("zmliac_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "bin");
    fs::create_symlink(std::string(GAV_BINARY_DIR) + "/bin/gvdispatch", dir_ / "bin/gvdispatch");
    const char* h = std::getenv("GAVHOME");
    home_ = h ? h : "";
    setenv("GAVHOME", dir_.c_str(), 1);
    key_ = path("key");
    std::ofstream(key_) << "k3y" << std::to_string(::getpid()) << "\n";
    ::chmod(key_.c_str(), 0600);
  }
  void TearDown() override {
    if (iacIsOpen()) iacClose();
    setenv("GAVHOME", home_.c_str(), 1);
    gvLinesReset();
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) { return (dir_ / name).string(); }
  std::string key() {
    std::ifstream f(key_);
    std::string k;
    f >> k;
    return k;
  }
  fs::path dir_;
  std::string home_, key_;
};

TEST_F(IacLink, OpenWritesTheAddressAndRelaysOnlyKeyedRequests) {
  std::string addr = path("addr");
  MessageCapture cap;
  EXPECT_EQ(expand("[iacopen " + addr + " -auth " + key_ + "]"), "0") << cap.text();
  EXPECT_NE(cap.text().find("Host: "), std::string::npos);
  EXPECT_EQ(expand("[iacopen]"), "101");
  std::ifstream a(addr);
  std::string host, prog, vers;
  a >> host >> prog >> vers;
  EXPECT_EQ(host, iacComputerName());
  EXPECT_EQ(vers, "1");
  uint32_t p = static_cast<uint32_t>(std::stoul(prog, nullptr, 16));
  EXPECT_EQ(p & 0xffff0000u, kNcPortPrograms);
  EXPECT_TRUE(iacInputOn());

  NcClient sender = ncCreate("localhost", p, 1);
  ASSERT_NE(sender, nullptr);
  // A sender without the key is refused; nothing reaches the interpreter.
  EXPECT_EQ(call(sender, 104, "wrongkey ROADS ARCS"), "?");
  EXPECT_EQ(call(sender, 104, "ROADS ARCS"), "?");
  EXPECT_EQ(iacPollInput(), 0);

  std::string id = call(sender, 104, key() + " ROADS ARCS");
  ASSERT_NE(id, "?");
  EXPECT_EQ(iacPollInput(), 1);
  EXPECT_EQ(iacRequester(), id);
  EXPECT_EQ(iacPortReply(), 1);
  // No reply yet; then the reply set by &IACRETURN goes back, and the reply text is "." again.
  EXPECT_EQ(call(sender, 105, key() + " " + id), " ");
  iacSetReply(Field::of("done 7"), 6);
  iacRunReply();
  EXPECT_EQ(iacPortReply(), 0);
  EXPECT_EQ(call(sender, 105, key() + " " + id), "done 7");
  EXPECT_EQ(iacReplyText(), ".");
  EXPECT_EQ(call(sender, 105, "bad " + id), "?");
  ncDestroy(sender);

  EXPECT_EQ(expand("[iacclose]"), "0");
  EXPECT_FALSE(iacInputOn());
  EXPECT_EQ(expand("[iacclose]"), "100");
}

// Polls, replies, registrations and disconnections without the link's key are refused, so no
// one else can take a request, forge its reply or stop the dispatcher; the link's own calls
// carry the key, also once the link has been handed on as the next command receives it.
TEST_F(IacLink, LinkCallsNeedTheKey) {
  std::string addr = path("addr");
  ASSERT_EQ(expand("[iacopen " + addr + " -auth " + key_ + "]"), "0");
  std::ifstream a(addr);
  std::string host, prog, vers;
  a >> host >> prog >> vers;
  uint32_t p = static_cast<uint32_t>(std::stoul(prog, nullptr, 16));
  NcClient other = ncCreate("localhost", p, 1);
  ASSERT_NE(other, nullptr);
  std::string id = call(other, 104, key() + " ROADS ARCS");
  ASSERT_NE(id, "?");
  char out[1025];
  struct Case {
    uint32_t proc;
    const char* arg;
  } refused[] = {{100, ""}, {100, "wrongkey"}, {101, ""}, {101, "wrongkey r1 forged"},
                 {102, "wrongkey intruder"}, {103, ""}, {103, "wrongkey"}};
  for (const auto& c : refused) EXPECT_NE(ncCall(other, c.proc, c.arg, out, sizeof out, 5, 0), 0) << c.proc << c.arg;
  // A key of the right length but wrong content is refused too.
  std::string near = key();
  near.back() = near.back() == 'x' ? 'y' : 'x';
  EXPECT_NE(ncCall(other, 100, near.c_str(), out, sizeof out, 5, 0), 0);
  // The request is still there for the link, and the dispatcher still serves.
  EXPECT_EQ(iacPollInput(), 1);
  EXPECT_EQ(iacRequester(), id);
  iacSetReply(Field::of("taken"), 5);
  iacRunReply();
  EXPECT_EQ(call(other, 105, key() + " " + id), "taken");

  // Handed on: the client goes, the next command re-creates it from host, program and key file.
  IacLinkState st = iacLinkState();
  EXPECT_EQ(st.keyFile, key_);
  EXPECT_FALSE(st.keyMade);
  iacDropLinkClient();
  ASSERT_TRUE(iacReopen(st.host, st.prog, st.keyFile, st.keyMade));
  id = call(other, 104, key() + " second");
  EXPECT_EQ(iacPollInput(), 1);
  EXPECT_EQ(iacRequester(), id);
  iacRunReply();
  EXPECT_EQ(call(other, 105, key() + " " + id), ".");
  // The keyed disconnection is accepted: the dispatcher ends.
  EXPECT_EQ(expand("[iacclose]"), "0");
  EXPECT_NE(ncCall(other, 100, key().c_str(), out, sizeof out, 2, 0), 0);
  ncDestroy(other);
  // The -AUTH key file is the user's: it stays.
  EXPECT_TRUE(fs::exists(key_));
}

TEST_F(IacLink, JoiningADispatcherNeedsItsKey) {
  std::string addr = path("addr");
  ASSERT_EQ(expand("[iacopen " + addr + " -auth " + key_ + "]"), "0");
  IacLinkState st = iacLinkState();
  // A fresh process, as another command would be, joins the running dispatcher.
  zmlTestStart();
  ZMLINI();
  MessageCapture cap;
  EXPECT_EQ(expand("[iacopen -dispatch " + addr + "]"), "199") << cap.text();
  EXPECT_EQ(iacIsOpen(), 0);
  std::string wrong = path("wrong");
  std::ofstream(wrong) << "notthekey\n";
  ::chmod(wrong.c_str(), 0600);
  EXPECT_EQ(expand("[iacopen -dispatch " + addr + " -auth " + wrong + "]"), "199");
  EXPECT_EQ(iacIsOpen(), 0);
  EXPECT_EQ(expand("[iacopen -dispatch " + addr + " -auth " + key_ + "]"), "0");
  EXPECT_EQ(iacLinkState().prog, st.prog);
  EXPECT_EQ(expand("[iacclose]"), "0");
}

TEST_F(IacLink, KeyFilesAndArguments) {
  // A key file others may read is refused by the dispatcher.
  ::chmod(key_.c_str(), 0644);
  EXPECT_EQ(expand("[iacopen -auth " + key_ + "]"), "106");
  EXPECT_EQ(expand("[iacopen a b]"), "5");
  EXPECT_EQ(expand("[iacopen -dispatch]"), "5");
  EXPECT_EQ(expand("[iacopen -dispatch localhost zz]"), "102");
  EXPECT_EQ(expand("[iacopen -dispatch localhost 40000001 zz]"), "103");
  EXPECT_EQ(expand("[iacopen -dispatch " + path("none") + "]"), "100");
  // Only a dispatcher of this host is joined.
  EXPECT_EQ(expand("[iacopen -dispatch 192.0.2.1 40000001]"), "107");
  // Without -AUTH a fresh owner-only key is made, and removed with the link.
  EXPECT_EQ(expand("[iacopen]"), "0");
  EXPECT_EQ(expand("[iacclose]"), "0");
}

// A server that accepts and never answers: requests to it run into their time-out.
struct Silent {
  int fd = -1;
  uint32_t prog = 0;
  Silent() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(fd, 4);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    prog = gvProgramForPort(ntohs(sa.sin_port));
  }
  ~Silent() { ::close(fd); }
};

TEST_F(IacLink, ClientConnectionsAndRequests) {
  std::string addr = path("addr");
  ASSERT_EQ(expand("[iacopen " + addr + " -auth " + key_ + "]"), "0");
  std::ifstream a(addr);
  std::string host, prog, vers;
  a >> host >> prog >> vers;
  // The dispatcher stands in for another application's server.
  EXPECT_EQ(expand("[iacconnect " + addr + " .st]"), "0");
  EXPECT_EQ(var(".st"), "0");
  // A poll without the key is refused; with it, it answers that nothing waits.
  EXPECT_EQ(expand("[iacrequest 0 100 x .rq]"), " ");
  EXPECT_EQ(var(".rq"), "199");
  EXPECT_EQ(expand("[iacrequest 0 100 " + key() + " .rq]"), " ");
  EXPECT_EQ(var(".rq"), "0");
  EXPECT_EQ(expand("[iacrequest 0 104 '" + key() + " a b' .rq 2.5]"), "r1");
  EXPECT_EQ(expand("[iacrequest 9 100 x .rq]"), " ");
  EXPECT_EQ(var(".rq"), "100");
  EXPECT_EQ(expand("[iacrequest 0 x x .rq]"), " ");
  EXPECT_EQ(var(".rq"), "101");
  EXPECT_EQ(expand("[iacrequest 0 100 x .rq abc]"), " ");
  EXPECT_EQ(var(".rq"), "104");
  EXPECT_EQ(expand("[iacconnect localhost zz 1 .st]"), " ");
  EXPECT_EQ(var(".st"), "102");
  EXPECT_EQ(expand("[iacconnect localhost 1 zz .st]"), " ");
  EXPECT_EQ(var(".st"), "103");
  for (int k = 1; k < 100; ++k) {
    ASSERT_EQ(expand("[iacconnect localhost " + prog + " 1 .st]"), std::to_string(k));
  }
  EXPECT_EQ(expand("[iacconnect localhost " + prog + " 1 .st]"), " ");
  EXPECT_EQ(var(".st"), "101");
  EXPECT_EQ(expand("[iacdisconnect 100]"), "100");
  EXPECT_EQ(expand("[iacdisconnect 42]"), "0");
  EXPECT_EQ(expand("[iacdisconnect 42]"), "100");
  Silent silent;
  char p[16];
  std::snprintf(p, sizeof p, "%x", silent.prog);
  EXPECT_EQ(expand("[iacconnect localhost " + std::string(p) + " 1 .st]"), "42");
  EXPECT_EQ(expand("[iacrequest 42 100 x .rq 0.3]"), " ");
  EXPECT_EQ(var(".rq"), "110");
  for (int k = 0; k < 100; ++k) expand("[iacdisconnect " + std::to_string(k) + "]");
}

TEST(IacPoll, AnswersSplitIntoRequesterAndLine) {
  struct Case {
    const char* answer;
    bool request;
    const char* who;
    const char* line;
  } cases[] = {{" ", false, "", ""}, {"a b c", true, "a", "b c"}, {"r1 ROADS ARCS", true, "r1", "ROADS ARCS"},
               {"solo", true, "solo", ""}};
  for (const auto& c : cases) {
    std::string who, line;
    EXPECT_EQ(iacSplitPoll(c.answer, who, line), c.request) << c.answer;
    if (c.request) {
      EXPECT_EQ(who, c.who);
      EXPECT_EQ(line, c.line);
    }
  }
}
}  // namespace

// A key file name too long to hand to the dispatcher or to the next command is refused, not cut:
// the cut name would be another file, here another owner-only key.
TEST_F(IacLink, AKeyFileNameTooLongToHandOnIsRefused) {
  fs::path d = dir_ / std::string(100, 'd') / std::string(100, 'e');
  fs::create_directories(d);
  std::size_t cut = 255 - (d.string().size() + 1);
  std::string other = (d / std::string(cut, 'k')).string();
  std::string longer = other + "extra";
  ASSERT_EQ(other.size(), 255u);
  std::ofstream(other) << "otherkey\n";
  std::ofstream(longer) << "longerkey\n";
  ::chmod(other.c_str(), 0600);
  ::chmod(longer.c_str(), 0600);
  EXPECT_EQ(expand("[iacopen -auth " + longer + "]"), "106");
  EXPECT_EQ(iacIsOpen(), 0);
  // A name that fits still opens, and joining with the long name is refused the same way.
  std::string addr = path("addr");
  ASSERT_EQ(expand("[iacopen " + addr + " -auth " + other + "]"), "0");
  ASSERT_EQ(expand("[iacclose]"), "0");
  EXPECT_EQ(expand("[iacopen -dispatch " + addr + " -auth " + longer + "]"), "106");
  EXPECT_EQ(iacIsOpen(), 0);
}

// A dispatcher that IACOPEN started and then could not register with is ended, not left behind:
// here the address file overwrites the key file, so the link presents a key the dispatcher
// never had.
TEST_F(IacLink, ADispatcherThatRefusesTheLinkIsEnded) {
  EXPECT_EQ(expand("[iacopen " + key_ + " -auth " + key_ + "]"), "199");
  EXPECT_EQ(iacIsOpen(), 0);
  std::ifstream f(key_);
  std::string host, prog;
  ASSERT_TRUE(f >> host >> prog);
  int port = static_cast<int>(std::stoul(prog, nullptr, 16) & 0xffff);
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sa.sin_port = htons(static_cast<uint16_t>(port));
  EXPECT_NE(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0) << "dispatcher still listens";
  ::close(fd);
}

// The address file of argument 1 is lower-cased in its own name only, and a key file in the
// same directory is taken as named: a user's directories with capitals keep theirs.
TEST_F(IacLink, AddressAndKeyFilesInADirectoryWithCapitals) {
  const fs::path survey = dir_ / "Ann" / "Survey";
  fs::create_directories(survey);
  const std::string key = (survey / "Key").string();
  fs::copy_file(key_, key);
  ::chmod(key.c_str(), 0600);
  MessageCapture cap;
  ASSERT_EQ(expand("[iacopen " + (survey / "Addr").string() + " -auth " + key + "]"), "0") << cap.text();
  std::ifstream a(survey / "addr");
  std::string host;
  EXPECT_TRUE(a >> host) << "no address file " << (survey / "addr");
  EXPECT_EQ(host, iacComputerName());
  IacLinkState st = iacLinkState();
  EXPECT_EQ(st.keyFile, key);
  // The name as it was given to IACOPEN joins the link: the file of that name is read in the
  // form IACOPEN wrote it.
  EXPECT_EQ(expand("[iacconnect " + (survey / "Addr").string() + " .st]"), "0") << cap.text();
  EXPECT_EQ(var(".st"), "0");
  ASSERT_EQ(expand("[iacclose]"), "0");
}
