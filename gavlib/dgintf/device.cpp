// DGINTF and the serial tablet routine. A point record is decoded with the configured input
// format into a key code and raw x and y, scaled into tablet units, bounded and transformed
// to map coordinates; tracking reports and the toggle key are handled here and never returned.
#include <cmath>
#include <string>

#include "gavlib/dgintf/dgintf.h"
#include "gavlib/mapsys/mapsys.h"
#include "gavlib/orient/orient.h"
#include "platform/gvbase/display.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"

namespace {
constexpr int32_t kTrackValue = 99;
constexpr int32_t kToggleValue = 98;

void dgcomReset() { dgcom().reset(); }

// The display's position feedback, registered by the interpreter; none without a display.
const DgFeedbackCalls* feedbackCalls = nullptr;

struct Tracking {
  bool shown = false;
  double x = 0, y = 0;
  int reports = 0;
  void reset() { *this = Tracking(); }
} tracking;

bool defined(int s) { return dgcom().stringLength[static_cast<std::size_t>(s)] > 0; }
void send(int s) {
  auto& c = dgcom();
  if (defined(s)) dgWrite(c.strings[static_cast<std::size_t>(s)], c.stringLength[static_cast<std::size_t>(s)]);
}

// The value of a key code, or 0 when the code is not in the table.
int32_t keyValue(const Chars<4>& code, bool& known) {
  auto& c = dgcom();
  known = false;
  int32_t n = std::min(c.keyCount, DigitizerConfig::kMaxKeys);
  for (int32_t i = 0; i < n; ++i) {
    if (Field::equal(c.keyCodes[static_cast<std::size_t>(i)], code)) {
      known = true;
      return c.keyValues[static_cast<std::size_t>(i + 1)];
    }
  }
  return 0;
}

void drain() {
  Chars<256> line;
  int32_t len = 0;
  do dgReadLine(line, len);
  while (len > 0);
}

void feedback(double x, double y) {
  if (!tracking.shown) {
    if (feedbackCalls) feedbackCalls->start(x, y);
    tracking.shown = true;
  } else if (std::fabs(x - tracking.x) > 0.001 || std::fabs(y - tracking.y) > 0.001) {
    if (feedbackCalls) feedbackCalls->update(x, y);
  } else {
    return;
  }
  tracking.x = x;
  tracking.y = y;
  if (++tracking.reports % 5 == 0) UPDDISP();
}

void endFeedback() {
  if (tracking.shown && feedbackCalls) feedbackCalls->end();
  tracking.reset();
}

// Reads records until one gives the caller a key (operations 2, 3, 5 and 8).
void readPoint(int32_t op, double& x, double& y, int32_t& key, int32_t& status) {
  auto& c = dgcom();
  std::string format = c.inputFormat.str();
  for (;;) {
    send(kDgRequestText);
    Chars<256> line;
    int32_t len = 0;
    dgReadLineWait(line, len);
    if (len < 0) {
      status = -1;
      endFeedback();
      return;
    }
    Chars<4> code;
    double rawX = 0, rawY = 0;
    std::string_view record(line.data(), static_cast<std::size_t>(len));
    if (len == 0 || gvFormatReadText(record, format, {Text(code), rawX, rawY}) != kFmtOk) continue;
    if (c.xDivisor == 0 || c.yDivisor == 0) continue;
    double tx = rawX / c.xDivisor + c.xOffset, ty = rawY / c.yDivisor + c.yOffset;
    if (tx < 0 || tx > c.xMax || ty < 0 || ty > c.yMax) continue;
    double mx = 0, my = 0;
    dgToMap(tx, ty, mx, my);
    DUMCAN(7);  // the map display never asks for the point here
    if (c.menuStrip && ty <= 0.35 && tx <= 3) {
      if (c.menuSkip && (op == kDgPoint || op == kDgTrack)) continue;
      int32_t pick = static_cast<int32_t>(tx / 0.25);
      key = pick == 11 ? 12 : pick;
      x = mx;
      y = my;
      endFeedback();
      return;
    }
    bool known = false;
    int32_t value = keyValue(code, known);
    if (!known) continue;
    if (value == kTrackValue) {
      if (op == kDgWaitTrack) {
        key = value;
        x = mx;
        y = my;
        return;
      }
      if (op == kDgTrack) feedback(mx, my);
      continue;
    }
    if (value == kToggleValue) {
      c.lineToggle = c.lineToggle ? 0 : 1;
      continue;
    }
    if (op == kDgWaitTrack) continue;
    if (c.secondDigitizer && op == kDgTrack) {
      if (value == c.keyValues[0]) continue;  // reads on until the button changes
      c.keyValues[0] = value;
    }
    c.lastX = x = mx;
    c.lastY = y = my;
    key = value;
    endFeedback();
    return;
  }
}

void serialDevice(int32_t op, double& x, double& y, int32_t& key, int32_t& status) {
  auto& c = dgcom();
  if (op == kDgTrack && c.pointMode && defined(kDgTrackMode)) {
    send(kDgTrackMode);
    c.pointMode = 0;
  }
  if ((op == kDgPoint || op == kDgKey) && !c.pointMode && defined(kDgPointMode)) {
    send(kDgPointMode);
    c.pointMode = 1;
  }
  key = -2;
  status = 0;
  switch (op) {
    case kDgOpen: {
      dgPortOpen(c.port, status);
      if (status != 0) {
        status = -1;
        return;
      }
      send(kDgInit);
      if (defined(kDgPointMode)) {
        send(kDgPointMode);
        c.pointMode = 1;
      }
      std::string id = c.idReply.str();
      if (id.empty()) return;
      send(kDgIdRequest);
      // Synchronise: drop what the tablet sent before its identification; a tablet that stays
      // silent ends the wait at the read time-out.
      Chars<256> line;
      int32_t len = 0;
      for (;;) {
        dgReadLine(line, len);
        if (len <= 0 || line.str().find(id) != std::string::npos) return;
      }
    }
    case kDgPoint:
    case kDgKey:
    case kDgTrack:
    case kDgWaitTrack:
      readPoint(op, x, y, key, status);
      return;
    case kDgClose:
      if (!c.pointMode && defined(kDgPointMode)) {
        send(kDgPointMode);
        c.pointMode = 1;
      }
      send(kDgCloseText);
      dgPortClose();
      return;
    case kDgFlush:
      drain();
      return;
    case kDgRequest:
      send(kDgRequestText);
      return;
    case kDgDrain:
      if (defined(kDgPointMode)) {
        send(kDgPointMode);
        c.pointMode = 1;
      }
      drain();
      return;
    default:
      return;
  }
}
}  // namespace
GAV_REGISTER_RESET("digitizer configuration", dgcomReset);

void dgSetFeedbackCalls(const DgFeedbackCalls* calls) { feedbackCalls = calls; }

DigitizerConfig& dgcom() {
  static DigitizerConfig c;
  return c;
}

void dgConfigure(const DigitizerConfig& config) {
  dgcom() = config;
  tracking.reset();
}

void DGINTF(const int32_t& operation, double& x, double& y, int32_t& key, int32_t& status) {
  switch (dgcom().deviceType) {
    case 0:
      status = -9;
      return;
    case 1:
      serialDevice(operation, x, y, key, status);
      return;
    default:
      mesrtnC("DGINTF");
      errorC("Unknown digitizer device type");
  }
}
