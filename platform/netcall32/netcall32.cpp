// libtirpc's client behind the transport's entries.
#define GAV_NETCALL_XDR
#include "platform/netcall32/netcall32.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <rpc/rpc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {
// libtirpc's texts begin with the separator after an empty prefix.
std::string bare(const char* m) {
  // A null text becomes an empty one, because building a std::string from null is undefined.
  std::string s = m ? m : "";
  // Searching backwards from position 0 tests only the start of the text, so ": RPC: Timed out"
  // loses its first two characters and later separators stay.
  if (s.rfind(": ", 0) == 0) s.erase(0, 2);
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}
std::string& lastError() {
  static std::string e;
  return e;
}
// Kept apart from lastError(): a failed ncCreate writes it, and it reaches ncLastError() only
// through ncPrintCreateError. A successful creation does not clear it.
std::string createError;

// The address of a host: IPv4 first, as the port-less servers listen on IPv4 loopback.
bool resolve(const char* host, sockaddr_in& sa) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &res) != 0 || res == nullptr) return false;
  // The copy must come before freeaddrinfo, which releases the address. AF_INET in the hints makes
  // every entry a sockaddr_in, so the size fits.
  std::memcpy(&sa, res->ai_addr, sizeof sa);
  freeaddrinfo(res);
  return true;
}
}  // namespace

void ncInit() {}

NcClient ncCreate(const char* host, uint32_t prog, uint32_t vers) {
  // The upper 16 bits mark a port program: 0x40001F90 passes the test and leaves 0x1F90, port
  // 8080.
  if ((prog & 0xffff0000u) == kNcPortPrograms) {
    sockaddr_in sa{};
    if (!resolve(host, sa)) {
      createError = std::string("unknown host ") + host;
      return nullptr;
    }
    // With a port other than zero, clnttcp_create connects directly and does not ask the port
    // mapper.
    sa.sin_port = htons(static_cast<uint16_t>(prog & 0xffffu));
    int sock = RPC_ANYSOCK;
    CLIENT* c = clnttcp_create(&sa, prog, vers, &sock, 0, 0);
    if (c == nullptr) {
      createError = bare(clnt_spcreateerror(""));
      return nullptr;
    }
    // The descriptor's local variable ends here, so the client has to own it; clnt_destroy then
    // closes the socket too.
    clnt_control(c, CLSET_FD_CLOSE, nullptr);
    return c;
  }
  CLIENT* c = clnt_create(host, prog, vers, "tcp");
  if (c == nullptr) {
    createError = bare(clnt_spcreateerror(""));
  }
  return c;
}

void ncPrintCreateError(const char* prefix) {
  lastError() = std::string(prefix) + createError;
  std::fprintf(stderr, "%s\n", lastError().c_str());
}

int32_t ncCall(NcClient c, uint32_t proc, const char* arg, char* result, int32_t resultLen, long seconds,
               long micros) {
  if (c == nullptr) return RPC_FAILED;
  timeval tv{seconds, static_cast<suseconds_t>(micros)};
  char* in = const_cast<char*>(arg);
  // A null pointer makes the decoder allocate the text, which clnt_freeres must release after the
  // copy.
  char* out = nullptr;
  xdrproc_t inproc = arg ? kXdrText : kXdrVoid;
  xdrproc_t outproc = result ? kXdrText : kXdrVoid;
  clnt_stat st = clnt_call(c, proc, inproc, arg ? reinterpret_cast<caddr_t>(&in) : nullptr, outproc,
                           result ? reinterpret_cast<caddr_t>(&out) : nullptr, tv);
  if (st == RPC_SUCCESS && result) {
    std::snprintf(result, static_cast<std::size_t>(resultLen), "%s", out ? out : "");
    clnt_freeres(c, kXdrText, reinterpret_cast<caddr_t>(&out));
  }
  return static_cast<int32_t>(st);
}

void ncPrintCallError(NcClient c, const char* prefix) {
  lastError() = std::string(prefix) + (c ? bare(clnt_sperror(c, "")) : std::string("no client"));
  std::fprintf(stderr, "%s\n", lastError().c_str());
}

void ncSetTimeout(NcClient c, long seconds, long micros) {
  if (c == nullptr) return;
  timeval tv{seconds, static_cast<suseconds_t>(micros)};
  // Once this is set, libtirpc ignores the time-out that ncCall passes with each call.
  clnt_control(c, CLSET_TIMEOUT, reinterpret_cast<char*>(&tv));
}

void ncDestroy(NcClient c) {
  if (c) clnt_destroy(c);
}

const std::string& ncLastError() { return lastError(); }
