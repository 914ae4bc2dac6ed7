// Windowed-menu state, the key menus read at the terminal, and the page-window answers
// without windows.
#include "zml/sm2sys/sm2sys.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gavlib/mapsys/mapsys.h"
#include "graphics/win32/widgets/fmentry.h"
#include "graphics/win32/widgets/grstart.h"
#include "graphics/win32/widgets/widgets.h"
#include "platform/gvbase/bitsets.h"
#include "platform/gvbase/chrsort.h"
#include "platform/gvbase/display.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/ttread.h"
#include "zml/kymenu/kymenu.h"
#include "zml/mnmenu/menustore.h"
#include "zml/sm2sys/fmengine.h"
#include "zml/zml/envxfer.h"
#include "zml/zml/records.h"
#include "zml/zml/strpool.h"
#include "zml/zml/threads.h"
#include "zml/zml/zmlmsg.h"

Sm2Common& sm2cmn() {
  static Sm2Common s;
  return s;
}
namespace {
void (*winInit)(const int32_t&, int32_t&) = nullptr;
void sm2cmnReset() {
  sm2cmn().reset();
  winInit = nullptr;
}
GAV_REGISTER_RESET("sm2cmn", sm2cmnReset);

void trace(const char* templ, int32_t id) {
  MESINT(id);
  zmlTrace(kTrMenu, kZmlTrace, templ);
}
bool inRange(int32_t id, int32_t offset) { return id > offset && id < offset + 999999; }
// The displayed set of a windowed kind by id: 0 pulldown, 1 matrix, 2 form; -1 for others.
int kindOf(int32_t id) {
  if (inRange(id, kPdOffset)) return 0;
  if (inRange(id, kMxOffset)) return 1;
  if (inRange(id, kFmOffset)) return 2;
  return -1;
}
constexpr int32_t kOffsets[3] = {kPdOffset, kMxOffset, kFmOffset};
}  // namespace

void SM2BD() {
  sm2cmn().state = {};
  sm2cmn().counter = 0;
}

void SM2INI() {
  auto& s = sm2cmn();
  s.word(kSm2Rows) = 0;
  s.word(kSm2PageLines) = 23;
  s.word(4) = s.word(5) = s.word(8) = 0;
  s.word(kSm2KeyHelp) = 1;
  s.lastPicked = 0;
  s.formThreads = {};
  for (std::size_t k = 0; k < 3; ++k) {
    if (s.shown[k] != 0) BITCLS(s.shown[k]);
    BITCRE(s.shown[k]);
    s.counts[k] = 0;
  }
}

void SM2MNI(const int32_t& menuid, const int32_t& type, CText, int32_t& status) {
  auto& s = sm2cmn();
  status = 0;
  s.word(kSm2Current) = menuid;
  trace("sm2mni - initializing id %1%", menuid);
  int k = -1;
  switch (type) {
    case 1: case 2: PD2INI(type, status); PDSAVE(menuid); k = 0; break;
    case 8: case 9: PD2INI2(type, status); PDSAVE(menuid); k = 0; break;
    case 3: MX2INI(status); MXSAVE(menuid); k = 1; break;
    case 4: KY2INI(status); break;  // key menus need no window
    // A form's dialog is built by the form engine from the loaded record.
    case 7: FM2INI(status); FMSAVE(menuid); k = 2; break;
    default: break;  // key menus need no window
  }
  if (k >= 0) {
    BITSET(s.shown[static_cast<std::size_t>(k)], menuid - kOffsets[k]);
    ++s.counts[static_cast<std::size_t>(k)];
  }
  zmlTrace(kTrMenu, kZmlTrace, "sm2mni - done");
}

