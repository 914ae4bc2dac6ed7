// Screen settings of the paged output and the timed prompt.
#include "platform/gvbase/screenmodes.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"

namespace {
// Keeps the screen settings in one process-wide block that the registered reset puts back to its
// defaults. The setters check their input before they store it, so a refused call leaves the old
// setting. CMDTIM uses none of this state: it shows a text and then polls standard input.
struct ScreenModes {
  int32_t mode = 0;
  std::array<int32_t, 4> popup{};
  bool modal = false;
};
ScreenModes& sm() {
  static ScreenModes s;
  return s;
}
void screenModesReset() { sm() = ScreenModes(); }
}  // namespace
GAV_REGISTER_RESET("screen modes", screenModesReset);

void P23MOD(int32_t mode, int32_t& status) {
  if (mode < 0 || mode > 3) {
    status = -1;
    return;
  }
  sm().mode = mode;
  status = 0;
}
int32_t gvFullScreenMode() { return sm().mode; }

void P23PPS(const std::array<int32_t, 4>& values, int32_t& status) {
  for (int32_t v : values)
    if (v < 0) {
      status = -1;
      return;
    }
  sm().popup = values;
  status = 0;
}
std::array<int32_t, 4> gvPopupPlacement() { return sm().popup; }

void CMDTIM(CText text, int32_t length, int32_t seconds) {
  if (length > 0) {
    std::string t(text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(length)));
    // The text travels as a queued value for %1%, not as the template itself.
    meschrC(t.c_str());
    INFORM(Field::of("%1%"));
  }
  MESFSH();
  if (seconds <= 0) return;
  // Input waiting on standard input ends the wait early; it is left for the next read.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) return;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    // Waits in slices of at most a second, which also keeps the value within int: 2500 ms left
    // gives 1000, 1000 and then about 500.
    int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (r > 0 && (p.revents & (POLLIN | POLLHUP)) != 0) return;
    if (r < 0) return;
  }
}

void SETMODALTHREAD() { sm().modal = true; }
// Reading clears the mark, so one SETMODALTHREAD is answered true only once.
bool gvTakeModalThread() {
  bool m = sm().modal;
  sm().modal = false;
  return m;
}

int32_t VALOF(int32_t) { return 0; }
