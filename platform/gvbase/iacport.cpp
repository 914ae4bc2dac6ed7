/*
 * Keeps the link's handlers, on-switch and reply mark in one shared Port, and lets input loops
 * wait for a request while they watch the terminal. Handlers are registered and input switched on
 * before a wait can do anything. A request that arrives sets the mark, and the next poll round or
 * cciacReply answers it.
 */
#include "platform/gvbase/iacport.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include "platform/gvbase/resets.h"

namespace {
struct Port {
  IacPollHandler poll = nullptr;
  IacReplyHandler reply = nullptr;
  bool on = false;
  int32_t portReply = 0;
};
Port& port() {
  static Port p;
  return p;
}
void portReset() { port() = Port(); }
}  // namespace
GAV_REGISTER_RESET("inter-application port", portReset);

void cciacRegister(IacPollHandler poll, IacReplyHandler reply) {
  port().poll = poll;
  port().reply = reply;
}
void cciacOn() { port().on = true; }
void cciacOff() { port().on = false; }
bool cciacIsOn() { return port().on; }
int32_t cciacPoll(char* buffer, int32_t length) {
  if (!port().on || port().poll == nullptr) return 0;
  return port().poll(buffer, length);
}
void cciacReply() {
  if (port().portReply == 1 && port().reply && !bCCSYS_GetModalThread()) port().reply();
  // Cleared even when nothing was sent, so one mark gives at most one reply.
  port().portReply = 0;
}
int32_t Get_IacPortReply() { return port().portReply; }
void Set_IacPortReply(int32_t mark) { port().portReply = mark; }
bool bCCSYS_GetModalThread() { return false; }

namespace {
// Characters stdio already holds for standard input (glibc's buffer pointers).
bool stdinBuffered() { return stdin->_IO_read_ptr < stdin->_IO_read_end; }
bool pollOnce(char* buffer, int32_t length) {
  // The previous request is answered before the next is fetched, since both use the same mark.
  cciacReply();
  if (cciacPoll(buffer, length) != 1) return false;
  Set_IacPortReply(1);
  return true;
}
}  // namespace

bool cciacWaitTerminal() {
  char buf[1024];
  while (port().on && port().poll) {
    // poll sees only the descriptor; a line that stdio has already read ahead would otherwise sit
    // unnoticed.
    if (stdinBuffered()) return false;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int r = ::poll(&p, 1, 250);
    // Only a timeout (0) goes on to the link; input, hang-up or an error returns to the caller,
    // whose own read meets it.
    if (r != 0) return false;
    if (pollOnce(buf, sizeof buf)) return true;
  }
  return false;
}

bool IACREAD(char* buffer, int32_t length) {
  while (port().on && port().poll) {
    if (pollOnce(buffer, length)) return true;
    ::poll(nullptr, 0, 250);
  }
  return false;
}
