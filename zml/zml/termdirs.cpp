// &TERMINAL, &FULLSCREEN, &POPUP, &DALINES and &PAUSE: the display device and the shape of the
// paged output, through the screen-menu layer.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/screenmodes.h"
#include "platform/gvbase/text.h"
#include "zml/funsys/funsys.h"
#include "zml/smgsys/menulayer.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/hooks.h"
#include "zml/zml/dirwords.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/runctl.h"
#include "zml/zml/termdirs.h"
#include "zml/zml/tokens.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

namespace {
// Carries out the directives that choose the terminal and its input device, set the full-screen
// mode, show a file in a pop-up, pass on a line count and pause. Each reads its words from the
// current line, starting at the shared token position, and turns them into calls to the screen and
// message layers. Malformed words give the directive's usage text and status -1. Lasting results
// go into the shared integer record: ADTERM notes there whether a terminal is set, and a later
// timed pause uses that to choose how it waits.
ZmlCommon& C() { return zmlcmn(); }
using dirword::lineView;
bool next(int32_t& pos, std::string& tok) { return dirword::nextWord(pos, tok); }
int32_t lookup(const std::string& word, const char* list, int32_t width, int32_t count) {
  return dirword::findWord(word, list, width, count);
}
bool integer(const std::string& word, int32_t& v) {
  int32_t st = 0;
  DECINT(Field::of(word), v, st);
  return st == 0;
}
// Returns nothing so that a caller can print the usage, set the status and leave in one return
// statement.
void usage(int32_t code, int32_t& status) {
  ZMLUSG(code);
  status = -1;
}
// Every entry is padded to 9 characters, the width given to lookup. The position found, 1 to 4,
// also indexes kDeviceNames, so both lists must keep the same order; index 0 means no device.
constexpr const char* kDevices = "&CURSOR  &TABLET  &MOUSE   &KEYPAD  ";
constexpr const char* kDeviceNames[] = {"", "&CURSOR", "&TABLET", "&MOUSE", "&KEYPAD"};
// The width here is 10. The stored mode is the position less one: &OFF 0, &ON 1, &POPUP 2,
// &NOPAGING 3.
constexpr const char* kModes = "&OFF      &ON       &POPUP    &NOPAGING ";
constexpr const char* kModeNames[] = {"", "&OFF", "&ON", "&POPUP", "&NOPAGING"};
}  // namespace

// Takes a terminal name and an optional device word, and checks all words before anything is
// changed. A terminal that cannot be set up is an error with status -1, while an unsupported
// device only warns and another is tried.
void ADTERM(int32_t& status) {
  auto& c = C();
  status = 0;
  int32_t pos = c.ints.tokenPos;
  std::string name, word, extra;
  if (!next(pos, name)) return usage(39, status);
  if (name.size() > 128) name.resize(128);
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  int32_t device = 0;
  if (next(pos, word)) {
    int32_t e = lookup(word, kDevices, 9, 4);
    if (e == 0) return usage(39, status);
    // A negative lookup result counts as no device named; ADFULL refuses such a result.
    device = std::max(e, 0);
  }
  if (next(pos, extra)) return usage(39, status);
  int32_t st = 0;
  SMGDEV(Field::of(name), st);
  if (st != 0) {
    // A failed attempt also clears the mark left by an earlier successful one, so a timed pause
    // then goes through CMDTIM.
    c.ints.terminalTypeSet = 0;
    c.ints.changed = 1;
    meschrC(name.c_str());
    switch (st) {
      case -1: zmlmsgC(kZmlError, "Unknown terminal type %1%"); break;
      case -2: zmlmsgC(kZmlError, "Error reading terminal configuration file for terminal %1%"); break;
      case -12: zmlmsgC(kZmlError, "Unable to initialize workstation %1%"); break;
      default: zmlmsgC(kZmlError, "Error initializing terminal"); break;
    }
    status = -1;
    return;
  }
  bool fellBack = false;
  if (device != 0) {
    int32_t d = device, gst = -1;
    SMGGIN(d, gst);
    if (gst != 0) {
      meschrC(kDeviceNames[device]);
      zmlmsgC(kZmlWarning, "Terminal does not support device %1%");
      fellBack = true;
      device = 0;
    }
  }
  // Reached when no device was named or the named one was refused. Devices are tried in list order
  // up to the first accepted: if &MOUSE and &CURSOR are refused and &TABLET is taken, the warnings
  // name &MOUSE, then &TABLET.
  if (device == 0) {
    int32_t accepted = 0;
    for (int32_t d = 1; d <= 4 && accepted == 0; ++d) {
      int32_t dd = d, gst = -1;
      SMGGIN(dd, gst);
      if (gst == 0) accepted = d;
    }
    if (fellBack) {
      meschrC(kDeviceNames[std::max(accepted, 1)]);
      zmlmsgC(kZmlWarning, "Using device %1% instead");
    }
  }
  c.ints.terminalTypeSet = 1;
  c.ints.changed = 1;
  // Only a mode of 0 is raised to full screen; a pop-up or no-paging mode already in force is
  // kept.
  if (c.ints.fullscreen == 0) {
    c.ints.fullscreen = 1;
    int32_t mst = 0;
    P23MOD(1, mst);
  }
  status = 0;
}

