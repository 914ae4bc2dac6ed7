// The inter-application link over the remote-procedure transport. The dispatcher started by
// IACOPEN relays only requests that present the key of the link's key file, and the link itself
// presents the key on its every call (poll, reply, register, disconnect); a key file made here
// is fresh, random and readable by its owner only.
#include "zml/zml/iaclink.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/gvbase/files.h"
#include "platform/gvbase/iackey.h"
#include "platform/gvbase/iacport.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/text.h"
#include "platform/netcall32/netcall32.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/show.h"
#include "zml/zml/sources.h"

extern char** environ;

namespace {
constexpr int32_t kConns = 100;
constexpr uint32_t kFree = static_cast<uint32_t>(-9999);
constexpr long kServerSeconds = 10;

struct Conn {
  std::string host;
  uint32_t prog = kFree, vers = 0;
  NcClient client = nullptr;
};
struct Link {
  bool open = false, inputOn = false, mark = false;
  std::string host;
  uint32_t prog = 0, vers = 1;
  NcClient client = nullptr;
  std::string requester;
  std::string keyFile;  // the link's key file
  bool keyMade = false;  // made by IACOPEN: removed when the link closes
  std::string key;      // presented on every call to the dispatcher
  std::array<Conn, kConns> conns;
  bool tableInit = false;
  double timeout = -1;
  long toSec = 0, toUsec = 0;
};
Link& L() {
  static Link l;
  return l;
}
void linkReset() {
  auto& l = L();
  if (l.client) ncDestroy(l.client);
  for (auto& c : l.conns)
    if (c.client) ncDestroy(c.client);
  l = Link();
}

using gvtext::lower;
bool hex(const std::string& s, uint32_t& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  unsigned long x = std::strtoul(s.c_str(), &end, 16);
  if (*end != '\0' || x > 0xffffffffUL) return false;
  v = static_cast<uint32_t>(x);
  return true;
}
bool decimalInt(const std::string& s, long& v) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  char* end = nullptr;
  v = std::strtol(s.c_str() + b, &end, 10);
  while (*end == ' ') ++end;
  return *end == '\0';
}
std::string expand(const std::string& name) {
  char path[1025];
  anameC(name.c_str(), path, sizeof path, -17);
  return path;
}
// An address file: "<host> <program> <version>", both numbers in hexadecimal.
// IACOPEN writes it with its own name lower-cased: a name as typed that names no file is read
// in that form.
bool readAddress(const std::string& file, std::string& host, uint32_t& prog, uint32_t& vers) {
  std::string path = expand(file);
  if (aexistC(path.c_str()) == 0) path = gvLowerName(path);
  std::ifstream in(path);
  std::string p, v;
  if (!(in >> host >> p >> v)) return false;
  return hex(p, prog) && hex(v, vers);
}

// The longest key file name the dispatcher's block and the next command's environment hold;
// a longer one is refused, as its cut name would be another file.
constexpr std::size_t kKeyFileNameMax = 255;

// A fresh key file, owner-only, in the user's temporary directory.
std::string makeKeyFile() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/gviackey.XXXXXX";
  std::vector<char> buf(path.begin(), path.end());
  buf.push_back('\0');
  if (path.size() > kKeyFileNameMax) return "";
  int fd = ::mkstemp(buf.data());
  if (fd < 0) return "";
  unsigned char raw[24];
  bool ok = ::getrandom(raw, sizeof raw, 0) == static_cast<ssize_t>(sizeof raw);
  std::string key;
  char h[3];
  for (unsigned char c : raw) {
    std::snprintf(h, sizeof h, "%02x", c);
    key += h;
  }
  ok = ok && ::fchmod(fd, 0600) == 0 && ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  ::close(fd);
  if (!ok) {
    ::unlink(buf.data());
    return "";
  }
  return buf.data();
}

