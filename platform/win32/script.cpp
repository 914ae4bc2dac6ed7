// The scripted user: one event a line (docs/win32.md), read only when a loop finds nothing
// queued. Mouse events become button messages of the window under the point, keys go to the
// focus window inside the named window, and windows are named by title, newest first.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/win32/controls.h"
#include "platform/win32/internal.h"

namespace win32 {

namespace {

Script& script() {
  State& s = st();
  Script& sc = s.script;
  if (sc.loaded) return sc;
  sc.loaded = true;
  std::string text;
  if (s.scriptGiven) {
    text = s.scriptText;
  } else if (const char* path = std::getenv(kWinScriptVar); path && *path) {
    std::ifstream f(path);
    if (!f) endInput(std::string("Cannot open the window input ") + path);
    std::ostringstream all;
    all << f.rdbuf();
    text = all.str();
  }
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    sc.lines.push_back(line);
  }
  return sc;
}

// Words of a line; a word in double quotes may hold blanks ("" stands for one quote).
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            w += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        w += line[i++];
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w += line[i++];
    }
    out.push_back(w);
  }
  return out;
}

bool blankOrComment(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  return i == std::string::npos || line[i] == '#';
}

struct Line {
  int number;
  std::string text;
  std::vector<std::string> w;
  [[noreturn]] void bad() const {
    endInput("Window input line " + std::to_string(number) + " is not understood: " + text);
  }
  int integer(size_t i) const {
    if (i >= w.size()) bad();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(w[i].c_str(), &end, 10);
    // A number beyond an int would be cut to another one: refused, as a word that is no number.
    if (w[i].empty() || *end || errno == ERANGE || v < INT_MIN || v > INT_MAX) bad();
    return static_cast<int>(v);
  }
  // A point's coordinate: far beyond any screen it is no place at all, and near the 32-bit limit
  // it would overflow once the window's origin is added, so it is refused.
  int coordinate(size_t i) const {
    constexpr int kFar = 1 << 24;
    int v = integer(i);
    if (v < -kFar || v > kFar) bad();
    return v;
  }
  // A window by title, newest first; "TITLE#ID" names the control ID of that window.
  HWND window(size_t i) const {
    if (i >= w.size()) bad();
    if (HWND h = byTitle(w[i])) return h;
    size_t hash = w[i].rfind('#');
    if (hash != std::string::npos && hash + 1 < w[i].size() &&
        w[i].find_first_not_of("0123456789", hash + 1) == std::string::npos)
      if (HWND owner = byTitle(w[i].substr(0, hash)))
        if (HWND c = findChild(owner, std::atoi(w[i].c_str() + hash + 1))) return c;
    endInput("Window input line " + std::to_string(number) + " names no window: " + text);
  }
  static HWND byTitle(const std::string& title) {
    auto& all = st().windows;
    for (size_t k = all.size(); k-- > 1;)
      if (all[k] && all[k]->title == title) return all[k]->self;
    return nullptr;
  }
  static HWND findChild(HWND parent, int id) {
    Window* p = win(parent);
    if (!p) return nullptr;
    for (HWND k : p->children)
      if (Window* c = win(k); c && c->id == id) return k;
    for (HWND k : p->children)
      if (HWND in = findChild(k, id)) return in;
    return nullptr;
  }
  // Shift and Ctrl words from position i on.
  WPARAM modifiers(size_t i) const {
    WPARAM m = 0;
    for (; i < w.size(); ++i) {
      if (strcasecmp(w[i].c_str(), "shift") == 0)
        m |= MK_SHIFT;
      else if (strcasecmp(w[i].c_str(), "ctrl") == 0)
        m |= MK_CONTROL;
      else
        bad();
    }
    return m;
  }
};

void post(HWND h, UINT msg, WPARAM wp, LPARAM lp, DWORD keys = 0) {
  MSG m;
  m.hwnd = h;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  m.time = static_cast<DWORD>(st().clock);
  m.pt = st().cursorPos;
  m.lPrivate = keys;
  st().queue.push_back(m);
}

enum class Press { Down, Up, Double, Move };

