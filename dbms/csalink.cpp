// The server link: key, segment, semaphores, servers and calls. Everything the segment holds
// is read and written at byte offsets (platform/dbserver/protocol.h); a server's addresses are
// offsets from the segment's start, as it writes base 0 into its channel record.
#include "dbms/csa.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "dbms/csaos.h"
#include "dbms/stmttext.h"
#include "platform/dbserver/protocol.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/toplevel.h"

// Handed to posix_spawn, so servers start with this process's environment.
extern char** environ;

namespace {

// What this process knows of the link. base, shmFd and sems are valid only while attached is
// kInUse, and are set and cleared together with it. servers holds only children this process
// started, as only those can be waited for. top is -1 until it is first asked for.
struct LinkState {
  int32_t key = 0;
  int32_t attached = csa::kFree;
  unsigned char* base = nullptr;
  int shmFd = -1;
  SemaphoreSet* sems = nullptr;
  pid_t servers[csa::kChannels] = {};
  CsaHandler handlers[21] = {};
  int32_t top = -1;
};
LinkState& ls() {
  static LinkState s;
  return s;
}
void resetLink() { ls() = LinkState(); }
GAV_REGISTER_RESET("csalink", resetLink);

// Tells whether this process owns the servers. It decides between spawning and forwarding, and
// between waitpid and the process table, throughout the code below.
bool isTop() { return CsaIsTop() == 1 || bAm_I_Zedo(); }

std::size_t chan(int32_t ch) { return csa::channelOffset(ch); }
int32_t chanState(int32_t ch) { return csa::get32(ls().base, chan(ch) + csa::kChanState); }
void setChanState(int32_t ch, int32_t v) { csa::put32(ls().base, chan(ch) + csa::kChanState, v); }
int32_t chanPid(int32_t ch) { return csa::get32(ls().base, chan(ch) + csa::kChanPid); }
// Reads one field of the request stored in a channel record. Offsets passed in must match the
// layout of CsaRequest, since CsaSpawn copies that struct there whole: database at 0, server at
// 32, connection text at 160.
std::string chanText(int32_t ch, std::size_t off, std::size_t size) {
  return csa::getText(ls().base, chan(ch) + csa::kChanRequest + off, size);
}
std::string chanDatabase(int32_t ch) { return chanText(ch, 0, csa::kDbNameSize); }
std::string chanServer(int32_t ch) { return chanText(ch, csa::kDbNameSize, csa::kServerNameSize); }
std::string chanConnection(int32_t ch) {
  return chanText(ch, csa::kDbNameSize + csa::kServerNameSize, csa::kConnTextSize);
}

// A segment that exists under the key but is not yet in this process's view is attached
// first: a command below may have made it, or the top may have made it after this one started.
bool viewReady() {
  // Most public functions call this before they touch base; a null base would otherwise be read by
  // chanState and its neighbours.
  if (ls().attached == csa::kInUse && ls().base) return true;
  if (!shmExists(ls().key)) return false;
  return CsaShmAttach() == 0;
}

// The state of a process in the process table: 0 gone, 1 running, 2 ended and not reaped.
int processState(pid_t pid) {
  if (pid <= 0) return 0;
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(f, line)) return 0;
  // The program name stands in parentheses and may itself contain spaces or ")", so the last ")"
  // is the one to count from. In "12 (a b) S 1" the state letter is two places after it.
  std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return 0;
  char st = line[close + 2];
  // A sleeping or stopped process counts as running; only Z and X mean ended.
  return st == 'Z' || st == 'X' ? 2 : 1;
}

// The full path of a server program as the link starts it: the name expanded, with the
// extension ".exe" unless its extension is exactly that.
std::string serverPath(const char* server) {
  char path[1024], ext[64];
  anameC(server, path, sizeof path, -17);
  eextsnC(path, ext, sizeof ext);
  if (std::strcmp(ext, ".exe") == 0) return path;
  char dir[1024], name[1024], out[2100];
  edirC(path, dir, sizeof dir);
  enameC(path, name, sizeof name);
  // A directory of "/" already ends in the separator, so none is added: "/" and "srv" give "/srv".
  std::string joined = *dir ? std::string(dir) + (std::strcmp(dir, "/") == 0 ? "" : "/") + name : std::string(name);
  eextndC(joined.c_str(), ".exe", out, sizeof out);
  return out;
}