// Starts gvdispatch with a shared block holding the start-up pipe and the key file's name;
// waits at most 10 seconds for its start. 0 on failure, else the program number.
uint32_t startDispatcher(const std::string& keyFile, pid_t& pid) {
  char prog[1025];
  anameC("gvdispatch", prog, sizeof prog, -26);
  ncInit();
  char name[64];
  std::snprintf(name, sizeof name, "/GVIACShare.%d.%ld", static_cast<int>(::getpid()), static_cast<long>(::time(nullptr)));
  int shm = ::shm_open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
  if (shm < 0) return 0;
  uint32_t result = 0;
  int fds[2] = {-1, -1};
  void* m = MAP_FAILED;
  if (::ftruncate(shm, 264) == 0) m = ::mmap(nullptr, 264, PROT_READ | PROT_WRITE, MAP_SHARED, shm, 0);
  ::close(shm);
  if (m != MAP_FAILED && ::pipe2(fds, O_CLOEXEC) == 0) {
    auto* block = static_cast<unsigned char*>(m);
    std::memset(block, 0, 264);
    std::snprintf(reinterpret_cast<char*>(block + 8), 256, "%s", keyFile.c_str());
    // The child gets the pipe's writing end under the same number; nothing else is inherited.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    int child = 3;
    posix_spawn_file_actions_adddup2(&fa, fds[1], child);
    int32_t fdWord = child;
    std::memcpy(block, &fdWord, 4);
    char* argv[] = {prog, name, nullptr};
    int rc = ::posix_spawn(&pid, prog, &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (rc == 0) {
      pollfd p{fds[0], POLLIN, 0};
      char c = 0;
      if (::poll(&p, 1, 10000) == 1 && ::read(fds[0], &c, 1) == 1) {
        uint32_t got = 0;
        std::memcpy(&got, block + 4, 4);
        if (got != 1 && got != 0) result = got;
      }
      if (result == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
    ::close(fds[0]);
  }
  if (m != MAP_FAILED) ::munmap(m, 264);
  ::shm_unlink(name);
  return result;
}

// The link's call to its dispatcher: the key first, then the procedure's own text.
int32_t linkCall(uint32_t proc, const std::string& text, char* out, int32_t size) {
  auto& l = L();
  std::string arg = text.empty() ? l.key : l.key + " " + text;
  return ncCall(l.client, proc, arg.c_str(), out, size, kServerSeconds, 0);
}
// Forgets the link's key, removing the key file when IACOPEN made it.
void dropKey() {
  auto& l = L();
  if (l.keyMade && !l.keyFile.empty()) ::unlink(l.keyFile.c_str());
  l.keyFile.clear();
  l.key.clear();
  l.keyMade = false;
}

int32_t pollHandler(char* buffer, int32_t length) {
  auto& l = L();
  if (!l.open || !l.client) return 0;
  std::string r(kZmlLine, '\0');
  if (linkCall(100, "", r.data(), kZmlLine) != 0) {
    ncPrintCallError(l.client, "gvsrvr CheckIacInput: ");
    return 0;
  }
  r.resize(std::strlen(r.c_str()));
  std::string who, line;
  if (!iacSplitPoll(r, who, line)) return 0;
  l.requester = who;
  SRCBUF(Field::of(line));
  if (buffer && length > 0) std::snprintf(buffer, static_cast<std::size_t>(length), "%s", line.c_str());
  return 1;
}

int32_t replyHandler() {
  auto& l = L();
  if (!l.open || !l.client) return 0;
  char out[64];
  if (linkCall(101, l.requester + " " + iacReplyText(), out, sizeof out) != 0) {
    ncPrintCallError(l.client, "gvsrvr ReplyIac: ");
    return 0;
  }
  iacSetReply(Field::of("."), 1);
  return 1;
}

int32_t openClient(const std::string& host, uint32_t prog, uint32_t vers) {
  auto& l = L();
  l.client = ncCreate(host.c_str(), prog, vers);
  if (!l.client) {
    ncPrintCreateError("gvsrvr_open: ");
    return 107;
  }
  l.host = host;
  l.prog = prog;
  l.vers = vers;
  cciacRegister(&pollHandler, &replyHandler);
  iacSwitchOn();
  iacSetReply(Field::of("."), 1);
  l.open = true;
  return 0;
}

int32_t registerServer() {
  auto& l = L();
  std::string name = iacComputerName();
  char out[64];
  if (linkCall(102, name, out, sizeof out) != 0) {
    ncPrintCallError(l.client, "gvsrvr Register Server: ");
    return 199;
  }
  return 0;
}

bool connExists(const std::string& arg, long& idx) {
  return decimalInt(arg, idx) && L().tableInit && idx >= 0 && idx < kConns && L().conns[static_cast<std::size_t>(idx)].prog != kFree;
}
void tableInit() {
  auto& l = L();
  if (l.tableInit) return;
  for (auto& c : l.conns) c = Conn();
  l.tableInit = true;
}
}  // namespace
GAV_REGISTER_RESET("inter-application link", linkReset);

std::string iacComputerName() {
  char h[256] = {};
  if (::gethostname(h, sizeof h - 1) != 0) return "";
  std::string s(h);
  if (s.size() > 15) s.resize(15);
  return s;
}

bool iacIsThisHost(const std::string& host) {
  std::string h = lower(host);
  if (h == "localhost" || h.rfind("127.", 0) == 0 || h == "::1") return true;
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return false;
  std::string full = lower(name);
  return h == full || (full.size() > 15 && h == full.substr(0, 15));
}

bool iacSplitPoll(const std::string& answer, std::string& requester, std::string& line) {
  std::size_t b = answer.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  std::size_t e = answer.find(' ', b);
  requester = answer.substr(b, e == std::string::npos ? std::string::npos : e - b);
  line = e == std::string::npos ? std::string() : answer.substr(e + 1);
  return true;
}
const std::string& iacRequester() { return L().requester; }

int32_t iacOpen(std::vector<std::string> args) {
  auto& l = L();
  if (l.open) return 101;
  // Argument 1 is a word or the address file: of a file name only its own component is
  // lower-cased, its directories are the user's.
  if (!args.empty()) args[0] = gvLowerName(args[0]);
  const auto n = args.size();
  std::string host, keyFile;
  bool made = false;
  pid_t pid = 0;  // the dispatcher started here, ended again when the link cannot be made
  uint32_t prog = 0, vers = 1;
  if (n >= 1 && args[0] == "-dispatch") {
    // A dispatcher is joined with its key file: "-auth file" after the address.
    std::size_t m = n;
    std::string joinAuth;
    if (m >= 4 && lower(args[m - 2]) == "-auth") {
      joinAuth = args[m - 1];
      m -= 2;
    }
    if (m == 2) {
      if (!readAddress(args[1], host, prog, vers)) return 100;
    } else if (m == 3 || m == 4) {
      host = args[1];
      if (!hex(args[2], prog)) return 102;
      if (m == 4 && !hex(args[3], vers)) return 103;
    } else {
      return 5;
    }
    // Relayed requests run with the interpreter's full power: join only a dispatcher here.
    if (!iacIsThisHost(host)) return 107;
    // Without its key the dispatcher refuses the registration below (199).
    if (!joinAuth.empty()) keyFile = expand(joinAuth);
    if (keyFile.size() > kKeyFileNameMax) return 106;
    ncInit();
  } else {
    std::string address, auth;
    if (n == 1) address = args[0];
    else if (n == 2 && args[0] == "-auth") auth = args[1];
    else if (n == 3 && lower(args[1]) == "-auth") address = args[0], auth = args[2];
    else if (n != 0) return 5;
    if (auth.empty()) {
      auth = makeKeyFile();
      if (auth.empty()) return 106;
      made = true;
    } else {
      auth = expand(auth);
      if (auth.size() > kKeyFileNameMax) return 106;
    }
    auto forget = [&] {
      if (made) ::unlink(auth.c_str());
    };
    prog = startDispatcher(auth, pid);
    if (prog == 0) {
      forget();
      return 106;
    }
    host = iacComputerName();
    if (host.empty()) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
      forget();
      return 109;
    }
    if (!address.empty()) {
      FILE* f = std::fopen(expand(address).c_str(), "w");
      if (!f) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        forget();
        return 105;
      }
      std::fprintf(f, "%s %lx %lx\n", host.c_str(), static_cast<unsigned long>(prog), static_cast<unsigned long>(vers));
      std::fclose(f);
    }
    char p[16], v[16];
    std::snprintf(p, sizeof p, "%lx", static_cast<unsigned long>(prog));
    std::snprintf(v, sizeof v, "%lx", static_cast<unsigned long>(vers));
    informC(("Host: " + host + " Program no: " + p + " Version no: " + v).c_str());
    keyFile = auth;
    // The key file named by -AUTH is kept; the caller hands it to its senders.
    if (made) informC(("Key file: " + auth).c_str());
  }
  l.keyFile = keyFile;
  l.keyMade = made;
  if (!keyFile.empty() && !iacReadKeyFile(keyFile, l.key)) {
    // A started dispatcher has read this file already; a joined one is not registered with.
    if (!made) l.keyFile.clear();
  }
  auto endStarted = [&] {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  };
  if (int32_t st = openClient(host, prog, vers); st != 0) {
    endStarted();
    dropKey();
    return st;
  }
  int32_t st = registerServer();
  if (st != 0) {
    // A link that its dispatcher does not accept is no link.
    iacSwitchOff();
    ncDestroy(l.client);
    l.client = nullptr;
    l.open = false;
    endStarted();
    dropKey();
  }
  return st;
}

