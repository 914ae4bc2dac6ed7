// The window tree as stable text for tests: titles, classes, ids, rectangles and states, front
// first, children indented under their parent. Written on request (script event "dump") and,
// with "dumps DIR" configured, for every top-level window at the end of the input.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win32/internal.h"

namespace win32 {
namespace {
// Writes one line for the window, then its menu, then calls itself for the children with depth +
// 1, so a grandchild of the starting window is indented by four spaces. A child handle for which
// win() gives null is skipped.
void dumpWindow(std::ostringstream& out, const Window& w, int depth) {
  State& s = st();
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << '"' << w.title << "\" class "
      << s.classes[static_cast<size_t>(w.cls)].name;
  if (w.style & WS_CHILD) out << " id " << w.id;
  RECT c = clientInWindow(w);
  out << " at " << w.rect.left << "," << w.rect.top << " size " << (w.rect.right - w.rect.left) << "x"
      << (w.rect.bottom - w.rect.top) << " client " << (c.right - c.left) << "x" << (c.bottom - c.top);
  if (!(w.style & WS_VISIBLE)) out << " hidden";
  if (w.style & WS_DISABLED) out << " disabled";
  if (w.exStyle & WS_EX_TOPMOST) out << " topmost";
  if (w.sizeState == static_cast<int>(SIZE_MINIMIZED)) out << " minimized";
  if (w.sizeState == static_cast<int>(SIZE_MAXIMIZED)) out << " maximized";
  if (s.active == w.self) out << " active";
  if (s.focus == w.self) out << " focus";
  if (s.capture == w.self) out << " capture";
  // The owner appears only when its handle still leads to a window.
  if (Window* o = win(w.owner)) out << " owner \"" << o->title << '"';
  out << controlState(w) << "\n";
  // A child window shows an id above instead of a menu here.
  if (w.menu && !(w.style & WS_CHILD)) menuDump(out, w.menu, depth + 1);
  for (HWND k : w.children)
    if (Window* c2 = win(k)) dumpWindow(out, *c2, depth + 1);
}
}  // namespace

// Characters other than letters, digits and '-' become '_', so different titles can collide: with
// "a b" and "a_b" in one run, the second becomes "a_b-2". The caller keeps the list between calls.
std::string uniqueFileName(const std::string& title, std::vector<std::string>& used) {
  std::string name;
  // The cast matters: isalnum is undefined for negative values, which a plain char can hold.
  for (char c : title) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : '_';
  if (name.empty()) name = "window";
  std::string unique = name;
  // The suffix is added to the base name, giving "x-2", "x-3" and not "x-2-3".
  for (int k = 2; std::find(used.begin(), used.end(), unique) != used.end(); ++k) unique = name + "-" + std::to_string(k);
  used.push_back(unique);
  return unique;
}

void dumpAll() {
  const std::string& dir = config().dumpDir;
  if (dir.empty()) return;
  // The list lives for one run, so a later run reuses the same names and overwrites those files.
  std::vector<std::string> used;
  for (HWND t : desktop().children)
    if (Window* w = win(t)) winDumpToFile(t, (std::filesystem::path(dir) / (uniqueFileName(w->title, used) + ".txt")).string());
}

}  // namespace win32

using namespace win32;

std::string winDumpTree() {
  std::ostringstream out;
  for (HWND t : desktop().children)
    if (Window* w = win(t)) dumpWindow(out, *w, 0);
  return out.str();
}

std::string winDumpWindow(HWND hwnd) {
  Window* w = win(hwnd);
  if (!w || w == &desktop()) return "";
  std::ostringstream out;
  dumpWindow(out, *w, 0);
  return out.str();
}

// The window is checked before the file is opened, so a bad handle or the desktop creates no file.
bool winDumpToFile(HWND hwnd, const std::string& path) {
  Window* w = win(hwnd);
  if (!w || w == &desktop()) return false;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) return false;
  f << winDumpWindow(hwnd);
  // Closing flushes the buffer, so a write that fails only then still turns the result false.
  f.close();
  return static_cast<bool>(f);
}
