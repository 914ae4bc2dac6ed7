// A signal's handler only notes it and arms a watchdog: the end runs in the program's own flow,
// at a point where no file is half-written by the process itself and no allocator lock is held.
#include "platform/gvbase/failpath.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>

#include "platform/gvbase/exportfile.h"
#include "platform/gvbase/field.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"

namespace {
constexpr unsigned kWatchdogSeconds = 2;

volatile std::sig_atomic_t g_signal = 0;   // the signal that arrived, 0 for none
volatile std::sig_atomic_t g_holding = 0;  // the end has begun
volatile std::sig_atomic_t g_stage = 0;    // 1 once the watchdog ended the run itself

std::array<void (*)(), 16> g_undo{};
std::size_t g_nundo = 0;
long long g_inputDamage = 0;  // damage noted this many times
void resetInputDamage() { g_inputDamage = 0; }

const char* signalName(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
  }
}

[[noreturn]] void endBySignal() {
  int sig = g_signal;
  g_holding = 1;
  MESCHR(Field::of(signalName(sig)));
  FATAL(Field::of("Command interrupted by %1%; what it made was removed"));
}

void onSignal(int sig) {
  if (g_holding || g_signal != 0) return;
  g_signal = sig;
  ::alarm(kWatchdogSeconds);
}

void onWatchdog(int) {
  if (g_holding) return;
  if (g_stage == 0) {
    // The run met no check in time (a long computation, a blocked read): end it from here;
    // should that itself hang, the next alarm removes the temporary files and stops.
    g_stage = 1;
    ::alarm(kWatchdogSeconds);
    endBySignal();
  }
  gvExportDropAll();
  ::_exit(2);
}

void install(int sig, void (*fn)(int)) {
  // A signal ignored when the command started (nohup, a background job) stays ignored.
  struct sigaction old;
  if (sig != SIGALRM && ::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  // No SA_RESTART: a blocked terminal read returns so the run can end. The watchdog may go off
  // again inside its own handler, should the end it started there hang.
  sa.sa_flags = sig == SIGALRM ? SA_NODEFER : 0;
  ::sigaction(sig, &sa, nullptr);
}
}  // namespace

void gvOnFailure(void (*undo)()) {
  for (std::size_t i = 0; i < g_nundo; ++i)
    if (g_undo[i] == undo) return;
  if (g_nundo < g_undo.size()) g_undo[g_nundo++] = undo;
}

void gvFailureRun() {
  while (g_nundo > 0) {
    void (*undo)() = g_undo[--g_nundo];
    undo();
  }
  gvExportDropAll();
}

void gvSignalsCatch() {
  install(SIGINT, onSignal);
  install(SIGTERM, onSignal);
  install(SIGHUP, onSignal);
  install(SIGALRM, onWatchdog);
  struct sigaction ign;
  std::memset(&ign, 0, sizeof ign);
  ign.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ign, nullptr);
}

void gvSignalCheck() {
  if (g_signal != 0 && !g_holding) endBySignal();
}

void gvSignalsHold() {
  g_holding = 1;
  ::alarm(0);
}

void gvNoteInputDamage() { ++g_inputDamage; }
bool gvInputDamaged() { return g_inputDamage > 0; }
long long gvInputDamageCount() { return g_inputDamage; }
GAV_REGISTER_RESET("input damage", resetInputDamage);