void iacDisconnect() {
  auto& l = L();
  if (!l.open) return;
  char out[64];
  // The client may have been handed on already: the end of the command makes one to say so.
  if (!l.client) l.client = ncCreate(l.host.c_str(), l.prog, l.vers);
  if (l.client && linkCall(103, "", out, sizeof out) != 0) ncPrintCallError(l.client, "gvsrvr Disconnect: ");
  iacSwitchOff();
  if (l.client) ncDestroy(l.client);
  l.client = nullptr;
  l.open = false;
  dropKey();
}

int32_t iacClose() {
  auto& l = L();
  if (!l.open) return 100;
  SRCIAR();
  char out[64];
  if (linkCall(103, "", out, sizeof out) != 0) {
    ncPrintCallError(l.client, "gvsrvr Disconnect: ");
    return 199;
  }
  iacSwitchOff();
  ncDestroy(l.client);
  l.client = nullptr;
  l.open = false;
  dropKey();
  return 0;
}

int32_t iacIsOpen() { return L().open ? 1 : 0; }
void iacSwitchOn() {
  cciacOn();
  L().inputOn = true;
  L().mark = true;
}
void iacSwitchOff() {
  cciacOff();
  L().inputOn = false;
  L().mark = false;
}
bool iacInputOn() { return L().inputOn; }
bool iacIsActive() { return L().mark; }
int32_t iacPortReply() { return Get_IacPortReply(); }

