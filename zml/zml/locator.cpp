// &GETPOINT, &PUSHPOINT, &GETLASTPOINT and &FLUSHPOINTS: each fills the request block and
// returns; the line reader serves the request through the command's locator routines and the
// dispatcher enters the handler again with the fault flag set, which completes it. The point
// readers need a program that declared graphics; none of these commands does.
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/screenmodes.h"
#include "zml/zml/handlers.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

namespace {
// Each handler runs in two passes over the shared request block: the first checks the line and
// calls request, the second, entered with the fault flag set, reads the answer from the same
// block. &GETPOINT can chain a second request, so its sub-state tells the answer to a read (301)
// from the answer to a push (302). A point that arrives goes from the block into the prompt record
// through storePoint, and a bare &PUSHPOINT takes it from there. Except in the flush, status
// starts at -1, so an early return counts as a failure.
enum : int32_t { kGet = resume::kGetPoint, kPush = resume::kPushPoint, kFlush = resume::kFlushPoints, kLast = resume::kGetLastPoint };

// The push that a &GETPOINT &PUSH asks for after its read.
int32_t& pendingPush() {
  // Static because ADGETP returns between its request and the answer; a local would lose the &PUSH
  // option on the way.
  static int32_t p = 0;
  return p;
}
void pendingReset() { pendingPush() = 0; }
GAV_REGISTER_RESET("point push request", pendingReset);

void error(const char* text) { zmlmsgC(kZmlError, text); }

// The re-entry check: clears the fault flag; a resume state not the handler's own is fatal.
void backFromFault(int32_t state, const char* routine) {
  // The flag is cleared before the handler goes on, so a chained request can set it again and the
  // next command starts with a first pass.
  auto& f = fltstk();
  f.fault = 0;
  if (f.resume != state) zmlmsgC(kZmlFatal, "bad fault return");
  zmlTrace(kTrGen, kZmlTrace, (std::string("back from a fault (") + routine + ")").c_str());
}

// Writes only the codes. The coordinates and key stay as they are, so a push takes the point
// already in the block.
void request(int32_t code, int32_t state, int32_t subState = 0) {
  auto& f = fltstk();
  f.fault = 1;
  f.request = code;
  f.resume = state;
  f.subState = subState;
}

bool graphicDevice() {
  // Device numbers below 2 and the number 1039 are refused: 2 passes, 1 does not.
  int32_t dev = VALOF(1);
  if (dev >= 2 && dev != 1039) return true;
  error("Not a graphic device");
  return false;
}

// The words of the line after the directive.
struct Words {
  // A copy of the shared token position, so reading the words here leaves the shared one in place.
  int32_t pos;
  Words() : pos(zmlcmn().ints.tokenPos) {}
  // 2 with a word, 1 at the end of the line.
  int32_t next(Chars<128>& word, int32_t& len) {
    auto& c = zmlcmn();
    int32_t kind = 1;
    TOKNXT(c.text.line, c.ints.lineLength, pos, word, len, kind);
    return kind == 1 ? 1 : 2;
  }
};

void tracePoint(const char* what) {
  if (!zmltrc()(kTrGen)) return;
  const auto& f = fltstk();
  MESDBL(f.x, 6);
  MESDBL(f.y, 6);
  MESINT(f.key);
  zmlmsgC(kZmlTrace, (std::string(what) + ":/&  X = %1%/&  Y = %2%/&  KEY = %3%").c_str());
}

// Setting pointSet is what lets a later &PUSHPOINT without arguments use this point.
void storePoint(int32_t& status) {
  auto& c = zmlcmn();
  const auto& f = fltstk();
  c.prompt.lastX = f.x;
  c.prompt.lastY = f.y;
  c.prompt.pointKey = f.key;
  c.prompt.pointSet = 1;
  c.ints.changed = 1;
  status = 0;
}

// A word read under an integer (I10) or real (F20.0) format: right-justified in the field, the
// whole word a number.
bool integerWord(const std::string& w, int32_t& v) {
  // The width limit counts the sign: 2147483647 has ten characters and passes, -2147483648 has
  // eleven and is refused. Trailing text, as in 12x, fails the end test.
  if (w.empty() || w.size() > 10) return false;
  char* end = nullptr;
  long n = std::strtol(w.c_str(), &end, 10);
  if (*end || n < INT32_MIN || n > INT32_MAX) return false;
  v = static_cast<int32_t>(n);
  return true;
}
bool realWord(const std::string& w, double& v) {
  if (w.empty() || w.size() > 20) return false;
  char* end = nullptr;
  v = std::strtod(w.c_str(), &end);
  // Overflow such as 1e999 gives infinity and is refused, as is nan. On failure v may already be
  // written, so use it only after true.
  return !*end && std::isfinite(v);
}
}  // namespace