// One mouse event at a point of the named window's client area.
void mouse(Press press, int button, HWND named, POINT p, WPARAM mods) {
  State& s = st();
  Window* n = win(named);
  POINT screen = clientOrigin(*n);
  screen.x += p.x;
  screen.y += p.y;
  s.cursorPos = screen;
  HWND target = s.capture && win(s.capture) ? s.capture : childAt(named, p);
  Window* t = win(target);
  POINT o = clientOrigin(*t);
  POINT tp{screen.x - o.x, screen.y - o.y};
  static const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static const UINT kDbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  static const WPARAM kBit[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
  UINT msg = press == Press::Move ? WM_MOUSEMOVE : press == Press::Up ? kUp[button] : kDown[button];
  if (press == Press::Double && t->cls >= 0 && (s.classes[static_cast<size_t>(t->cls)].wc.style & CS_DBLCLKS))
    msg = kDbl[button];
  SendMessage(target, WM_SETCURSOR, static_cast<WPARAM>(target.id), MAKELPARAM(HTCLIENT, static_cast<WORD>(msg)));
  if (!win(target) || !effectivelyEnabled(*win(target))) return;  // a disabled window takes no input
  if (press == Press::Down || press == Press::Double) {
    HWND root = rootOf(target);
    if (s.active != root) SetActiveWindow(root);
    s.buttons |= kBit[button];
  } else if (press == Press::Up) {
    s.buttons &= ~kBit[button];
  }
  post(target, msg, s.buttons | mods,
       MAKELPARAM(static_cast<WORD>(tp.x), static_cast<WORD>(tp.y)), static_cast<DWORD>(mods));
}

// The virtual key of a key word: a letter or digit, or a name such as RETURN or F5.
WPARAM keyOf(const std::string& k) {
  if (k.size() == 1 && std::isalnum(static_cast<unsigned char>(k[0])))
    return static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(k[0])));
  static const std::pair<const char*, WPARAM> kNames[] = {
      {"BACK", VK_BACK},     {"TAB", VK_TAB},     {"RETURN", VK_RETURN}, {"ENTER", VK_RETURN},
      {"ESCAPE", VK_ESCAPE}, {"SPACE", VK_SPACE}, {"PRIOR", VK_PRIOR},   {"NEXT", VK_NEXT},
      {"END", VK_END},       {"HOME", VK_HOME},   {"LEFT", VK_LEFT},     {"UP", VK_UP},
      {"RIGHT", VK_RIGHT},   {"DOWN", VK_DOWN},   {"INSERT", VK_INSERT}, {"DELETE", VK_DELETE}};
  for (auto& [n, v] : kNames)
    if (strcasecmp(k.c_str(), n) == 0) return v;
  if ((k[0] == 'F' || k[0] == 'f') && k.size() <= 3) {
    int f = std::atoi(k.c_str() + 1);
    if (f >= 1 && f <= 12) return VK_F1 + static_cast<WPARAM>(f - 1);
  }
  return 0;
}

bool isEdit(HWND h) {
  char cls[32] = {};
  GetClassName(h, cls, static_cast<int>(sizeof cls));
  return strcasecmp(cls, "edit") == 0;
}

// Keyboard input goes to the focus window when it lies inside the named window; a control
// named for typing takes the focus first. An edit field is clicked into, as the user does to
// type there, so its dialog hears of the click as of a real one; the keys then wait until the
// click has been handled (an empty result: the line is run again). Other controls are given
// the focus alone, as a click into a button would press it.
HWND keyTarget(HWND named, size_t line) {
  HWND f = st().focus;
  if (f && isInside(named, f)) return f;
  Window* w = win(named);
  if (!w || !(w->style & WS_CHILD) || !effectivelyEnabled(*w)) return named;
  Script& sc = st().script;
  if (isEdit(named) && sc.focusClicked != line) {
    sc.focusClicked = line;
    RECT c;
    GetClientRect(named, &c);
    POINT p{c.right / 2, c.bottom / 2};
    mouse(Press::Down, 0, named, p, 0);
    mouse(Press::Up, 0, named, p, 0);
    return HWND{};
  }
  SetFocus(named);
  return named;
}

int buttonOf(const Line& l, size_t i) {
  if (i >= l.w.size()) l.bad();
  const std::string& b = l.w[i];
  if (strcasecmp(b.c_str(), "left") == 0) return 0;
  if (strcasecmp(b.c_str(), "right") == 0) return 1;
  if (strcasecmp(b.c_str(), "middle") == 0) return 2;
  l.bad();
}