int32_t iacPollInput() {
  char buf[kZmlLine];
  if (cciacPoll(buf, sizeof buf) != 1) return 0;
  Set_IacPortReply(1);
  return 1;
}
void iacRunReply() { cciacReply(); }

int32_t iacConnect(const std::vector<std::string>& args, std::string& result) {
  ncInit();
  std::string host;
  uint32_t prog = 0, vers = 0;
  if (args.size() == 1) {
    if (!readAddress(args[0], host, prog, vers)) return 100;
  } else if (args.size() == 3) {
    host = args[0];
    if (!hex(args[1], prog)) return 102;
    if (!hex(args[2], vers)) return 103;
  } else {
    return 5;
  }
  tableInit();
  auto& l = L();
  auto it = std::find_if(l.conns.begin(), l.conns.end(), [](const Conn& c) { return c.prog == kFree; });
  if (it == l.conns.end()) return 101;
  NcClient c = ncCreate(host.c_str(), prog, vers);
  if (!c) {
    ncPrintCreateError("gvconnect");
    return 109;
  }
  *it = Conn{host, prog, vers, c};
  result = std::to_string(it - l.conns.begin());
  return 0;
}

int32_t iacDisconnectConnection(const std::string& index) {
  long i = 0;
  if (!connExists(index, i)) return 100;
  auto& c = L().conns[static_cast<std::size_t>(i)];
  ncDestroy(c.client);
  c = Conn();
  L().timeout = -1;
  return 0;
}