void SM2MNE(const int32_t& menuid, const int32_t&) {
  auto& s = sm2cmn();
  trace("sm2mne - ending id %1%", menuid);
  int k = kindOf(menuid);
  if (k >= 0) {
    auto ks = static_cast<std::size_t>(k);
    int32_t r = menuid - kOffsets[k];
    if (BITTST(s.shown[ks], r)) {
      if (k == 2) s.word(kSm2Current) = menuid;
      if (k == 0) {
        PDFREE(r);
        fmDestroyPulldown(menuid);
      } else if (k == 1) {
        MXFREE(r);
        fmDestroyMatrix(menuid);
      } else {
        FMLOAD(menuid);
        FM2END();
        FMFREE(r);
      }
      BITOFF(s.shown[ks], r);
      if (--s.counts[ks] < 0) {
        static const char* bad[3] = {"Bad PDCNT", "Bad MXCNT", "Bad FMCNT"};
        mesrtnC("SM2MNE");
        FATAL(Field::of(bad[k]));
      }
    }
  }
  zmlTrace(kTrMenu, kZmlTrace, "sm2mne - done");
}

bool sm2HasWindow(int32_t menuid) {
  HWND w{};
  return dlgWindow(menuid, w) == 1 && w;
}

namespace {
bool managed(int32_t id, int32_t count, const int32_t* ids) {
  return std::find(ids, ids + count, id) != ids + count;
}

// A managed menu that is displayed but has no window of its own (it went with the application
// frame, or was closed while another window waited) cannot be picked in: the wait ends as
// though it had been closed. Its id, or 0 when every displayed managed menu has a window.
int32_t shownWithoutWindow(int32_t count, const int32_t* ids) {
  auto& s = sm2cmn();
  for (std::size_t k = 0; k < 3; ++k)
    for (int32_t r = BITNXT(s.shown[k], 0); r != 0; r = BITNXT(s.shown[k], r)) {
      int32_t id = r + kOffsets[k];
      if (managed(id, count, ids) && !sm2HasWindow(id)) return id;
    }
  return 0;
}
}  // namespace

void SM2MNG(const int32_t& count, const int32_t* ids, int32_t& picked, Text line, int32_t& length,
            int32_t& status) {
  auto& s = sm2cmn();
  CMCLOS();
  if (count >= 1 && inRange(ids[0], kKyOffset)) {
    picked = ids[0];
    KY2GET(line, length, s.word(kSm2KeyHelp), status);
    return;
  }
  int32_t pd = 0, mx = 0;
  Field::blank(line);
  length = 0;
  status = 0;
  const int32_t n = std::clamp<int32_t>(count, 0, 20);
  if (int32_t lost = shownWithoutWindow(n, ids)) {
    s.word(kSm2Current) = lost;
    status = -99;
  } else if (std::none_of(ids, ids + n, [](int32_t id) { return sm2HasWindow(id); })) {
    // No window to pick in (the menu was taken down): the caller opens it again.
    status = -1;
  } else {
    s.word(kSm2Managed) = n;
    for (int32_t k = 0; k < n; ++k) s.word(kSm2ManagedIds + k) = ids[k];
    int32_t zero = 0;
    DUMMPS(zero);
    fmEnableList(n, ids);
    // Every managed form is begun; the first begin of a form may answer its init line at once.
    auto beginAll = [&] {
      for (int32_t k = 0; k < n; ++k)
        if (inRange(ids[k], kFmOffset) && sm2HasWindow(ids[k])) {
          int32_t one = 1;
          length = 0;
          sm2RecordFormThread(ids[k], zero);
          FM2BEGIN(ids[k], one, line, length);
          if (length > 0) return true;
        }
      return false;
    };
    bool answered = beginAll();
    // The begins have rebuilt the lists that a received environment left without entries.
    FMRCVC();
    // The managed windows shown when the wait begins: one that goes without a close of its own
    // (with the application frame around it, MDI mode) ends the wait as closed.
    std::vector<int32_t> shown;
    for (int32_t k = 0; k < n; ++k)
      if (sm2HasWindow(ids[k])) shown.push_back(ids[k]);
    for (int32_t loaded = 0; !answered;) {
      int32_t value = 0, dialog = 0, action = 0;
      fmWaitPick(value, dialog, action);
      if (!managed(dialog, n, ids)) {
        auto gone = std::find_if(shown.begin(), shown.end(), [](int32_t id) { return !sm2HasWindow(id); });
        if (gone != shown.end()) {
          s.word(kSm2Current) = *gone;
          status = -99;
          break;
        }
      }
      s.word(kSm2Current) = dialog;
      s.lastPicked = dialog;
      if (inRange(dialog, kFmOffset)) {
        const int32_t one = 1;
        sm2RecordFormThread(dialog, one);
      }
      if (value == -99) {
        // Closes of windows that are not managed here are no answer. Removing a dialog
        // disables every other one: the managed windows are enabled again for the pick.
        if (managed(dialog, n, ids)) {
          status = -99;
          break;
        }
        fmEnableList(n, ids);
        continue;
      }
      trace("sm2mng - menuid picked %1%", dialog);
      int32_t st = 0;
      if (inRange(dialog, kPdOffset)) {
        if (pd != dialog) PDLOAD(dialog);
        pd = dialog;
        PD2MNG(value, line, length, st);
      } else if (inRange(dialog, kMxOffset)) {
        if (mx != dialog) MXLOAD(dialog);
        mx = dialog;
        MX2MNG(value, line, length, st);
      } else if (inRange(dialog, kFmOffset)) {
        if (loaded != dialog) FMLOAD(dialog);
        loaded = dialog;
        FM2MNG(dialog, value, action, line, length, st);
        if (st == 1) continue;  // the form waits for its next pick
        // The pick set variables and gave no line but its "&SET" lines: [MENU] takes them as
        // its text; for the interpreter they are no line (a typed value is data and never runs),
        // and the forms are begun again.
        if (fmengine().valuesOnly && !zmlcmn().prompt.threadMenu) {
          answered = beginAll();
          loaded = 0;
          continue;
        }
      }
      // Other windows answer an empty line.
      break;
    }
  }
  picked = s.word(kSm2Current);
  fmDisableAll();
  s.word(kSm2Managed) = 0;
}