// True when the process is this user's and runs the program of the path: only such a process
// is signalled by a command that did not start it.
bool ownServerProcess(pid_t pid, const std::string& program) {
  std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream status(proc + "/status");
  std::string line;
  bool mine = false;
  while (std::getline(status, line)) {
    if (line.rfind("Uid:", 0) == 0) {
      std::istringstream in(line.substr(4));
      long uid = -1;
      in >> uid;
      // The first number on the Uid line is the real user id.
      mine = uid == static_cast<long>(getuid());
      break;
    }
  }
  if (!mine) return false;
  char exe[4096];
  // readlink writes no terminator, so one byte is kept back for it.
  ssize_t n = readlink((proc + "/exe").c_str(), exe, sizeof exe - 1);
  if (n <= 0) return false;
  exe[n] = '\0';
  // Symbolic links in the wanted path are resolved first, because /proc names the real file. The
  // result is allocated by realpath and must be freed here.
  char* want = realpath(program.c_str(), nullptr);
  if (!want) return false;
  bool same = std::strcmp(want, exe) == 0;
  std::free(want);
  return same;
}

// Waits up to the milliseconds for the kept child to end; true when it was reaped.
bool reapWithin(pid_t pid, int ms) {
  // Polls every 10 ms, and at least once: with ms 0 it is a single look without sleeping. ECHILD
  // counts as reaped, since no such child is left to wait for.
  for (int waited = 0;; waited += 10) {
    pid_t r = waitpid(pid, nullptr, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (waited >= ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Servers this process started whose channels another process freed are reaped here, so that
// none stays behind as an ended process.
void reapFreedChannels(bool waitForThem) {
  auto& s = ls();
  for (int32_t ch = 0; ch < csa::kChannels; ++ch) {
    pid_t pid = s.servers[ch];
    // A child is left alone while its channel is in use. Without a view of the segment, every
    // child still noted is treated as freed.
    if (pid == 0 || (s.base && chanState(ch) == csa::kInUse)) continue;
    // Without waiting, a child that is still running stays noted and is tried again at the next
    // spawn or at shutdown. With waiting it gets 5 seconds, then SIGKILL and 2 more.
    if (reapWithin(pid, waitForThem ? 5000 : 0)) {
      s.servers[ch] = 0;
    } else if (waitForThem) {
      kill(pid, SIGKILL);
      reapWithin(pid, 2000);
      s.servers[ch] = 0;
    }
  }
}

// Passes the text through "%s", so a percent sign in it is not taken as a format.
CsaResult connectFailure(int32_t status, const char* message) { return csaResult(status, "%s", message); }

// Stale objects of a dead process with this process's number would make the exclusive
// creation fail: remove them first.
void removeStaleNames(int32_t key) {
  semUnlink(key, csa::kSemaphores);
  shmUnlink(key);
}

CsaResult* connectEvent(CsaResult* buffer) { return CsaConnectEvent(buffer); }

void showPasswordHidden(std::string& text) {
  std::string out;
  std::istringstream in(text);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!first) out.push_back('\n');
    first = false;
    std::size_t b = line.find_first_not_of(" \t");
    // Keeps the indentation and the nine characters of "password=" and replaces the rest of the
    // line: "  password=abc" becomes "  password=********".
    if (b != std::string::npos && line.compare(b, 9, "password=") == 0) line = line.substr(0, b + 9) + "********";
    out += line;
  }
  // getline drops the last line end, so it is put back when the text had one.
  if (!text.empty() && text.back() == '\n') out.push_back('\n');
  text = out;
}

}  // namespace

// Returns the struct by value; a text beyond 1023 characters is cut.
CsaResult csaResult(int32_t status, const char* format, ...) {
  CsaResult r;
  r.status = status;
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(r.message, sizeof r.message, format, ap);
  va_end(ap);
  return r;
}

CsaResult csaMakeRequest(const std::string& database, const std::string& server,
                         const std::string& connection, CsaRequest& request) {
  // Clearing first supplies the terminators, because string::copy writes none. It also leaves an
  // empty request behind when a name is refused.
  request = CsaRequest();
  if (database.size() >= sizeof request.database)
    return csaResult(-1, "Database name %s is too long (31 characters at most)", database.c_str());
  if (server.size() >= sizeof request.server)
    return csaResult(-1, "Server name %s is too long (127 characters at most)", server.c_str());
  database.copy(request.database, database.size());
  server.copy(request.server, server.size());
  connection.copy(request.connection, std::min(connection.size(), sizeof request.connection - 1));
  return csaResult(0, "%s", "");
}

// Callers must ask again after a shutdown or reset, as the pointer does not outlive the view.
unsigned char* csaView() { return ls().attached == csa::kInUse ? ls().base : nullptr; }
int32_t csaKey() { return ls().key; }
int32_t csaServerPid(int32_t channel) {
  return channel >= 0 && channel < csa::kChannels ? ls().servers[channel] : 0;
}

void CsaInitCb() { CsaInit(); }
int32_t CsaShutdownCb() { return CsaShutdown(); }

void CsaInit() {
  auto& s = ls();
  int32_t key = static_cast<int32_t>(getpid());
  // While attached, the names under this key belong to the live segment and must not be removed.
  if (s.attached != csa::kInUse) removeStaleNames(key);
  s.key = key;
  CsaEventHandle(0, &connectEvent);
}

int32_t CsaIsTop() {
  auto& s = ls();
  // Asked once and kept until the state is reset, so a later change of the message owner has no
  // effect here.
  if (s.top < 0) {
    char who[129];
    meswhoC(who, sizeof who);
    s.top = std::strcmp(who, "GAV") == 0 ? 1 : 0;
  }
  return s.top;
}

void CsaAttachParent(CText parentKey) {
  auto& s = ls();
  if (isTop()) return;
  // The key arrives as text, of which at most 15 characters are used; strtol stops at the first
  // character that is not a digit.
  std::string text(Field::view(parentKey).substr(0, 15));
  s.key = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
  // The parent's key is kept even if no segment exists yet, so viewReady can attach later under
  // the same key.
  if (!shmExists(s.key) || s.attached == csa::kInUse) return;
  int fd = shmOpen(s.key);
  if (fd < 0) return;
  unsigned char* base = shmMap(fd);
  if (!base) {
    shmClose(fd);
    mesrtnC("CsaAttachParent");
    fatalC("Shared memory segment failed to attach.");
  }
  SemaphoreSet* sems = semOpen(s.key, csa::kSemaphores);
  // Giving up here leaves the process unattached but with the key set, so a later viewReady tries
  // again.
  if (!sems) {
    shmUnmap(base);
    shmClose(fd);
    return;
  }
  s.base = base;
  s.shmFd = fd;
  s.sems = sems;
  s.attached = csa::kInUse;
}

// Creates semaphores, then segment, then view. Each failure undoes the steps before it, so no
// names stay behind. In a command below the top the key is the parent's, and the top finds the new
// segment at its next CsaCheckForCallback.
CsaResult CsaConnect() {
  auto& s = ls();
  removeStaleNames(s.key);
  // Objects of runs killed together with their servers are nobody's: they go here.
  csaRemoveDeadKeys();
  SemaphoreSet* sems = semCreate(s.key, csa::kSemaphores);
  if (!sems) return connectFailure(-2, "Semaphore create failed in CsaConnect");
  int fd = shmCreate(s.key, csa::kSegmentSize);
  if (fd < 0) {
    semClose(sems);
    semUnlink(s.key, csa::kSemaphores);
    return connectFailure(-3, "Shared memory create failed in CsaConnect");
  }
  unsigned char* base = shmMap(fd);
  if (!base) {
    semClose(sems);
    semUnlink(s.key, csa::kSemaphores);
    shmClose(fd);
    shmUnlink(s.key);
    return connectFailure(-4, "Shared memory attach failed in CsaConnect");
  }
  // Must come before setChanState below, which writes through the shared state's base.
  s.base = base;
  s.shmFd = fd;
  s.sems = sems;
  csa::put32(base, csa::kOffSlotState, csa::kFree);
  for (int32_t ch = 0; ch < csa::kChannels; ++ch) setChanState(ch, csa::kFree);
  // Set last, when every channel and the call-back slot are marked free, so csaView does not show
  // a half-prepared segment.
  s.attached = csa::kInUse;
  return csaResult(0, "%s", "");
}

// Missing semaphores or a missing segment give -1 and leave the state unchanged, so the caller may
// try again. A segment that opens but cannot be mapped is reported as fatal.
int32_t CsaShmAttach() {
  auto& s = ls();
  SemaphoreSet* sems = semOpen(s.key, csa::kSemaphores);
  if (!sems) return -1;
  int fd = shmOpen(s.key);
  if (fd < 0) {
    semClose(sems);
    return -1;
  }
  unsigned char* base = shmMap(fd);
  if (!base) {
    semClose(sems);
    shmClose(fd);
    mesrtnC("CsaShmAttach");
    fatalC("Shared memory attach failed in CsaShmAttach");
  }
  s.base = base;
  s.shmFd = fd;
  s.sems = sems;
  s.attached = csa::kInUse;
  return 0;
}

CsaResult CsaServerStart(CsaRequest& request) {
  // A forwarded request is raw bytes copied out of the segment, so the terminators are forced
  // before the fields are used as text.
  request.server[sizeof request.server - 1] = '\0';
  request.database[sizeof request.database - 1] = '\0';
  request.connection[sizeof request.connection - 1] = '\0';
  std::string path = serverPath(request.server);
  // Checked before any segment is made, so a wrong server name leaves nothing to clean up.
  if (aexistC(path.c_str()) != 1)
    return csaResult(-1, "Server path name <%s> does not exist", request.server);
  if (!viewReady()) {
    CsaResult r = CsaConnect();
    if (r.status < 0) return r;
  }
  // A forwarded request comes back through this same function in the top process, by way of
  // CsaConnectEvent, and takes this branch there.
  if (isTop()) return CsaSpawn(request, path.c_str());
  return CsaForward(request);
}

CsaResult* CsaConnectEvent(CsaResult* buffer) {
  CsaRequest req;
  // Needs an attached segment; CsaCheckForCallback sees to that before it runs a handler. The copy
  // leaves the shared bytes untouched when the names are changed later.
  std::memcpy(&req, ls().base + csa::kOffCbRequest, sizeof req);
  *buffer = CsaServerStart(req);
  return buffer;
}

CsaResult CsaSpawn(CsaRequest& request, const char* path) {
  auto& s = ls();
  // Besides refusing a second server for the same database, this folds the name in the request, so
  // the copy stored below is in the form later look-ups compare with.
  if (CsaFindChannel(request.database) >= 0) return csaResult(-5, "Server identifier already in use.");
  reapFreedChannels(false);
  int32_t ch = 0;
  while (ch < csa::kChannels && chanState(ch) != csa::kFree) ++ch;
  if (ch == csa::kChannels) return csaResult(-9, "No free server channels.");
  // The state and request are in place before the spawn, because the new process may run before
  // posix_spawn returns.
  setChanState(ch, csa::kInUse);
  std::memcpy(s.base + chan(ch) + csa::kChanRequest, &request, sizeof request);
  std::string chText = std::to_string(ch), keyText = std::to_string(s.key);
  // The server learns its channel number and the key from its arguments.
  char* argv[] = {const_cast<char*>(path), chText.data(), keyText.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) {
    setChanState(ch, csa::kFree);
    return csaResult(-8, "Failed to create server process.");
  }
  // Stored twice: in the segment for commands below, which look the process up, and in servers for
  // this process, which waits for its child.
  csa::put32(s.base, chan(ch) + csa::kChanPid, static_cast<int32_t>(pid));
  s.servers[ch] = pid;
  return csaResult(ch, "%s", "");
}

CsaResult CsaForward(const CsaRequest& request) {
  auto& s = ls();
  // Request and event code must be written before the semaphore is released, since the top may
  // read them at once. Code 0 is the event CsaInit registers for connects.
  std::memcpy(s.base + csa::kOffCbRequest, &request, sizeof request);
  csa::put32(s.base, csa::kOffCode, 0);
  csa::put32(s.base, csa::kOffSlotState, csa::kInUse);
  if (semRelease(s.sems, csa::kCallbackSem) != 0)
    return csaResult(-5, "Call-back semaphore RELEASE failed in CsaConnect");
  // The top process answers at its next poll; while it lives the wait goes on.
  for (;;) {
    int32_t w = semWait(s.sems, csa::kReplySem, 5);
    if (w == 0) break;
    // 100 means the wait ran out. The key is the top's process id, so the wait is repeated only
    // while that process still runs; otherwise the slot is freed and -6 returned.
    if (w != 100 || processState(static_cast<pid_t>(s.key)) != 1) {
      csa::put32(s.base, csa::kOffSlotState, csa::kFree);
      return csaResult(-6, "Call-back semaphore ACQUIRE failed in CsaConnect");
    }
  }
  csa::put32(s.base, csa::kOffSlotState, csa::kFree);
  CsaResult r;
  std::memcpy(&r, s.base + csa::kOffResult, sizeof r);
  // The answer is shared memory written by another process, so its terminator is forced.
  r.message[sizeof r.message - 1] = '\0';
  return r;
}

// The top must call this regularly, because a command in CsaForward is blocked until it does. The
// wait of 0 makes it return at once when nothing was asked.
void CsaCheckForCallback() {
  auto& s = ls();
  if (!isTop()) return;
  // A command below may have created the segment under this key, so the top attaches when it first
  // sees it.
  if (s.attached != csa::kInUse) {
    if (s.key == 0 || !shmExists(s.key)) return;
    if (CsaShmAttach() != 0) return;
  }
  int32_t w = semWait(s.sems, csa::kCallbackSem, 0);
  if (w == 100) return;
  if (w != 0) {
    mesrtnC("CsaCheckForCallback");
    fatalC("Server semaphore ACQUIRE failed in CsaCheckForCallback");
  }
  int32_t event = csa::get32(s.base, csa::kOffCode);
  // The code comes from shared memory and is used as an index, so it is checked against the 21
  // handlers first.
  if (event < 0 || event > 20 || !s.handlers[event]) {
    mesrtnC("CsaCheckForCallback");
    fatalC("No such callback event");
  }
  CsaResult buffer;
  CsaResult* r = s.handlers[event](&buffer);
  // Written before the reply is released, as the waiting command copies it as soon as it wakes.
  // The handler may return a buffer other than the one it was given.
  std::memcpy(s.base + csa::kOffResult, r, sizeof *r);
  if (semRelease(s.sems, csa::kReplySem) != 0) {
    mesrtnC("CsaBranch");
    fatalC("Server semaphore RELEASE failed in CsaBranch");
  }
}

void CsaEventHandle(int32_t event, CsaHandler handler) {
  if (event < 0 || event > 20) {
    mesrtnC("CsaEventHandle");
    fatalC("Invalid event in CsaEventHandle");
  }
  ls().handlers[event] = handler;
}

int32_t CsaFindChannel(char* database) {
  if (!viewReady()) return -6;
  // Changes the caller's text in place. Stored names were folded the same way before CsaSpawn
  // copied them, so a plain comparison is enough.
  dbi_ilowerC(database);
  for (int32_t ch = 0; ch < csa::kChannels; ++ch)
    if (chanState(ch) == csa::kInUse && chanDatabase(ch) == database) return ch;
  return -10;
}

CsaResult CsaListDatabases() {
  if (!viewReady()) return csaResult(0, "%s", "");
  std::string names;
  int32_t n = 0;
  for (int32_t ch = 0; ch < csa::kChannels; ++ch) {
    if (chanState(ch) != csa::kInUse) continue;
    // The comma goes before each name but the first: two databases give "a,b" and status 2.
    if (n++) names += ",";
    names += chanDatabase(ch);
  }
  return csaResult(n, "%s", names.c_str());
}

CsaResult CsaChannelFacts(int32_t channel) {
  // The range comes first, as the channel number is turned into an offset below. Testing for the
  // segment before the view keeps -3 and -4 apart.
  if (channel < 0 || channel >= csa::kChannels) return csaResult(-2, "Server channel %d is not a channel", channel);
  if (!shmExists(ls().key)) return csaResult(-3, "No shared memory segment");
  if (!viewReady()) return csaResult(-4, "No view of the shared memory segment");
  if (chanState(channel) != csa::kInUse) return csaResult(-1, "Server channel %d is not active", channel);
  std::string conn = chanConnection(channel);
  // The password is hidden before the texts are joined, while the connection text still has its
  // own lines.
  showPasswordHidden(conn);
  std::string facts = chanDatabase(channel) + "," + chanServer(channel) + "," + conn;
  return csaResult(0, "%.1023s", facts.c_str());
}

// Writes the code, wakes the server through the semaphore with the channel's number, and waits for
// the reply. Code, reply semaphore and result area are shared by all channels and by CsaForward,
// so calls must not overlap.
CsaResult CsaCall(int32_t channel, int32_t code) {
  auto& s = ls();
  if (channel < 0 || channel >= csa::kChannels || !viewReady() || chanState(channel) == csa::kFree)
    return csaResult(-1, "Server channel %d is not active", channel);
  // A server already known to be gone is reported without waiting for its answer.
  CsaResult before = CsaReap(channel);
  if (before.status != 0) return before;
  csa::put32(s.base, csa::kOffCode, code);
  if (semRelease(s.sems, channel) != 0) return csaResult(-1, "Server semaphore RELEASE failed in CsaCall");
  for (;;) {
    int32_t w = semWait(s.sems, csa::kReplySem, 5);
    if (w < 0 || (w != 0 && w != 100)) return csaResult(-2, "Semaphore ACQUIRE failed in CsaCall");
    CsaResult live = CsaReap(channel);
    if (w == 100) {
      // A time-out with a living server just waits again, so a long request is not cut off; a dead
      // one ends the call with its own status.
      if (live.status != 0) return live;
      continue;
    }
    CsaResult answer;
    std::memcpy(&answer, s.base + csa::kOffResult, sizeof answer);
    answer.message[sizeof answer.message - 1] = '\0';
    // A server that ends normally right after answering a disconnect keeps its answer.
    if (live.status < 0 && !(code == csa::kDisconnect && live.status == -1)) return live;
    return answer;
  }
}

// Needs a valid channel and an attached segment, which CsaCall has checked. The top asks waitpid;
// a command below is not the parent and has to judge by the process table.
CsaResult CsaReap(int32_t channel) {
  auto& s = ls();
  std::string db = chanDatabase(channel);
  if (isTop()) {
    pid_t pid = s.servers[channel];
    int status = 0;
    pid_t r = pid > 0 ? waitpid(pid, &status, WNOHANG) : -1;
    // With no child noted the pid is 0, and waitpid is not called, since 0 would mean any child of
    // the process group. ECHILD is reported in its place.
    if (r < 0) return csaResult(-3, "Could not get status of server %s, error code: %d", db.c_str(), pid > 0 ? errno : ECHILD);
    if (r == 0) return csaResult(0, "%s", "");
    // The end of a server is seen once: the channel is freed here, so the next CsaCall reports it
    // as not active.
    setChanState(channel, csa::kFree);
    s.servers[channel] = 0;
    // An exit code of 0 counts as normal; any other code, or a signal, gives -3.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
      return csaResult(-1, "Server %s, pid: %d terminated normally", db.c_str(), static_cast<int>(pid));
    return csaResult(-3, "Server %s, pid: %d terminated abnormally", db.c_str(), static_cast<int>(pid));
  }
  // Below the top the servers are the parent's: their end is read from the process table.
  if (chanState(channel) == csa::kFree || processState(static_cast<pid_t>(chanPid(channel))) != 1)
    return csaResult(-3, "Server %s terminated abnormally", db.c_str());
  return csaResult(0, "%s", "");
}

CsaResult CsaTerminate(int32_t channel) {
  auto& s = ls();
  if (channel < 0 || channel >= csa::kChannels || !viewReady()) return csaResult(0, "%s", "");
  // Freed before the waiting, also from a command below: the top's reapFreedChannels collects only
  // children whose channels are no longer in use.
  setChanState(channel, csa::kFree);
  std::string db = chanDatabase(channel);
  if (isTop()) {
    pid_t pid = s.servers[channel];
    // CsaReap may have collected the child already, for example after the answer to a disconnect.
    if (pid == 0) return csaResult(0, "%s", "");
    pid_t r = waitpid(pid, nullptr, WNOHANG);
    if (r < 0) {
      s.servers[channel] = 0;
      return csaResult(-1, "Could not get status of server %s, error code: %d", db.c_str(), errno);
    }
    // The server gets 5 seconds to end by itself before SIGKILL, and 5 more after it.
    if (r == 0 && !reapWithin(pid, 5000)) {
      if (kill(pid, SIGKILL) != 0 || !reapWithin(pid, 5000)) {
        s.servers[channel] = 0;
        return csaResult(-1, "Failed to terminate server.");
      }
    }
    s.servers[channel] = 0;
    return csaResult(0, "%s", "");
  }
  pid_t pid = static_cast<pid_t>(chanPid(channel));
  std::string program = serverPath(chanServer(channel).c_str());
  for (int waited = 0; waited < 5000; waited += 20) {
    // An ended process that its parent has not reaped yet counts as gone too, so this does not
    // wait for the top.
    if (processState(pid) != 1) return csaResult(0, "%s", "");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // By now the number could belong to an unrelated process, so it is signalled only if it is this
  // user's and runs the server program.
  if (!ownServerProcess(pid, program)) return csaResult(0, "%s", "");
  if (kill(pid, SIGKILL) != 0) return csaResult(-1, "Failed to terminate server.");
  return csaResult(0, "%s", "");
}

int32_t CsaShutdown() {
  auto& s = ls();
  // Only the top removes the segment; a command below returns 0 and leaves it to its owner.
  if (!isTop() || s.key == 0 || !viewReady()) return 0;
  for (int32_t ch = 0; ch < csa::kChannels; ++ch) {
    if (chanState(ch) != csa::kInUse) continue;
    // The answer is ignored, because CsaTerminate ends the server either way.
    CsaCall(ch, csa::kDisconnect);
    CsaTerminate(ch);
  }
  // Has to run while the segment is still mapped, since it reads the channel states.
  reapFreedChannels(true);
  semClose(s.sems);
  semUnlink(s.key, csa::kSemaphores);
  shmUnmap(s.base);
  int32_t closed = shmClose(s.shmFd);
  shmUnlink(s.key);
  // The view is gone: a later connect of this process makes a new segment.
  s.sems = nullptr;
  s.base = nullptr;
  s.shmFd = -1;
  s.attached = csa::kFree;
  return closed;
}

CsaResult dbi_iconnectC(CsaRequest& request) {
  CsaResult r = CsaServerStart(request);
  if (r.status < 0) return r;
  int32_t ch = r.status;
  // A count of 1 means the server just started is the only one, so all areas are marked free. With
  // other databases connected the areas may be in use and are left alone.
  if (CsaListDatabases().status == 1)
    for (int a = 0; a < csa::kAreas; ++a) csa::put32(ls().base, csa::areaOffset(a) + 12, csa::kFree);
  CsaResult c = CsaCall(ch, csa::kConnect);
  // The server runs but could not connect, so it is ended again. The caller gets the connect
  // error; a failure to end the server is only shown as a message.
  if (c.status < 0) {
    CsaResult t = CsaTerminate(ch);
    if (t.status < 0) informC(t.message);
    return c;
  }
  return csaResult(ch, "%s", c.message);
}

CsaResult dbi_idisconC(int32_t channel) {
  CsaResult r = CsaCall(channel, csa::kDisconnect);
  // A failed disconnect is shown but does not stop the clean-up: the server is ended anyway, and
  // the returned status is that of CsaTerminate.
  if (r.status < 0) informC(r.message);
  return CsaTerminate(channel);
}