void ADFULL(int32_t& status) {
  auto& c = C();
  status = 0;
  int32_t pos = c.ints.tokenPos;
  std::string word, extra;
  // A missing word gives 0, the same as an unknown one, so both end in the usage text.
  int32_t mode = next(pos, word) ? lookup(word, kModes, 10, 4) : 0;
  if (mode <= 0) return usage(48, status);
  std::array<int32_t, 4> values{};
  if (mode == 3) {
    int32_t n = 0;
    std::string w;
    while (next(pos, w)) {
      // The count is tested first, so a fifth word is refused before it could index past the four
      // values.
      if (n == 4 || !integer(w, values[static_cast<std::size_t>(n)])) return usage(48, status);
      ++n;
    }
    if (n != 0 && n != 2 && n != 4) return usage(48, status);
    int32_t cst = 0;
    SMGCHK(values[0], values[1], values[2], values[3], cst);
    if (cst != 0) {
      zmlmsgC(kZmlError, "bad positioning values");
      return usage(48, status);
    }
    // Zeros in the first two places ask for a default size. The second value is 78 from 80 columns
    // up and otherwise two less than the width: 132 gives 78, 60 gives 58.
    if (values[0] == 0 && values[1] == 0) {
      int32_t three = 3, four = 4;
      values[0] = ZML_VALSMG(three) - 2;
      int32_t cols = ZML_VALSMG(four);
      values[1] = cols >= 80 ? 78 : cols - 2;
    }
  } else if (next(pos, extra)) {
    return usage(48, status);
  }
  // Only &ON and &POPUP need the ZMLOKT check; &OFF and &NOPAGING go ahead without it.
  if ((mode == 2 || mode == 3) && !ZMLOKT(status)) return;
  int32_t mst = 0;
  P23MOD(mode - 1, mst);
  // A refused mode is only a warning: the status stays 0 and the recorded mode keeps its old
  // value.
  if (mst != 0) {
    meschrC(kModeNames[mode]);
    zmlmsgC(kZmlWarning, "cannot set &FULLSCREEN %1%");
    status = 0;
    return;
  }
  // The mode is stored before the pop-up placement is passed on: a placement refused there
  // gives the usage with the pop-up mode already in force.
  c.ints.fullscreen = mode - 1;
  status = 0;
  if (mode == 3) {
    int32_t pst = 0;
    P23PPS(values, pst);
    if (pst != 0) return usage(48, status);
  }
}

void ADPOPU(int32_t& status) {
  auto& c = C();
  if (!ZMLOKT(status)) return;
  status = 0;
  int32_t pos = c.ints.tokenPos;
  std::string file, w;
  if (!next(pos, file)) return usage(59, status);
  if (file.size() > 128) file.resize(128);
  int32_t v[4] = {0, 0, 0, 0};
  int32_t n = 0;
  while (next(pos, w)) {
    if (n == 4 || !integer(w, v[n])) return usage(59, status);
    ++n;
  }
  int32_t zero = 0, st = 0;
  // Unlike &FULLSCREEN, any count from none to four numbers is taken, with the missing ones as 0.
  // SMGFIL judges the placement and answers -2 when it is invalid.
  SMGFIL(Field::of(file), zero, v[0], v[1], v[2], v[3], st);
  if (st == -1) {
    meschrC(file.c_str());
    zmlmsgC(kZmlError, "Cannot open file %1%");
    status = -1;
  } else if (st == -2) {
    zmlmsgC(kZmlError, "Invalid positioning parameters");
    status = -1;
  }
}