void KY2GET(Text text, int32_t& length, const int32_t& help, int32_t& status) {
  const KyRecord& r = kymenu().rec;
  if (help) KY2HLP();
  status = 0;
  for (;;) {
    Chars<4> key;
    int32_t n = 0, st = 0;
    TT1IN(key, n, st);
    if (st != 0) {
      // The terminal's input has ended: no key can come, the menu counts as closed.
      Field::blank(text);
      length = 0;
      status = -99;
      return;
    }
    int32_t code = static_cast<unsigned char>(key.c[0]);
    if (code > 128) code -= 128;
    sm2cmn().key = static_cast<char>(code);
    // A character of several bytes is no key of the table (its first byte less 128 would
    // answer as another key).
    int32_t handle = n == 1 && code >= 1 && code <= 127 ? r.keys[static_cast<std::size_t>(code - 1)] : 0;
    if (handle > 0) {
      MESLIN(Field::of(""), 0);
      std::string line = strtext(handle);
      Field::blank(text);
      Field::set(text, line);
      length = static_cast<int32_t>(std::min(line.size(), text.size()));
      return;
    }
    if (code == '?') {
      MESLIN(Field::of(""), 0);
      KY2HLP();
    } else {
      MESBEL();
    }
  }
}

void SM2MKY(const int32_t& code, Text key) {
  if (code == 1) {
    sm2cmn().key = key.empty() ? ' ' : key[0];
    return;
  }
  if (code == 0) {
    Field::set(key, std::string_view(&sm2cmn().key, 1));
    return;
  }
  mesrtnC("SM2MKY");
  FATAL(Field::of("Invalid CODE"));
}

void SM2GIN(int32_t& device, int32_t& status) {
  device = 1;
  status = 0;
}

void sm2SetWinInit(void (*start)(const int32_t& flag, int32_t& status)) { winInit = start; }