// Runs one line; false when the line is to run again once the queue is empty.
bool run(const Line& l) {
  const std::string& ev = l.w[0];
  State& s = st();
  if (ev == "down" || ev == "up" || ev == "click" || ev == "dblclick") {
    int b = buttonOf(l, 1);
    HWND h = l.window(2);
    // Without a point the middle of the client area is meant.
    POINT p;
    size_t next = 3;
    if (l.w.size() > 4 && l.w[3].find_first_not_of("-0123456789") == std::string::npos) {
      p = POINT{l.coordinate(3), l.coordinate(4)};
      next = 5;
    } else {
      RECT c;
      GetClientRect(h, &c);
      p = POINT{c.right / 2, c.bottom / 2};
    }
    WPARAM mods = l.modifiers(next);
    if (ev == "down") mouse(Press::Down, b, h, p, mods);
    if (ev == "up") mouse(Press::Up, b, h, p, mods);
    if (ev == "click" || ev == "dblclick") {
      mouse(Press::Down, b, h, p, mods);
      mouse(Press::Up, b, h, p, mods);
    }
    if (ev == "dblclick" && win(h)) {
      mouse(Press::Double, b, h, p, mods);
      mouse(Press::Up, b, h, p, mods);
    }
  } else if (ev == "move") {
    HWND h = l.window(1);
    mouse(Press::Move, 0, h, POINT{l.coordinate(2), l.coordinate(3)}, l.modifiers(4));
  } else if (ev == "key") {
    HWND h = l.window(1);
    if (l.w.size() < 3) l.bad();
    WPARAM vk = keyOf(l.w[2]);
    if (!vk) l.bad();
    WPARAM mods = l.modifiers(3);
    HWND t = keyTarget(h, static_cast<size_t>(l.number));
    if (!t) return false;
    if (!effectivelyEnabled(*win(t))) return true;
    post(t, WM_KEYDOWN, vk, 1, static_cast<DWORD>(mods));
    post(t, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u), static_cast<DWORD>(mods));
  } else if (ev == "char" || ev == "text") {
    HWND h = l.window(1);
    if (l.w.size() != 3 || (ev == "char" && l.w[2].size() != 1)) l.bad();
    HWND t = keyTarget(h, static_cast<size_t>(l.number));
    if (!t) return false;
    if (!effectivelyEnabled(*win(t))) return true;
    for (unsigned char c : l.w[2]) post(t, WM_CHAR, c, 1);
  } else if (ev == "close" || ev == "minimize" || ev == "maximize" || ev == "restore") {
    HWND h = l.window(1);
    if (l.w.size() != 2) l.bad();
    WPARAM sc = ev == "close" ? SC_CLOSE : ev == "minimize" ? SC_MINIMIZE : ev == "maximize" ? SC_MAXIMIZE : SC_RESTORE;
    post(h, WM_SYSCOMMAND, sc, 0);
  } else if (ev == "size") {
    HWND h = l.window(1);
    int w = l.integer(2), ht = l.integer(3);
    if (l.w.size() != 4 || w < 0 || ht < 0) l.bad();
    SendMessage(h, WM_ENTERSIZEMOVE, 0, 0);
    if (win(h)) SetWindowPos(h, nullptr, 0, 0, w, ht, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (win(h)) SendMessage(h, WM_EXITSIZEMOVE, 0, 0);
  } else if (ev == "command") {
    HWND h = l.window(1);
    int id = l.integer(2);
    if (l.w.size() != 3) l.bad();
    post(h, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
  } else if (ev == "select") {
    // An entry of a list, clicked (or double-clicked) where it is shown.
    HWND h = l.window(1);
    int n = l.integer(2);
    bool twice = l.w.size() == 4 && l.w[3] == "double";
    if (l.w.size() != 3 && !twice) l.bad();
    if (SendMessage(h, 0x018B, 0, 0) <= n || n < 0)  // LB_GETCOUNT
      endInput("Window input line " + std::to_string(l.number) + " selects no entry of the list: " + l.text);
    int ih = listItemHeight(h);
    POINT p{2, (n - listTop(h)) * ih + ih / 2};
    mouse(Press::Down, 0, h, p, 0);
    mouse(Press::Up, 0, h, p, 0);
    if (twice) {
      mouse(Press::Double, 0, h, p, 0);
      mouse(Press::Up, 0, h, p, 0);
    }
  } else if (ev == "scroll") {
    HWND h = l.window(1);
    if (l.w.size() < 3 || l.w.size() > 4) l.bad();
    static const char* kCodes[] = {"lineup", "linedown", "pageup", "pagedown", "thumbposition",
                                   "thumbtrack", "top", "bottom", "endscroll"};
    int code = -1;
    for (int k = 0; k < 9; ++k)
      if (l.w[2] == kCodes[k]) code = k;
    if (code < 0) l.bad();
    int pos = l.w.size() == 4 ? l.integer(3) : 0;
    Window* w = win(h);
    if (!effectivelyEnabled(*w)) return true;
    // The thumb is dragged along the bar: its position lies in the bar's range, as a user can
    // move it no further.
    if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
      int lo = INT_MIN, hi = INT_MAX;
      SendMessage(h, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
      if (lo <= hi) pos = std::clamp(pos, lo, hi);
    }
    // A window that is no scroll bar control scrolls by its own vertical bar (WS_VSCROLL), else
    // its horizontal one: the window itself gets the message, without a control.
    char cls[32] = {};
    GetClassName(h, cls, static_cast<int>(sizeof cls));
    if (std::string(cls) != "scrollbar") {
      UINT own = (w->style & WS_VSCROLL) ? WM_VSCROLL : WM_HSCROLL;
      post(h, own, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
      return true;
    }
    UINT msg = (w->style & 1) ? WM_VSCROLL : WM_HSCROLL;  // SBS_VERT
    post(w->parent, msg, MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), static_cast<LPARAM>(h.id));
  } else if (ev == "time") {
    int ms = l.integer(1);
    if (l.w.size() != 2 || ms < 0) l.bad();
    s.clock += static_cast<uint64_t>(ms);
  } else if (ev == "snapshot") {
    HWND h = l.window(1);
    if (l.w.size() != 3) l.bad();
    if (!winSnapshot(h, l.w[2]))
      endInput("Window input line " + std::to_string(l.number) + " cannot write the snapshot " + l.w[2]);
  } else if (ev == "dump") {
    HWND h = l.window(1);
    if (l.w.size() != 3) l.bad();
    if (!winDumpToFile(h, l.w[2]))
      endInput("Window input line " + std::to_string(l.number) + " cannot write the dump " + l.w[2]);
  } else if (ev == "answer") {
    endInput("Window input line " + std::to_string(l.number) + " answers a box that is not shown: " + l.text);
  } else if (ev == "popup") {
    endInput("Window input line " + std::to_string(l.number) + " picks from a pop-up menu that is not shown: " + l.text);
  } else if (ev == "menu" || ev == "sysmenu") {
    HWND h = l.window(1);
    if (l.w.size() < 3) l.bad();
    std::string why = pickMenu(h, std::vector<std::string>(l.w.begin() + 2, l.w.end()), ev == "sysmenu");
    if (!why.empty()) endInput("Window input line " + std::to_string(l.number) + " " + why + ": " + l.text);
  } else {
    l.bad();
  }
  return true;
}

}  // namespace

