// The host side of the headless window system: what replaces the user and the screen. The
// configuration and the event script (docs/win32.md), the end of the input, failure injection,
// and the records and dump that tests read. The display layers never call these.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

// Environment variables naming the configuration file and the event script.
inline constexpr const char* kWinConfigVar = "GAV_WIN32_CONFIG";
inline constexpr const char* kWinScriptVar = "GAV_WIN32_SCRIPT";

// Forgets every window, class, message, timer, record and injected failure; the configuration
// and the script are read again from the environment when next needed.
void winReset();
// Replaces the configuration or the script by a text of lines (tests).
void winSetConfigText(const std::string& text);
void winSetScriptText(const std::string& text);

// Called when a loop needs input and there is none left, or when a script line is wrong; it
// must not return. By default it issues FATAL through the base library, which ends a command
// with "End of window input" or the script line's message.
using WinEndHook = std::function<void(const std::string& message)>;
void winSetEndHook(WinEndHook hook);

// The next call of the named function fails with the error number (GetLastError gives it).
void winFailNext(const std::string& function, DWORD error);

// The virtual clock in milliseconds.
DWORD winClock();
// The cursor last set with SetCursor, and every WinHelp call as "file command data".
HCURSOR winCurrentCursor();
const std::vector<std::string>& winHelpCalls();
// The name a cursor or icon was loaded under ("IDC_ARROW", "gvres:107"); empty when unknown.
std::string winResourceName(HICON handle);

// Live GDI objects (stock objects aside) and device contexts not yet released or deleted.
int winGdiObjectCount();
// Writes the window with its frame and children as a PNG file; false when it cannot.
bool winSnapshot(HWND hwnd, const std::string& path);

// How text is drawn: as glyphs (the default), each character as the solid block of its ink
// (the drawing before glyphs), or each whole character cell in one marker colour. Tests draw
// a picture all three ways to show that glyphs change only pixels inside character cells.
enum class WinText { Glyphs, Blocks, Cells };
void winSetTextDrawing(WinText mode, COLORREF marker = 0);

// The screen point at which each pop-up menu was shown (TrackPopupMenu), oldest first.
const std::vector<POINT>& winPopupPoints();
// DrawMenuBar calls so far, and the arrangements ("cascade", "tile") asked of MDI clients.
int winMenuBarDraws();
const std::vector<std::string>& winMdiArrangements();

// The window tree as stable text: one line per window, children indented under their parent,
// front first; no handle numbers.
std::string winDumpTree();
// The same for one window and its children; empty for a window that does not exist.
std::string winDumpWindow(HWND hwnd);
// Writes winDumpWindow to a file; false when the window does not exist or the file cannot be
// written.
bool winDumpToFile(HWND hwnd, const std::string& path);
