// Shared state of the headless window system: the class and window tables, the queue and
// timers, the configuration and the script. One instance for the process, reset by winReset.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/winhost.h"

namespace win32 {

// Handles of windows are their table index plus this, so that they never meet the special
// values HWND_TOP and HWND_BOTTOM (0 and 1).
inline constexpr int32_t kFirstWindow = 16;
inline constexpr HINSTANCE kProgramModule{1}, kResourceModule{2};

struct WinClass {
  std::string name;
  WNDCLASS wc;
  std::string menuName;
  bool system = false;
};

struct ScrollInfo {
  int min = 0, max = 100, pos = 0;
  UINT arrows = 0;  // arrows disabled (scroll-bar controls)
  bool used = false;  // its range or position was set: a window's bar then shows its thumb
};

struct Window {
  HWND self;
  int cls = -1;  // index in the class table
  std::string title;
  DWORD style = 0, exStyle = 0;
  int id = 0;  // child id
  HWND parent;  // the desktop for top-level windows
  HWND owner;
  std::vector<HWND> children;  // front first
  RECT rect;  // window rectangle in the parent's client coordinates (screen for top-level)
  WNDPROC proc = nullptr;
  HMENU menu;
  int sizeState = 0;  // SIZE_RESTORED, SIZE_MINIMIZED or SIZE_MAXIMIZED
  RECT restore;       // the rectangle before a minimise or maximise
  bool update = false, erase = false;
  RECT updateRect;
  std::array<ScrollInfo, 3> scroll{};
  bool destroying = false;
  HWND mdiActive;  // "MDICLIENT": the active child
};

struct Timer {
  HWND hwnd;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;
};

struct Config {
  bool loaded = false;
  int screenW = 1024, screenH = 768;
  std::map<int, int> metrics;  // set explicitly
  std::array<COLORREF, 32> colors{};
  OSVERSIONINFO version;
  uint64_t clockStart = 0;
  RECT defaultWindow{0, 0, 768, 576};
  int dpi = 96;
  bool palette = false;
  std::string snapshotDir;
  std::string dumpDir;
};

struct Script {
  bool loaded = false;
  std::vector<std::string> lines;
  size_t next = 0;  // index of the next unread line
  size_t focusClicked = 0;  // number of the key line whose edit field was clicked into first
};

struct State {
  std::vector<WinClass> classes;
  std::vector<std::unique_ptr<Window>> windows;
  std::deque<MSG> queue;
  std::vector<Timer> timers;
  bool quit = false;
  int quitCode = 0;
  uint64_t clock = 0;
  uint64_t idleSleep = 0;  // milliseconds slept since the script ended with nothing to wait for
  bool clockSet = false;
  HWND focus, active, capture;
  DWORD lastError = 0;
  std::map<std::string, DWORD> failures;
  Config config;
  Script script;
  WinEndHook endHook;
  POINT cursorPos;
  HCURSOR cursor;
  std::vector<std::string> resources;  // names of loaded cursors and icons, handle = index + 1
  std::vector<std::string> helpCalls;
  WPARAM buttons = 0;  // mouse buttons held (MK_ flags)
  std::string scriptText, configText;
  bool scriptGiven = false, configGiven = false;
};

State& st();
Config& config();

// A live window, or null.
Window* win(HWND h);
Window& desktop();
// Sets the error number and gives false when a failure is injected for the function.
bool failed(const char* function);
void setError(DWORD e);
// Ends the run through the end hook (never returns).
[[noreturn]] void endInput(const std::string& message);

// Geometry of the fixed non-client model.
RECT ncInsets(DWORD style, bool menu);
// The client rectangle in window coordinates (relative to the window's top left).
RECT clientInWindow(const Window& w);
// Screen position of the window's top left and of its client area's top left.
POINT windowOrigin(const Window& w);
POINT clientOrigin(const Window& w);
bool isTopLevel(const Window& w);
HWND rootOf(HWND h);
bool isInside(HWND ancestor, HWND h);  // h is ancestor or one of its descendants
bool effectivelyEnabled(const Window& w);
bool effectivelyVisible(const Window& w);
// The deepest visible child of w under a point in w's client coordinates (w itself when none).
HWND childAt(HWND w, POINT client);

// Queue helpers.
void postFront(const MSG& m);
void removeMessagesOf(HWND h);
void killTimersOf(HWND h);

// Script: runs the next line as input; false when the script is at its end.
bool runScriptLine();
// The next unread line when it is a box answer: consumes it and returns the answer word.
bool takeAnswer(std::string& word, int& line);
// The same for any keyword of a modal pick ("answer", "popup").
bool takeScripted(const char* keyword, std::string& word, int& line);

// Menus: rows of a window's menu bar, scripted picks (empty text when done, else why not),
// the dump of a menu, the count of DrawMenuBar calls.
int menuRows(const Window& w);
// The items of a window's menu bar as drawn: place relative to the bar's top left, text as
// the user reads it, and whether it is greyed.
struct MenuBarItem {
  RECT rect;
  std::string text;
  bool greyed = false;
};
std::vector<MenuBarItem> menuBarItems(const Window& w);
// The thumb of a scroll bar whose track is the rectangle: SM_CYVTHUMB (SM_CXHTHUMB) long, placed
// by the position within the range, none when the track is shorter or the range empty.
bool scrollThumb(RECT track, bool vertical, const ScrollInfo& si, RECT& thumb);
std::string pickMenu(HWND h, const std::vector<std::string>& path, bool system);
void menuDump(std::ostream& out, HMENU h, int depth);
int menuBarsDrawn();
void resetMenus();
const std::vector<POINT>& trackedPopups();
// Controls: the state a window dump shows for a control; reset.
std::string controlState(const Window& w);
void resetControls();
void registerControlClasses();
void recordMdi(const std::string& what);
int listItemHeight(HWND h);
int listTop(HWND h);
void resetDialogs();

// Device contexts of windows (the painting side).
HDC windowDc(HWND h);
void releaseWindowDc(HDC dc);
// Background of a window's class painted over its client area (WM_ERASEBKGND default).
bool eraseBackground(HWND h, HDC dc);

// The configured metric or colour (with defaults).
int metric(int index);

// Forgets the pixels of a destroyed window.
void dropWindowSurface(HWND h);
// Registers a cursor or icon name; the same name gives the same handle.
HICON registerResource(const std::string& name);

// Writes every top-level window to the configured snapshot directory, if any.
void snapshotAll();
// Writes the dump of every top-level window to the configured dump directory, if any.
void dumpAll();
// A file name made of a window title (letters, digits and '-'; others become '_'), made unique
// among the names used so far by a suffix "-2", "-3", ...
std::string uniqueFileName(const std::string& title, std::vector<std::string>& used);

// Resets the painting side with the rest (GDI objects and DCs).
void resetGdi();

}  // namespace win32