int32_t iacRequest(const std::vector<std::string>& args, std::string& result) {
  long i = 0, procNo = 0;
  if (args.size() < 3 || !connExists(args[0], i)) return 100;
  if (!decimalInt(args[1], procNo) || procNo < 0) return 101;
  double t = 86400;
  if (args.size() > 3) {
    char* end = nullptr;
    t = std::strtod(args[3].c_str(), &end);
    if (args[3].empty() || *end != '\0' || !(t >= 0)) return 104;
  }
  auto& l = L();
  auto& c = l.conns[static_cast<std::size_t>(i)];
  if (t != l.timeout) {
    l.toSec = static_cast<long>(t);
    l.toUsec = static_cast<long>(std::lround((t - static_cast<double>(l.toSec)) * 1e6));
    ncSetTimeout(c.client, l.toSec, l.toUsec);
    l.timeout = t;
  }
  std::string out(1025, '\0');
  int32_t st = ncCall(c.client, static_cast<uint32_t>(procNo), args[2].c_str(), out.data(), 1025, l.toSec, l.toUsec);
  if (st != 0) {
    ncPrintCallError(c.client, "gvclient gvrequest: ");
    return st == 5 ? 110 : 199;
  }
  out.resize(std::strlen(out.c_str()));
  result = out;
  return 0;
}

IacLinkState iacLinkState() { return {L().open, L().host, L().prog, L().keyFile, L().keyMade}; }
void iacDropLinkClient() {
  auto& l = L();
  if (l.client) ncDestroy(l.client);
  l.client = nullptr;
}
bool iacReopen(const std::string& host, uint32_t prog, const std::string& keyFile, bool keyMade) {
  ncInit();
  auto& l = L();
  l.keyFile = keyFile;
  l.keyMade = keyMade;
  // The key is read again from its file: the environment carries only the file's name.
  if (!keyFile.empty()) iacReadKeyFile(keyFile, l.key);
  if (openClient(host, prog, 1) == 0) return true;
  l.keyFile.clear();
  l.key.clear();
  l.keyMade = false;
  return false;
}
bool iacConnTableInit() { return L().tableInit; }
std::vector<IacConnState> iacConnections() {
  std::vector<IacConnState> v;
  for (int32_t k = 0; k < kConns; ++k) {
    const auto& c = L().conns[static_cast<std::size_t>(k)];
    if (c.prog != kFree) v.push_back({k, c.host, c.prog, c.vers});
  }
  return v;
}
void iacDropConnections() {
  for (auto& c : L().conns) {
    if (c.client) ncDestroy(c.client);
    c.client = nullptr;
  }
}
void iacRestoreConnections(const std::vector<IacConnState>& conns) {
  ncInit();
  auto& l = L();
  for (auto& c : l.conns) c = Conn();
  l.tableInit = true;
  for (const auto& s : conns) {
    if (s.index < 0 || s.index >= kConns) continue;
    NcClient c = ncCreate(s.host.c_str(), s.prog, s.vers);
    if (!c) {
      ncPrintCreateError("gvconnect");
      continue;
    }
    l.conns[static_cast<std::size_t>(s.index)] = Conn{s.host, s.prog, s.vers, c};
  }
}