void ADGETP(int32_t& status) {
  auto& c = zmlcmn();
  auto& f = fltstk();
  status = -1;
  if (f.fault) {
    backFromFault(kGet, "ADGETP");
    int32_t r = f.status;
    if (f.subState == 301) {
      if (r == 9997) return error("Cannot get point in program without graphics");
      // -55 and -27 do not return here: their message is followed by the general one below, and
      // status stays -1.
      if (r == -55) error("Cannot use &GETPOINT &CURRENT if the current coordinate source is KEYBOARD");
      if (r == -27) error("Digitizer not initialized");
      if (r != 0) return error("Unable to get point position");
      tracePoint("Read");
      // Status becomes 0 although the push is still open, since a suspension is no failure. In
      // test mode no push is requested and the point is stored at once.
      if (pendingPush() && c.ints.testOn == 0) return request(3, kGet, 302), void(status = 0);
      return storePoint(status);
    }
    if (f.subState == 302) {
      if (r == 9997) return error("Unable to push point in non-graphic mode");
      if (r != 0) return error("Unable to push point onto point stack");
      tracePoint("Pushed");
      // The point is stored only after the push succeeded; a failed push leaves pointSet at the 0
      // given in the first pass.
      return storePoint(status);
    }
    zmlmsgC(kZmlFatal, "Can't return into fault");
    return;
  }
  if (!c.prompt.graphicsProgram) return error("Cannot get point in program without graphics");
  // Eight entries of ten columns each, blank-padded; the case numbers below are positions in this
  // list, so order, width and count must change together.
  static const char kOptions[] = "&PAGE     &MAP      &CURRENT  &CURSOR   &DIGITIZER&TABLET   &MOUSE    &PUSH     ";
  int32_t system = 0, source = -109;
  bool push = false;
  Words words;
  Chars<128> word;
  int32_t len = 0;
  while (words.next(word, len) == 2) {
    int32_t e = 0;
    FNDLST(word, len, Field::of(kOptions), 10, 8, 10, e);
    switch (e) {
      case 1: system = 1; break;
      case 2: system = 2; break;
      case 3: break;
      case 4: source = -11; break;
      case 5: source = -12; break;
      case 6: source = -13; break;
      case 7: source = -14; break;
      case 8: push = true; break;
      default: ZMLUSG(dir::kGetPoint); return;
    }
  }
  // Cleared before the device test, so a read that fails from here on leaves no older point to be
  // taken for the new one. A usage error above keeps the old point.
  c.prompt.pointSet = 0;
  if (!graphicDevice()) return;
  // Written with or without &PUSH, which also removes a request left by an earlier read that
  // failed.
  pendingPush() = push ? 1 : 0;
  f.system = system;
  f.source = source;
  request(2, kGet, 301);
  status = 0;
}

void ADPUSH(int32_t& status) {
  auto& c = zmlcmn();
  auto& f = fltstk();
  status = -1;
  if (f.fault) {
    backFromFault(kPush, "ADPUSH");
    if (f.status == 9997) return error("Unable to push point in non-graphic mode");
    if (f.status != 0) return error("Unable to push point onto point stack");
    tracePoint("Pushed");
    status = 0;
    return;
  }
  if (!c.prompt.graphicsProgram) return error("Cannot push point in program without graphics");
  Words words;
  Chars<128> word;
  int32_t len = 0;
  if (words.next(word, len) == 1) {
    if (!c.prompt.pointSet) return error("Point data variables not set by previous &GETPOINT directive");
    f.x = c.prompt.lastX;
    f.y = c.prompt.lastY;
    f.key = c.prompt.pointKey;
  } else {
    // The three values are parsed into locals, so a bad word leaves the block unchanged.
    int32_t key = 0;
    double x = 0, y = 0;
    if (!integerWord(word.str(), key)) return error("Invalid KEY value");
    if (words.next(word, len) == 1) return ZMLUSG(dir::kPushPoint);
    if (!realWord(word.str(), x)) return error("Invalid X value");
    if (words.next(word, len) == 1) return ZMLUSG(dir::kPushPoint);
    if (!realWord(word.str(), y)) return error("Invalid Y value");
    if (words.next(word, len) == 2) return ZMLUSG(dir::kPushPoint);
    f.x = x;
    f.y = y;
    f.key = key;
  }
  // In test mode the arguments are checked and placed in the block, and the command succeeds
  // without a request.
  status = 0;
  if (c.ints.testOn != 0) return;
  request(3, kPush);
}

void ADGETL(int32_t& status) {
  auto& c = zmlcmn();
  auto& f = fltstk();
  status = -1;
  if (f.fault) {
    backFromFault(kLast, "ADGETL");
    // The key alone decides here: 9999 marks that there is no previous point, and the stored point
    // is then invalidated too.
    if (f.key != 9999) return storePoint(status);
    c.prompt.pointSet = 0;
    return error("Previous point has not been set");
  }
  if (!c.prompt.graphicsProgram) return error("Cannot get last point in program without graphics");
  Words words;
  Chars<128> word;
  int32_t len = 0;
  if (words.next(word, len) == 2) return ZMLUSG(dir::kGetLastPoint);
  if (!graphicDevice()) return;
  request(5, kLast);
  status = 0;
}

void ADFLUS(int32_t& status) {
  auto& f = fltstk();
  // Starts as success, unlike the other handlers; completion only clears the fault.
  status = 0;
  if (f.fault) {
    backFromFault(kFlush, "ADFLUS");
    return;
  }
  Words words;
  Chars<128> word;
  int32_t len = 0;
  if (words.next(word, len) == 2) {
    ZMLUSG(dir::kFlushPoints);
    status = -1;
    return;
  }
  request(4, kFlush);
}
