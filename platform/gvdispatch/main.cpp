// gvdispatch: relays requests of other applications to the interpreter that started it.
//
//   gvdispatch <shared block name>
//
// The block (264 bytes) holds at 0 the descriptor of the start-up pipe, at 4 the program number
// this dispatcher takes (1 when it cannot start) and at 8 the key file's name. The dispatcher
// listens on TCP loopback only, its program number carrying its port, and serves:
//   100 poll: "<key>", answered by " " when no request waits, else "<requester> <request>";
//   101 reply: "<key> <requester> <reply>";
//   102 register: "<key> <computer name of the interpreter>";
//   103 disconnect: "<key>"; the dispatcher ends after answering;
//   104 send: "<key> <request>", answered by the requester id ("?" without the right key);
//   105 fetch: "<key> <requester>", answered by the reply, or " " while none came yet.
// Only callers on this host are served, and every call must present the key: without it no
// one can take a request, forge a reply or stop the dispatcher (100-103 are refused with an
// authentication error, 104 and 105 answered "?").
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <rpc/rpc.h>
#include <sys/mman.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/gvbase/iackey.h"
#define GAV_NETCALL_XDR
#include "platform/netcall32/netcall32.h"

namespace {
constexpr std::size_t kBlock = 264;
std::string key;
std::deque<std::pair<std::string, std::string>> waiting;
std::map<std::string, std::string> replies;
long nextId = 1;
bool ending = false;

bool fromLoopback(SVCXPRT* x) {
  const netbuf* nb = svc_getrpccaller(x);
  if (nb == nullptr || nb->buf == nullptr) return false;
  const auto* sa = static_cast<const sockaddr*>(nb->buf);
  if (sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
  }
  if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    return IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
  }
  return false;
}

// Splits "<word> <rest>".
std::pair<std::string, std::string> split(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  std::size_t e = s.find(' ', b);
  if (e == std::string::npos) return {s.substr(b), ""};
  return {s.substr(b, e - b), s.substr(e + 1)};
}

bool keyMatches(const std::string& given) { return iacKeyMatches(given, key); }

void answer(SVCXPRT* x, const std::string& text) {
  char* p = const_cast<char*>(text.c_str());
  svc_sendreply(x, kXdrText, reinterpret_cast<caddr_t>(&p));
}

void serve(svc_req* rq, SVCXPRT* x) {
  if (!fromLoopback(x)) {
    svcerr_weakauth(x);
    return;
  }
  if (rq->rq_proc == 0) {
    svc_sendreply(x, kXdrVoid, nullptr);
    return;
  }
  char* arg = nullptr;
  if (rq->rq_proc < 100 || rq->rq_proc > 105) {
    svcerr_noproc(x);
    return;
  }
  if (!svc_getargs(x, kXdrText, reinterpret_cast<caddr_t>(&arg))) {
    svcerr_decode(x);
    return;
  }
  std::string a = arg ? arg : "";
  svc_freeargs(x, kXdrText, reinterpret_cast<caddr_t>(&arg));
  // The interpreter's own calls carry the key first, like a sender's.
  if (rq->rq_proc <= 103) {
    auto [k, rest] = split(a);
    if (!keyMatches(k)) {
      svcerr_weakauth(x);
      return;
    }
    a = rest;
  }
  switch (rq->rq_proc) {
    case 100:
      if (waiting.empty()) return answer(x, " ");
      {
        auto r = waiting.front();
        waiting.pop_front();
        return answer(x, r.first + " " + r.second);
      }
    case 101: {
      auto [id, text] = split(a);
      if (!id.empty()) replies[id] = text;
      return answer(x, "0");
    }
    case 102:
      return answer(x, "0");
    case 103:
      ending = true;
      return answer(x, "0");
    case 104: {
      auto [k, text] = split(a);
      if (!keyMatches(k)) return answer(x, "?");
      std::string id = std::to_string(nextId++);
      id.insert(id.begin(), 'r');
      waiting.emplace_back(id, text);
      return answer(x, id);
    }
    case 105: {
      auto [k, id] = split(a);
      if (!keyMatches(k)) return answer(x, "?");
      auto it = replies.find(id);
      if (it == replies.end()) return answer(x, " ");
      std::string r = it->second;
      replies.erase(it);
      return answer(x, r.empty() ? std::string(" ") : r);
    }
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  int shm = ::shm_open(argv[1], O_RDWR, 0);
  if (shm < 0) return 3;
  void* m = ::mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_SHARED, shm, 0);
  ::close(shm);
  if (m == MAP_FAILED) return 3;
  auto* block = static_cast<unsigned char*>(m);
  int32_t pipeFd = 0;
  std::memcpy(&pipeFd, block, 4);
  char keyFile[257] = {};
  std::memcpy(keyFile, block + 8, 256);
  auto finishStart = [&](uint32_t prog) {
    std::memcpy(block + 4, &prog, 4);
    ::msync(m, kBlock, MS_SYNC);
    char c = 1;
    if (::write(pipeFd, &c, 1) < 0) {}
    ::close(pipeFd);
    ::munmap(m, kBlock);
  };
  if (!iacReadKeyFile(keyFile, key)) {
    finishStart(1);
    return 4;
  }
  int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof sa;
  if (sock < 0 || ::bind(sock, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(sock, 16) != 0 ||
      ::getsockname(sock, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    finishStart(1);
    return 5;
  }
  uint32_t prog = gvProgramForPort(ntohs(sa.sin_port));
  SVCXPRT* x = svctcp_create(sock, 0, 0);
  if (x == nullptr || !svc_register(x, prog, 1, serve, 0)) {
    finishStart(1);
    return 5;
  }
  finishStart(prog);
  // Standard input and output are not the dispatcher's: it talks only through its socket.
  int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::close(null);
  }
  while (!ending) {
    fd_set fds = svc_fdset;
    int r = ::select(FD_SETSIZE, &fds, nullptr, nullptr, nullptr);
    if (r < 0) continue;
    svc_getreqset(&fds);
  }
  svc_unregister(prog, 1);
  return 0;
}