bool runScriptLine() {
  Script& sc = script();
  while (sc.next < sc.lines.size() && blankOrComment(sc.lines[sc.next])) ++sc.next;
  if (sc.next >= sc.lines.size()) return false;
  Line l{static_cast<int>(sc.next + 1), sc.lines[sc.next], words(sc.lines[sc.next])};
  ++sc.next;
  if (!run(l)) --sc.next;
  return true;
}

bool takeAnswer(std::string& word, int& line) { return takeScripted("answer", word, line); }

bool takeScripted(const char* keyword, std::string& word, int& line) {
  Script& sc = script();
  while (sc.next < sc.lines.size() && blankOrComment(sc.lines[sc.next])) ++sc.next;
  if (sc.next >= sc.lines.size()) return false;
  auto w = words(sc.lines[sc.next]);
  if (w.empty() || w[0] != keyword) return false;
  line = static_cast<int>(sc.next + 1);
  if (w.size() != 2) {
    Line{line, sc.lines[sc.next], w}.bad();
  }
  word = w[1];
  ++sc.next;
  return true;
}

}  // namespace win32

using namespace win32;

void winReset() {
  st() = State{};
  resetGdi();
  resetMenus();
  resetControls();
  resetDialogs();
}

void winSetConfigText(const std::string& text) {
  State& s = st();
  s.configText = text;
  s.configGiven = true;
  s.config.loaded = false;
}

void winSetScriptText(const std::string& text) {
  State& s = st();
  s.scriptText = text;
  s.scriptGiven = true;
  s.script = Script{};
}
