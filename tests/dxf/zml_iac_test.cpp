// The inter-application link end to end: dxfimport opens the link at its layer prompt, a
// sender on this host relays requests through the dispatcher while the prompt waits, and the
// next command of the session receives the link and the connections.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/netcall32/netcall32.h"
#include "tests/dxf/dxfrun.h"

namespace fs = std::filesystem;

namespace {
// gavexec with a standard input the test writes to while the command runs.
class Live {
 public:
  Live(const fs::path& dir, const std::vector<std::string>& args) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(out[1], 2);
      ::close(in[1]);
      ::close(out[0]);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      std::vector<std::string> a{binPath("gavexec"), "--session", (dir / ".gav").string()};
      a.insert(a.end(), args.begin(), args.end());
      std::vector<char*> argv;
      for (auto& s : a) argv.push_back(s.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    in_ = in[1];
    out_ = out[0];
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
  }
  ~Live() {
    if (in_ >= 0) ::close(in_);
    if (pid_ > 0 && !done_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
  }
  void type(const std::string& line) {
    std::string l = line + "\n";
    EXPECT_EQ(::write(in_, l.data(), l.size()), static_cast<ssize_t>(l.size()));
  }
  // Reads the output until the text shows (at most 20 seconds).
  bool waitFor(const std::string& text) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      drain();
      if (output_.find(text, seen_) != std::string::npos) {
        seen_ = output_.find(text, seen_) + text.size();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  int finish() {
    ::close(in_);
    in_ = -1;
    int st = 0;
    for (int k = 0; k < 2000; ++k) {
      drain();
      if (::waitpid(pid_, &st, WNOHANG) == pid_) {
        done_ = true;
        drain();
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  const std::string& output() const { return output_; }

 private:
  void drain() {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out_, buf, sizeof buf)) > 0) output_.append(buf, static_cast<std::size_t>(n));
  }
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  bool done_ = false;
  std::string output_;
  std::size_t seen_ = 0;
};

std::string call(NcClient c, uint32_t proc, const std::string& arg) {
  char out[1025] = {};
  if (ncCall(c, proc, arg.empty() ? nullptr : arg.c_str(), out, sizeof out, 5, 0) != 0) return "<call failed>";
  return out;
}
// Asks for the reply to a request until it comes (at most 20 seconds).
std::string replyOf(NcClient c, const std::string& key, const std::string& id) {
  for (int k = 0; k < 400; ++k) {
    std::string r = call(c, 105, key + " " + id);
    if (r != " ") return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "<no reply>";
}

// Ends the dispatcher of the test whatever happens to the test.
struct Stopper {
  uint32_t prog = 0;
  std::string key;
  ~Stopper() {
    if (prog == 0) return;
    if (NcClient c = ncCreate("localhost", prog, 1)) {
      char out[16];
      ncCall(c, 103, key.c_str(), out, sizeof out, 2, 0);
      ncDestroy(c);
    }
  }
};

class DxfIac : public DxfWorkspace {
 protected:
  void SetUp() override {
    key_ = (dir_ / "key").string();
    std::ofstream(key_) << "secret" << ::getpid() << "\n";
    ::chmod(key_.c_str(), 0600);
  }
  uint32_t program() {
    std::ifstream a(dir_ / "addr");
    std::string host, prog, vers;
    a >> host >> prog >> vers;
    return prog.empty() ? 0 : static_cast<uint32_t>(std::stoul(prog, nullptr, 16));
  }
  std::string key() { return "secret" + std::to_string(::getpid()); }
  std::string key_;
};
}  // namespace

TEST_F(DxfIac, RequestsAnswerTheLayerPromptAndTheLinkTravels) {
  uint32_t prog = 0;
  Stopper stop;
  {
    Live run(dir_, {"dxfimport", fixture("two_layers.dxf"), "linked"});
    ASSERT_TRUE(run.waitFor("Enter the 1st layer and options: ")) << run.output();
    run.type("&type opened [iacopen addr -auth key]");
    ASSERT_TRUE(run.waitFor("opened 0")) << run.output();
    prog = stop.prog = program();
    stop.key = key();
    ASSERT_NE(prog, 0u);
    NcClient sender = ncCreate("localhost", prog, 1);
    ASSERT_NE(sender, nullptr);
    // Without the key nothing reaches the interpreter.
    EXPECT_EQ(call(sender, 104, "wrong &type NOKEY-SEEN"), "?");
    // Nor can a caller without the key poll, reply, register or stop the dispatcher.
    for (auto [proc, arg] : {std::pair{100u, ""}, std::pair{100u, "wrong"}, std::pair{101u, "wrong r1 forged"},
                             std::pair{102u, "wrong intruder"}, std::pair{103u, ""}, std::pair{103u, "wrong"}})
      EXPECT_EQ(call(sender, proc, arg), "<call failed>") << proc << " " << arg;
    // The request is the next line of the prompt, run in a thread of its own; "." comes back.
    std::string id = call(sender, 104, key() + " &type thread [show &thread &self]");
    ASSERT_TRUE(run.waitFor("thread iac_")) << run.output();
    EXPECT_EQ(replyOf(sender, key(), id), ".");
    id = call(sender, 104, key() + " ROADS ARCS");
    ASSERT_TRUE(run.waitFor("Enter the 2nd layer and options")) << run.output();
    EXPECT_EQ(replyOf(sender, key(), id), ".");
    id = call(sender, 104, key() + " &iacreturn layers taken");
    // The reply is the rest of the directive's line.
    EXPECT_EQ(replyOf(sender, key(), id).find("layers taken"), 1u);
    ncDestroy(sender);
    run.type("&sv c = [iacconnect addr .st]");
    run.type("end");
    run.type("y");
    ASSERT_EQ(run.finish(), 0) << run.output();
    EXPECT_EQ(run.output().find("NOKEY-SEEN"), std::string::npos) << run.output();
    EXPECT_NE(run.output().find("Arcs written."), std::string::npos) << run.output();
  }
  // The next command receives the link open, with input off, and the connection; the link's
  // calls still carry the key: its IACCLOSE ends the dispatcher.
  Outcome next = gavexec({"dxfimport", fixture("two_layers.dxf"), "second"},
                         "&type again [iacopen]\n&sv r = [iacrequest %c% 100 x .rq]\n&type req %.rq%\n"
                         "&sv r = [iacrequest %c% 100 " + key() + " .rq]\n&type keyed %.rq%\n"
                         "&type closed [iacclose]\nend\n");
  EXPECT_NE(next.output.find("again 101"), std::string::npos) << next.output;
  EXPECT_NE(next.output.find("req 199"), std::string::npos) << next.output;
  EXPECT_NE(next.output.find("keyed 0"), std::string::npos) << next.output;
  EXPECT_NE(next.output.find("closed 0"), std::string::npos) << next.output;
  // The dispatcher has ended.
  NcClient c = ncCreate("localhost", prog, 1);
  if (c) {
    EXPECT_EQ(call(c, 100, key()), "<call failed>");
    ncDestroy(c);
  }
  stop.prog = 0;
}
