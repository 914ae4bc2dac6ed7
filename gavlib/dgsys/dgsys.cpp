// The wrappers pass DGINTF's status on to nobody: their callers test VALDG before asking.
#include "gavlib/dgsys/dgsys.h"

#include <cstdio>
#include <string>

#include "gavlib/dgintf/dgintf.h"
#include "platform/gvbase/chrsort.h"
#include "platform/gvbase/embedded.h"
#include "platform/gvbase/lines.h"
#include "platform/gvbase/messages.h"

namespace {
// The status is dropped here, so a caller learns of a failed read only from the key, which
// serialDevice sets to -2 before it starts.
void op(int32_t code, double& x, double& y, int32_t& key) {
  int32_t st = 0;
  DGINTF(code, x, y, key, st);
}

// The key pad's echo goes to the terminal as typed, without line ends.
void echo(const std::string& s) {
  std::fputs(s.c_str(), stdout);
  std::fflush(stdout);
}
}  // namespace

int32_t VALDG(const int32_t& code) {
  const auto& c = dgcom();
  if (code == 1) return c.deviceType;
  if (code == 2) return c.secondDigitizer ? 1 : 0;
  fatalC("Invalid CODE (VALDG)");
  return 0;
}

void DGCOR(double& x, double& y, int32_t& key) { op(kDgPoint, x, y, key); }
void DGCORT(double& x, double& y, int32_t& key) { op(kDgTrack, x, y, key); }
void DGKEY(int32_t& key) {
  double x = 0, y = 0;
  op(kDgKey, x, y, key);
}
void DGFLSH(const int32_t& n) {
  double x = 0, y = 0;
  int32_t key = 0;
  op(n == 1 ? kDgFlush : kDgWaitTrack, x, y, key);
}

// Collects digits as text until an end condition, then converts them. Pending input is dropped
// first, so that keys pressed earlier do not enter the number.
void DGNUMB(int32_t& value) {
  DGFLSH(1);
  bool quiet = AM_I_ZEDO() != 0;
  auto bell = [&] {
    if (!quiet) MESBEL();
  };
  auto show = [&](const std::string& s) {
    if (!quiet) echo(s);
  };
  std::string digits;
  for (;;) {
    int32_t key = 0;
    DGKEY(key);
    bool done = false;
    // A failed read leaves a negative key; the digits typed so far still become the value.
    if (key < 0) {
      done = true;
    } else if (key < 10) {
      digits += static_cast<char>('0' + key);
      show(std::string(1, digits.back()));
      // The ninth digit ends the entry without an end key. The largest value is therefore
      // 999999999, which fits in 32 bits.
      if (digits.size() == 9) {
        bell();
        done = true;
      }
    } else if (key == 10) {
      done = true;
    } else if (!digits.empty()) {
      digits.pop_back();
      // Steps back, overwrites the digit with a blank and steps back again.
      show("\b \b");
    } else {
      bell();
    }
    if (!done) continue;
    float v = 0;
    for (char d : digits) v = v * 10.0f + static_cast<float>(d - '0');
    if (v > 1e9f) {
      bell();
      for (std::size_t i = 0; i < digits.size(); ++i) show("\b \b");
      digits.clear();
      continue;
    }
    PRMSTR(Field::of("* "), 2);
    // std::stoi throws on empty text, so an entry without digits is given as 0 directly.
    value = digits.empty() ? 0 : std::stoi(digits);
    return;
  }
}