void ADDALI(int32_t& status) {
  auto& c = C();
  if (!ZMLOKT(status)) return;
  status = 0;
  int32_t pos = c.ints.tokenPos;
  std::string word, extra;
  if (!next(pos, word) || next(pos, extra)) return usage(47, status);
  // The first 10 characters, right-justified, read as an integer.
  std::string ten = word.substr(0, 10);
  int32_t lines = 0;
  // Zero is accepted. Because of the cut to ten characters, 12345678901 is read as 1234567890.
  if (!integer(ten, lines) || lines < 0) return usage(47, status);
  SMGDAL(lines);
}

void ADPAUS(int32_t& status) {
  auto& c = C();
  int32_t st = 0;
  ZMLRRV(c.text.line, c.ints.lineLength, 1, st);
  if (st != 0) {
    status = st;
    return;
  }
  status = 0;
  // From here on each exit must run close, or the messages switched on for the pause would stay
  // on. The return above comes before the switch and needs no such step.
  int32_t level = VALMES();
  if (level != 0) MESON();
  auto close = [&] {
    if (level != 0) MESOFF(level);
  };
  std::string l(lineView());
  auto from = std::min<std::size_t>(static_cast<std::size_t>(std::max(c.ints.tokenPos - 1, 0)), l.size());
  // The first &S after the directive ends the prompt, even inside its text; &s is looked for only
  // when there is no &S. The word found there must then pass as the keyword.
  std::size_t mark = l.find("&S", from);
  if (mark == std::string::npos) mark = l.find("&s", from);
  auto trimmed = [](std::string s) {
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    s = s.substr(b);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  std::string prompt;
  // -1 means that no time was given and an answer is awaited. A given 0 is different: it neither
  // asks nor waits.
  int32_t seconds = -1;
  if (mark == std::string::npos) {
    prompt = trimmed(l.substr(from));
  } else {
    prompt = trimmed(l.substr(from, mark - from));
    auto fail = [&](const char* text) {
      zmlmsgC(kZmlError, text);
      ZMLUSG(dir::kPause);
      close();
      status = -1;
    };
    // Word positions count from 1, while mark counts from 0.
    int32_t pos = static_cast<int32_t>(mark) + 1;
    std::string key, num;
    next(pos, key);
    for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Any beginning of &SECONDS from two characters up is accepted: &S and &sec pass, &SECX and
    // &SECONDSX do not.
    if (key.size() < 2 || std::string("&SECONDS").compare(0, key.size(), key) != 0)
      return fail("Expected to find keyword &seconds");
    if (!next(pos, num)) return fail("Expected an integer after &seconds");
    if (!integer(num, seconds)) return fail("Token after &seconds is not an integer");
    if (seconds < 0) return fail("&seconds value must be non-negative");
  }
  bool popup = VALMES(3) == 1;
  if (prompt.empty() && seconds < 0) prompt = popup ? "Press OK to continue" : "Hit <return> to continue";
  Chars<kZmlLine> unq;
  int32_t ulen = kZmlLine, ust = 0;
  FUNUNQ(Field::of(prompt), static_cast<int32_t>(prompt.size()), unq, ulen, ust);
  // If unquoting fails, the prompt is shown as it was written.
  if (ust == 0) prompt.assign(unq.data(), static_cast<std::size_t>(std::clamp(ulen, 0, kZmlLine)));
  if (seconds < 0) {
    // Asked as [RESPONSE] asks (in the "Pause" form when messages go to windows); the answer
    // is not used.
    Chars<kZmlLine> answer;
    int32_t alen = kZmlLine, rst = 0;
    FUNRSP(Field::of(prompt), Field::of(popup ? "*NOINPUT*" : " "), 1, answer, alen, rst);
  } else if (seconds > 0) {
    int32_t plen = std::min<int32_t>(static_cast<int32_t>(prompt.size()), 80);
    if (c.ints.terminalTypeSet) SMGTIM(Field::of(prompt), plen, seconds, popup ? 1 : 0);
    else CMDTIM(Field::of(prompt), plen, seconds);
  }
  close();
  status = 0;
}
