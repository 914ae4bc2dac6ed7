// The digitizer: DGINTF dispatches every operation on the configured device type to the
// serial tablet routine. No command fills the configuration, so the type stays 0 and every
// operation answers -9; the serial routine serves a tablet once a configuration is given.
#pragma once
#include <array>
#include <cstdint>

#include "platform/gvbase/field.h"

// Operation codes of DGINTF.
enum DigitizerOp : int32_t {
  kDgOpen = 1,       // open the port, send the start strings, wait for the identification
  kDgPoint = 2,      // a point in point mode
  kDgKey = 3,        // a point whose key the caller keeps
  kDgClose = 4,      // point mode again, the close string, close the port
  kDgTrack = 5,      // a point in tracking mode
  kDgFlush = 6,      // drop pending input
  kDgRequest = 7,    // send the point-request string
  kDgWaitTrack = 8,  // wait for a tracking report (key value 99)
  kDgDrain = 9,      // point mode and drop pending input
};

// Command strings of the tablet, in this order in dgcom.
enum DigitizerString : int { kDgInit, kDgCloseText, kDgTrackMode, kDgPointMode, kDgRequestText, kDgIdRequest };

// dgcom: the digitizer configuration and state.
struct DigitizerConfig {
  static constexpr int kMaxKeys = 32;
  Chars<40> inputFormat;  // a 4-character key code and two double coordinates, e.g. "(A4,2F8.0)"
  Chars<40> idReply;      // the identification the tablet answers with (blank: none awaited)
  std::array<Chars<4>, kMaxKeys> keyCodes;
  Chars<128> port;  // "COM2:19200:even:7bit"; blank is COM1 at 9600, no parity, 8 bits
  std::array<Chars<30>, 6> strings;
  std::array<int32_t, 6> stringLength{};
  double xMax = 0, xDivisor = 1, xOffset = 0, yMax = 0, yDivisor = 1, yOffset = 0;
  double lastX = 0, lastY = 0;
  int32_t deviceType = 0;  // 0 none, 1 serial tablet
  int32_t keyCount = 0;
  // Index 0 the current key state (-99 none, -98 toggled); from 1 the value of each key code:
  // 99 a tracking report, 98 the toggle key, anything else a button handed to the caller.
  std::array<int32_t, kMaxKeys + 1> keyValues{};
  int32_t menuStrip = 0, menuSkip = 0, pointMode = 0, secondDigitizer = 0, lineToggle = 0;
  DigitizerConfig() { keyValues[0] = -99; }
  void reset() { *this = DigitizerConfig(); }
};
DigitizerConfig& dgcom();
// Puts a configuration in place. Nothing in the commands calls it: tests and a future set-up
// step do.
void dgConfigure(const DigitizerConfig& config);

// The one entry of every digitizer operation. Status 0; -9 when no digitizer is configured;
// -1 when the port cannot be opened or read. An unknown device type ends the command with
// "Unknown digitizer device type".
void DGINTF(const int32_t& operation, double& x, double& y, int32_t& key, int32_t& status);

// Serial port routines. dgPortOpen: status 0 or -1. The read routines give the line's length,
// -1 when the port read fails; dgReadLine gives 0 when nothing came in time, dgReadLineWait
// waits on (refreshing the display). dgWrite sends the text and a line feed.
void dgPortOpen(CText port, int32_t& status);
void dgPortClose();
void dgReadLineWait(Text buffer, int32_t& length);
void dgReadLine(Text buffer, int32_t& length);
void dgWrite(CText text, int32_t length);

// The display's position feedback that the tablet drives while it tracks the cursor: the
// graphics entries STARTPOSITION, UPDATEPOSITION and ENDPOSITION, which the interpreter
// registers at start-up (ZMLREG). Null: no feedback.
struct DgFeedbackCalls {
  void (*start)(double& x, double& y);
  void (*update)(double& x, double& y);
  void (*end)();
};
void dgSetFeedbackCalls(const DgFeedbackCalls* calls);