void SM2DEV(CText name, int32_t& status) {
  auto& s = sm2cmn();
  if (Field::view(name).substr(0, 4) != "9999") {
    INFORM(Field::of("Terminal file not found"));
    status = -1;
    return;
  }
  if (s.shown[0] == 0) SM2INI();
  int32_t zero = 0;
  (winInit ? winInit : GVWININIT)(zero, status);
  if (status != 0) return;
  s.word(kSm2Rows) = 48;
  s.word(kSm2PageLines) = 48;
  s.word(kSm2Columns) = 80;
  SCRSIZ(s.word(kSm2Width), s.word(kSm2Height));
  status = 0;
}

void SM2MCL(const int32_t&) {}
void KY2INI(int32_t&) {}
void SM2LOC(int32_t&, int32_t&, int32_t&, int32_t& status) { status = -1; }

int32_t SM2MNA(const int32_t* position, const int32_t* size, CText title) {
  auto& s = sm2cmn();
  for (int32_t k = 0; k < 7; ++k) s.word(kSm2Position + k) = position[k];
  for (int32_t k = 0; k < 3; ++k) s.word(kSm2Size + k) = size[k];
  s.title.set(Field::view(title.first(std::min<std::size_t>(title.size(), 128))));
  s.word(kSm2TitleLength) = static_cast<int32_t>(s.title.len());
  return s.word(kSm2TitleLength);
}

bool SM2QON(const int32_t& menuid) {
  bool on = false;
  if (inRange(menuid, kKyOffset)) on = true;
  else if (int k = kindOf(menuid); k >= 0) on = BITTST(sm2cmn().shown[static_cast<std::size_t>(k)], menuid - kOffsets[k]) != 0;
  trace(on ? "sm2qon - menuid %1% is on the display" : "sm2qon - menuid %1% is not displayed", menuid);
  return on;
}

// Only a form on the display is refreshed; pulldown ids and stored forms without a window are
// left alone.
void SM2SYN(const int32_t& menuid) {
  if (!inRange(menuid, kFmOffset) || sm2cmn().shown[2] == 0 || !BITTST(sm2cmn().shown[2], menuid - kFmOffset)) return;
  FM2SYN(menuid);
}

void SM2DAL(const int32_t& lines) {
  sm2cmn().word(kSm2PageLines) = (lines != 0 && lines < 5) ? 5 : lines;
}

int32_t VALSM2(int32_t code) {
  auto& s = sm2cmn();
  switch (code) {
    case 1: return s.word(kSm2PageLines);
    case 2: return 1;
    case 3: return s.word(kSm2Rows);
    case 4: return s.word(kSm2Columns);
    case 5: return 3;
    case 7: case 8: case 9: case 10: case 11: return 0;
    case 12: return s.word(kSm2Width);
    case 13: return s.word(kSm2Height);
    default:
      mesrtnC("VALSM2");
      FATAL(Field::of("Invalid CODE"));
  }
}
int32_t SM2BIG() { return sm2cmn().word(kSm2PageLines); }
void SM2WEE(int32_t& lines) {
  lines += 1;
  SM2DAL(lines);
}
void SM2LOW() {}
void SM2HIH() { SM2DAL(0); }

namespace {
// The slot of a form's record number in either list of the form thread table, or -1.
int32_t formSlot(int32_t menuid) {
  const int32_t record = menuid - kFmOffset;
  return record >= 1 && record <= 20 ? record - 1 : -1;
}
}  // namespace

void sm2RecordFormThread(const int32_t& menuid, const int32_t& picked) {
  const int32_t slot = formSlot(menuid);
  if (slot < 0) return;
  int32_t thread = 0;
  thrmid(menuid, thread);
  sm2cmn().formThreads[static_cast<std::size_t>(slot + (picked ? 20 : 0))] = thread;
}

bool sm2FormThreadsAgree(const int32_t& menuid) {
  const int32_t slot = formSlot(menuid);
  if (slot < 0) return false;
  const auto& t = sm2cmn().formThreads;
  return t[static_cast<std::size_t>(slot)] == t[static_cast<std::size_t>(slot + 20)];
}
