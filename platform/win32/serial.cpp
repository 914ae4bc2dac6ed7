// Port handles are indexes into a table of descriptors; the time-outs are kept beside each so
// that GetCommTimeouts gives back what was set.
#include "platform/win32/serial.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gvbase/resets.h"

namespace {
struct Port {
  // A value of -1 marks a free slot: portOf refuses it and CreateFileA fills it again.
  int fd = -1;
  COMMTIMEOUTS timeouts;
};
std::vector<Port>& ports() {
  static std::vector<Port> p;
  return p;
}
termios& lastApplied() {
  static termios t{};
  return t;
}
// Handle n stands for slot n - 1, so 0 and INVALID_HANDLE_VALUE fail the lower test. The pointer
// leads into the vector and must not be kept across CreateFileA, whose push_back may move the
// slots.
Port* portOf(HANDLE h) {
  auto& p = ports();
  if (h.id < 1 || static_cast<std::size_t>(h.id) > p.size()) return nullptr;
  Port& port = p[static_cast<std::size_t>(h.id - 1)];
  return port.fd < 0 ? nullptr : &port;
}
void portsReset() {
  for (auto& p : ports())
    if (p.fd >= 0) ::close(p.fd);
  ports().clear();
}

struct Speed {
  DWORD baud;
  speed_t code;
};
constexpr Speed kSpeeds[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},  {9600, B9600},
                             {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
}  // namespace
GAV_REGISTER_RESET("serial ports", portsReset);

std::string gvSerialDevice(const char* name) {
  std::string n = name ? name : "";
  if (n.rfind("\\\\.\\", 0) == 0) n = n.substr(4);
  std::string u = n;
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The size test asks for at least one digit after the prefix. "com3" matches through the
  // upper-case copy, while "COM3x" comes back unchanged.
  if (u.size() > 3 && u.compare(0, 3, "COM") == 0 &&
      u.find_first_not_of("0123456789", 3) == std::string::npos) {
    std::string var = "GAV_" + u;
    if (const char* dev = std::getenv(var.c_str()); dev && *dev) return dev;
    return "/dev/ttyS" + std::to_string(std::atoi(u.c_str() + 3) - 1);
  }
  return n;
}

HANDLE CreateFileA(const char* name, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) {
  std::string dev = gvSerialDevice(name);
  // O_NOCTTY keeps the port from becoming the program's controlling terminal, and O_CLOEXEC keeps
  // the descriptor out of programs started by exec.
  int fd = ::open(dev.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Only the open is non-blocking; reads wait for their time-out.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  auto& p = ports();
  // Slots left by CloseHandle are used first, so a closed handle's number can come back for
  // another port; callers must drop a handle once it is closed.
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (p[i].fd < 0) {
      p[i] = Port{fd, {}};
      return HANDLE(static_cast<int32_t>(i + 1));
    }
  }
  p.push_back(Port{fd, {}});
  return HANDLE(static_cast<int32_t>(p.size()));
}

BOOL GetCommState(HANDLE h, DCB* state) {
  Port* p = portOf(h);
  termios t;
  if (!p || !state || ::tcgetattr(p->fd, &t) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  speed_t s = cfgetospeed(&t);
  // Stays 0 when the terminal runs at a speed that kSpeeds does not list.
  state->BaudRate = 0;
  for (const auto& k : kSpeeds)
    if (k.code == s) state->BaudRate = k.baud;
  switch (t.c_cflag & CSIZE) {
    case CS5: state->ByteSize = 5; break;
    case CS6: state->ByteSize = 6; break;
    case CS7: state->ByteSize = 7; break;
    default: state->ByteSize = 8; break;
  }
  state->Parity = !(t.c_cflag & PARENB) ? NOPARITY : (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
  state->StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
  return TRUE;
}

BOOL SetCommState(HANDLE h, DCB* state) {
  Port* p = portOf(h);
  termios t;
  if (!p || !state || ::tcgetattr(p->fd, &t) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const Speed* speed = nullptr;
  for (const auto& k : kSpeeds)
    if (k.baud == state->BaudRate) speed = &k;
  // The size check also guards the index into sizes below: 5 to 8 become 0 to 3.
  if (!speed || state->ByteSize < 5 || state->ByteSize > 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  // CSIZE is a field of several bits, and cfmakeraw has just set it to CS8. It has to be emptied
  // before another size is or-ed in, or the two codes would mix.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
  const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= sizes[state->ByteSize - 5];
  if (state->Parity == EVENPARITY) t.c_cflag |= PARENB;
  if (state->Parity == ODDPARITY) t.c_cflag |= PARENB | PARODD;
  if (state->StopBits == TWOSTOPBITS) t.c_cflag |= CSTOPB;
  ::cfsetispeed(&t, speed->code);
  ::cfsetospeed(&t, speed->code);
  if (::tcsetattr(p->fd, TCSANOW, &t) != 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  lastApplied() = t;
  return TRUE;
}

const termios& gvSerialLastApplied() { return lastApplied(); }

BOOL GetCommTimeouts(HANDLE h, COMMTIMEOUTS* timeouts) {
  Port* p = portOf(h);
  if (!p || !timeouts) return FALSE;
  *timeouts = p->timeouts;
  return TRUE;
}

BOOL SetCommTimeouts(HANDLE h, COMMTIMEOUTS* timeouts) {
  Port* p = portOf(h);
  termios t;
  if (!p || !timeouts || ::tcgetattr(p->fd, &t) != 0) return FALSE;
  // Rounds up to tenths: 250 ms gives 349 / 100 = 3, and 1 ms gives 1 rather than 0.
  DWORD tenths = (timeouts->ReadTotalTimeoutConstant + 99) / 100;
  // With VMIN at 0 a read returns at the first bytes or when VTIME runs out; a VTIME of 0 makes it
  // return at once with what is there.
  t.c_cc[VMIN] = 0;
  // cc_t holds one byte, so the longest wait is 25.5 seconds: 60000 ms is 600 tenths and becomes
  // 255.
  t.c_cc[VTIME] = static_cast<cc_t>(tenths > 255 ? 255 : tenths);
  if (::tcsetattr(p->fd, TCSANOW, &t) != 0) return FALSE;
  // Kept only once the terminal has taken the setting, so a failed call leaves the earlier values
  // for GetCommTimeouts.
  p->timeouts = *timeouts;
  return TRUE;
}

BOOL ReadFile(HANDLE h, void* buffer, DWORD n, DWORD* read, void*) {
  Port* p = portOf(h);
  if (read) *read = 0;
  if (!p) return FALSE;
  ssize_t r;
  // A signal that arrives before any data is no failure; the read is simply started again.
  do {
    r = ::read(p->fd, buffer, n);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return FALSE;
  if (read) *read = static_cast<DWORD>(r);
  return TRUE;
}

BOOL WriteFile(HANDLE h, const void* buffer, DWORD n, DWORD* written, void*) {
  Port* p = portOf(h);
  if (written) *written = 0;
  if (!p) return FALSE;
  const char* b = static_cast<const char*>(buffer);
  DWORD done = 0;
  // The system may take only part of the data, so each round goes on from b + done. On an error
  // the loop ends, and the caller gets FALSE with the count written so far.
  while (done < n) {
    ssize_t w = ::write(p->fd, b + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += static_cast<DWORD>(w);
  }
  if (written) *written = done;
  return done == n ? TRUE : FALSE;
}

BOOL CloseHandle(HANDLE h) {
  Port* p = portOf(h);
  if (!p) return FALSE;
  ::close(p->fd);
  // The slot stays in the table, because removing it would shift the handles of the ports behind
  // it.
  p->fd = -1;
  return TRUE;
}
