// The digitizer with no configuration, and a scripted tablet on a pseudo-terminal pair: the
// port settings, the start and close strings, point decoding, scaling, bounds, the map
// transformation, menu-strip picks and the key pad.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "gavlib/dgintf/dgintf.h"
#include "gavlib/dgsys/dgsys.h"
#include "gavlib/orient/orient.h"
#include "platform/win32/serial.h"
#include "tests/support/gavtest.h"
#include "tests/support/ptytablet.h"

namespace {

// A record in the format "(A4,2F8.0)": key code and raw coordinates in thousandths.
std::string rec(const std::string& code, int x, int y) {
  // Builds 20 characters in columns of 4, 8 and 8, matching the input format. An x of 1500 is read
  // as 1500 and becomes 1.5 after the division by 1000.
  char b[32];
  std::snprintf(b, sizeof b, "%-4s%8d%8d", code.c_str(), x, y);
  return b;
}

DigitizerConfig tabletConfig(const std::string& port) {
  DigitizerConfig c;
  c.deviceType = 1;
  c.inputFormat.set("(A4,2F8.0)");
  c.idReply.set("TAB01");
  c.port.set(port);
  // Several codes share a value: D1 and K1 both give 1. TRK and TOG carry the reserved values 99
  // and 98, END the 10 that closes a key pad entry, and BS an 11, which deletes a digit.
  const char* codes[] = {"K1", "K2", "TRK", "TOG", "D1", "D2", "BS", "D3", "END"};
  const int32_t values[] = {1, 2, 99, 98, 1, 2, 11, 3, 10};
  c.keyCount = 9;
  for (int i = 0; i < 9; ++i) {
    c.keyCodes[static_cast<std::size_t>(i)].set(codes[i]);
    // Shifted by one because index 0 holds the current key state.
    c.keyValues[static_cast<std::size_t>(i + 1)] = values[i];
  }
  const char* strings[] = {"INIT", "BYE", "TRACK", "POINT", "P", "ID?"};
  for (int i = 0; i < 6; ++i) {
    c.strings[static_cast<std::size_t>(i)].set(strings[i]);
    c.stringLength[static_cast<std::size_t>(i)] = static_cast<int32_t>(std::string(strings[i]).size());
  }
  // Scaled coordinates must lie in 0 to 12, so raw values above 12000 are out of bounds.
  c.xMax = c.yMax = 12;
  c.xDivisor = c.yDivisor = 1000;
  c.menuStrip = 1;
  return c;
}

int32_t open(double& x, double& y, int32_t& key) {
  // Starts at a value that DGINTF does not give, so a status left unset would show.
  int32_t st = 99;
  DGINTF(kDgOpen, x, y, key, st);
  return st;
}
}  // namespace

TEST(Digitizer, NoConfigurationAnswersMinusNine) {
  dgcom().reset();
  EXPECT_EQ(VALDG(1), 0);
  EXPECT_EQ(VALDG(2), 0);
  for (int32_t op = 1; op <= 9; ++op) {
    double x = 7, y = 8;
    int32_t key = 5, st = 0;
    DGINTF(op, x, y, key, st);
    EXPECT_EQ(st, -9) << op;
  }
  MessageCapture cap;
  EXPECT_NE(endCode([] { VALDG(3); }), -1);
  EXPECT_TRUE(cap.has("Invalid CODE (VALDG)"));
  // Type 5 is neither none nor serial, so DGINTF takes its default branch and ends the command.
  dgcom().deviceType = 5;
  double x = 0, y = 0;
  int32_t key = 0, st = 0;
  EXPECT_NE(endCode([&] { DGINTF(kDgPoint, x, y, key, st); }), -1);
  EXPECT_TRUE(cap.has("Unknown digitizer device type"));
  dgcom().reset();
}

TEST(Digitizer, PortTextSetsTheLine) {
  Tablet t;
  setenv("GAV_COM2", t.path().c_str(), 1);
  // The case with blank text opens COM1, so both names must lead to the pseudo-terminal.
  setenv("GAV_COM1", t.path().c_str(), 1);
  struct Case {
    const char* text;
    speed_t speed;
    tcflag_t size;
    bool parity, odd;
  };
  const Case cases[] = {{"COM2:19200:even:7bit", B19200, CS7, true, false},
                        {"", B9600, CS8, false, false},
                        {"COM2:odd:2400:nonsense", B2400, CS8, true, true},
                        {"$TABLET_PORT:4800", B4800, CS8, false, false}};
  // The variable is replaced before the text is split at colons, so "$TABLET_PORT:4800" is decoded
  // as "COM1:4800".
  setenv("TABLET_PORT", "COM1", 1);
  for (const auto& c : cases) {
    int32_t st = 9;
    dgPortOpen(Field::of(c.text), st);
    ASSERT_EQ(st, 0) << c.text;
    termios s = t.settings();
    EXPECT_EQ(cfgetospeed(&s), c.speed) << c.text;
    EXPECT_EQ(s.c_cflag & CSTOPB, 0u) << c.text;
    // VTIME counts tenths of a second, so the 250 ms read time-out is rounded up to 3. With VMIN
    // at 0 a silent line gives a read of no bytes.
    EXPECT_EQ(s.c_cc[VTIME], 3) << c.text;
    EXPECT_EQ(s.c_cc[VMIN], 0) << c.text;
    // The pseudo-terminal keeps 8 bits without parity: size and parity as they were applied.
    const termios& a = gvSerialLastApplied();
    EXPECT_EQ(cfgetospeed(&a), c.speed) << c.text;
    EXPECT_EQ(a.c_cflag & CSIZE, c.size) << c.text;
    EXPECT_EQ((a.c_cflag & PARENB) != 0, c.parity) << c.text;
    EXPECT_EQ((a.c_cflag & PARODD) != 0, c.odd) << c.text;
    EXPECT_EQ(a.c_cflag & CSTOPB, 0u) << c.text;
    dgPortClose();
  }
  setenv("GAV_COM3", "/nonexistent/tty", 1);
  dgConfigure(tabletConfig("COM3"));
  double x = 0, y = 0;
  int32_t key = 0;
  // The name leads to a path that does not exist, so the open fails before any start string is
  // sent.
  EXPECT_EQ(open(x, y, key), -1);
  dgcom().reset();
}

