// The tablet's serial port: the port text decoded into a port state, opened under the base
// library's time-out, and read a byte at a time into lines.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "gavlib/dgintf/dgintf.h"
#include "platform/gvbase/ctext.h"
#include "platform/gvbase/display.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/timers.h"
#include "platform/win32/serial.h"

namespace {
// The one open port, shared by the read, write and close routines. Both a null handle and
// INVALID_HANDLE_VALUE count as closed.
HANDLE port;
// Set by the timer callback during an open and tested by dgPortOpen once CreateFileA has returned.
bool timedOut = false;
void portReset() {
  if (port && port != INVALID_HANDLE_VALUE) CloseHandle(port);
  port = HANDLE();
  timedOut = false;
}

void onOpenTimeout(int32_t) {
  timedOut = true;
  std::fputs("Timeout opening digitizer device.\n", stderr);
}

// Only the field is lowered, so the word must be given in lower case. Text after the word is
// ignored: "EVENxyz" matches "even".
bool beginsWith(const std::string& field, const char* word) {
  std::string w = word;
  if (field.size() < w.size()) return false;
  for (std::size_t i = 0; i < w.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(field[i])) != w[i]) return false;
  return true;
}

struct PortText {
  std::string name = "COM1";
  DWORD baud = 9600;
  BYTE parity = NOPARITY;
  BYTE size = 8;
};

// Splits at colons. The first field is the port name, and an empty one keeps COM1; later fields
// may come in any order, unknown ones are ignored and the last match wins.
// "COM2:odd:2400:nonsense" gives COM2, 2400 baud, odd parity and the default 8 bits.
PortText decode(const std::string& text) {
  PortText p;
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t colon = text.find(':', start);
    fields.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (!fields[0].empty()) p.name = fields[0];
  static const struct {
    const char* word;
    DWORD baud;
  } kBauds[] = {{"1200", 1200}, {"2400", 2400}, {"4800", 4800}, {"9600", 9600}, {"19200", 19200}};
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    for (const auto& b : kBauds)
      if (beginsWith(f, b.word)) p.baud = b.baud;
    if (beginsWith(f, "none")) p.parity = NOPARITY;
    if (beginsWith(f, "even")) p.parity = EVENPARITY;
    if (beginsWith(f, "odd")) p.parity = ODDPARITY;
    if (beginsWith(f, "7bit")) p.size = 7;
    if (beginsWith(f, "8bit")) p.size = 8;
  }
  return p;
}

// Reads one line; waitOn: a time-out refreshes the display and reads on.
void readLine(Text buffer, int32_t& length, bool waitOn) {
  Field::blank(buffer);
  length = 0;
  if (!port || port == INVALID_HANDLE_VALUE) {
    length = -1;
    return;
  }
  std::size_t n = 0;
  for (;;) {
    char c = 0;
    DWORD got = 0;
    if (!ReadFile(port, &c, 1, &got, nullptr)) {
      // Characters that came before the failure are still handed over as a line; -1 is given only
      // when there are none.
      length = n == 0 ? -1 : static_cast<int32_t>(n);
      return;
    }
    // A successful read of no bytes means that the 250 ms time-out set in dgPortOpen ran out.
    if (got == 0) {
      if (!waitOn) {
        length = 0;
        return;
      }
      UPDDISP();
      continue;
    }
    if (c == '\r' || c == '\n') {
      // Empty lines are skipped, so a CR LF pair ends one line and not two: the LF is passed over
      // by the next call. It also keeps length 0 for time-outs alone.
      if (n == 0) continue;
      length = static_cast<int32_t>(n);
      return;
    }
    if (n < buffer.size()) buffer[n++] = c;  // characters beyond the buffer are dropped
  }
}
}  // namespace
GAV_REGISTER_RESET("digitizer port", portReset);

void dgPortOpen(CText text, int32_t& status) {
  status = -1;
  std::string t = gvSubEnv(Field::str(text));
  PortText p = decode(t);
  timedOut = false;
  PushTimer(onOpenTimeout, 0, 10);
  HANDLE h = CreateFileA(p.name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, HANDLE());
  // Popped before the result is tested, so no return path leaves the timer armed.
  PopTimer();
  if (h == INVALID_HANDLE_VALUE) return;
  DCB dcb;
  COMMTIMEOUTS to;
  // An open that succeeds after the timer has fired still counts as failed, and its handle is
  // closed below.
  bool ok = !timedOut && GetCommState(h, &dcb);
  if (ok) {
    dcb.BaudRate = p.baud;
    dcb.ByteSize = p.size;
    dcb.Parity = p.parity;
    dcb.StopBits = ONESTOPBIT;
    ok = SetCommState(h, &dcb) && GetCommTimeouts(h, &to);
  }
  if (ok) {
    to.ReadIntervalTimeout = 0;
    to.ReadTotalTimeoutMultiplier = 0;
    // With the interval and multiplier at 0, this alone limits a read, whatever its size. It lets
    // readLine notice silence and, when waiting, refresh the display about four times a second.
    to.ReadTotalTimeoutConstant = 250;
    to.WriteTotalTimeoutMultiplier = 0;
    to.WriteTotalTimeoutConstant = 0;
    ok = SetCommTimeouts(h, &to);
  }
  if (!ok) {
    CloseHandle(h);
    return;
  }
  // The earlier port is given up only when the new one is fully set up, so a failed open leaves
  // the old handle in use.
  if (port && port != INVALID_HANDLE_VALUE) CloseHandle(port);
  port = h;
  status = 0;
}

void dgPortClose() {
  if (port && port != INVALID_HANDLE_VALUE) CloseHandle(port);
  // Clearing the handle makes a second close do nothing and later reads answer -1.
  port = HANDLE();
}

void dgReadLineWait(Text buffer, int32_t& length) { readLine(buffer, length, true); }
void dgReadLine(Text buffer, int32_t& length) { readLine(buffer, length, false); }

void dgWrite(CText text, int32_t length) {
  if (!port || port == INVALID_HANDLE_VALUE) return;
  // The length is held within the text; zero or less sends just the line feed.
  std::string s(text.data(), static_cast<std::size_t>(std::clamp<int32_t>(length, 0, static_cast<int32_t>(text.size()))));
  s += '\n';
  DWORD n = 0;
  WriteFile(port, s.data(), static_cast<DWORD>(s.size()), &n, nullptr);
}