TEST(Digitizer, PointsAndMenuStripPicks) {
  Tablet t;
  setenv("GAV_COM2", t.path().c_str(), 1);
  dgConfigure(tabletConfig("COM2:9600"));
  // Doubles both coordinates, then adds 10 to x and 20 to y. The accepted record at 1.5, 2.5 thus
  // becomes 13, 25.
  double coef[8] = {2, 0, 0, 2, 10, 20, 0, 0};
  int32_t kind = 1;
  DGMATX(1, kind, coef);
  double x = 0, y = 0;
  int32_t key = 0;
  ASSERT_EQ(open(x, y, key), 0);
  // The first four records are passed over in one call: an unreadable one, one with x at 13 beyond
  // the limit of 12, an unknown key code, and the toggle key, which only flips lineToggle. K2 is
  // the first to reach the caller.
  t.queue({"garbage", rec("K1", 13000, 1000), rec("ZZ", 1000, 1000), rec("TOG", 1000, 1000),
           rec("K2", 1500, 2500)});
  DGCOR(x, y, key);
  EXPECT_EQ(key, 2);
  EXPECT_DOUBLE_EQ(x, 13.0);
  EXPECT_DOUBLE_EQ(y, 25.0);
  EXPECT_EQ(dgcom().lineToggle, 1);
  EXPECT_DOUBLE_EQ(dgcom().lastX, 13.0);
  // Both points lie in the menu strip, where the column replaces the key value: 2.8 / 0.25 gives
  // column 11, returned as 12, and 1.3 / 0.25 gives 5. The second y, 0.35, is exactly on the
  // strip's edge and still counts.
  t.queue({rec("K1", 2800, 200), rec("K1", 1300, 350)});
  DGCOR(x, y, key);
  EXPECT_EQ(key, 12);  // pick 11 is given as 12
  DGKEY(key);
  EXPECT_EQ(key, 5);
  // With the skip flag a pick is passed over in point mode, kept for a key read.
  dgcom().menuSkip = 1;
  // The first pick is skipped and the point at 5, 5, outside the strip, returns K1's value 1. The
  // same pick is then accepted by the key read, as 0.6 / 0.25 gives column 2.
  t.queue({rec("K1", 600, 100), rec("K1", 5000, 5000), rec("K1", 600, 100)});
  DGCOR(x, y, key);
  EXPECT_EQ(key, 1);
  DGKEY(key);
  EXPECT_EQ(key, 2);
  // Tracking reports move the feedback and are not returned.
  t.queue({rec("TRK", 4000, 4000), rec("TRK", 4100, 4000), rec("K2", 4100, 4000)});
  // The tablet was left in point mode, so this call sends TRACK before it reads.
  DGCORT(x, y, key);
  EXPECT_EQ(key, 2);
  int32_t st = 0;
  DGINTF(kDgClose, x, y, key, st);
  auto got = t.received();
  // Waits up to two seconds, in 200 steps of 10 ms, for the close string to show up in what the
  // tablet received.
  for (int i = 0; i < 200 && (got.empty() || got.back() != "BYE"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    got = t.received();
  }
  std::vector<std::string> sent(got.begin(), got.begin() + 3);
  EXPECT_EQ(sent, (std::vector<std::string>{"INIT", "POINT", "ID?"}));
  EXPECT_EQ(got.back(), "BYE");
  EXPECT_NE(std::find(got.begin(), got.end(), "TRACK"), got.end());
  dgtReset();
  dgcom().reset();
}

TEST(Digitizer, KeyPadNumber) {
  Tablet t;
  setenv("GAV_COM2", t.path().c_str(), 1);
  dgConfigure(tabletConfig("COM2"));
  double x = 0, y = 0;
  int32_t key = 0;
  ASSERT_EQ(open(x, y, key), 0);
  // Types 1 and 2, deletes the 2, then types 3 and ends, which leaves "13". The points are at 5, 5
  // because inside the menu strip the column would be returned instead of the key's value.
  t.queue({rec("D1", 5000, 5000), rec("D2", 5000, 5000), rec("BS", 5000, 5000),
           rec("D3", 5000, 5000), rec("END", 5000, 5000)});
  int32_t value = -1;
  DGNUMB(value);
  EXPECT_EQ(value, 13);
  t.queue({rec("END", 5000, 5000)});
  DGNUMB(value);
  EXPECT_EQ(value, 0);
  dgPortClose();
  dgcom().reset();
}
