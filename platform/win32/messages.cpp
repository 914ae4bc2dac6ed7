// The message queue of the one thread: sent messages call the procedure at once; posted ones
// wait in the queue. Retrieval order: posted messages, the quit message, paints, due timers;
// only GetMessage goes on to the script, then jumps the virtual clock to the next timer, and
// with nothing left ends the run through the end hook instead of waiting.
#include <algorithm>

#include "platform/win32/internal.h"

namespace win32 {

namespace {
constexpr size_t kQueueLimit = 10000;

bool windowMatches(HWND filter, HWND h) { return !filter || h == filter || isInside(filter, h); }
bool rangeMatches(UINT first, UINT last, UINT m) {
  return (first == 0 && last == 0) || (m >= first && m <= last);
}

// The next message for the filter without the script: true and the message when there is one.
bool nextQueued(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
  State& s = st();
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (!windowMatches(filter, it->hwnd) || !rangeMatches(first, last, it->message)) continue;
    if (it->hwnd && !win(it->hwnd)) continue;
    *out = *it;
    if (remove) s.queue.erase(it);
    return true;
  }
  if (s.quit && !filter && rangeMatches(first, last, WM_QUIT)) {
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = static_cast<WPARAM>(s.quitCode);
    out->time = static_cast<DWORD>(s.clock);
    if (remove) s.quit = false;
    return true;
  }
  if (rangeMatches(first, last, WM_PAINT)) {
    for (auto& w : s.windows) {
      if (!w || !w->update || !effectivelyVisible(*w) || !windowMatches(filter, w->self)) continue;
      *out = MSG{};
      out->hwnd = w->self;
      out->message = WM_PAINT;
      out->time = static_cast<DWORD>(s.clock);
      out->pt = s.cursorPos;
      return true;
    }
  }
  if (rangeMatches(first, last, WM_TIMER)) {
    Timer* due = nullptr;
    for (auto& t : s.timers)
      if (t.due <= s.clock && windowMatches(filter, t.hwnd) && (!due || t.due < due->due)) due = &t;
    if (due) {
      *out = MSG{};
      out->hwnd = due->hwnd;
      out->message = WM_TIMER;
      out->wParam = due->id;
      out->lParam = reinterpret_cast<LPARAM>(due->proc);
      out->time = static_cast<DWORD>(s.clock);
      out->pt = s.cursorPos;
      if (remove) due->due = s.clock + due->elapse;
      return true;
    }
  }
  return false;
}

}  // namespace

void postFront(const MSG& m) { st().queue.push_front(m); }

void removeMessagesOf(HWND h) {
  auto& q = st().queue;
  q.erase(std::remove_if(q.begin(), q.end(), [h](const MSG& m) { return m.hwnd == h; }), q.end());
}

void killTimersOf(HWND h) {
  auto& t = st().timers;
  t.erase(std::remove_if(t.begin(), t.end(), [h](const Timer& x) { return x.hwnd == h; }), t.end());
}

}  // namespace win32

using namespace win32;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = win(hwnd);
  if (!w || !w->proc) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return w->proc(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (failed("PostMessage")) return FALSE;
  State& s = st();
  if (hwnd && !win(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (s.queue.size() >= kQueueLimit) {
    setError(ERROR_NOT_ENOUGH_QUOTA);
    return FALSE;
  }
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = winClock();
  m.pt = s.cursorPos;
  s.queue.push_back(m);
  return TRUE;
}

void PostQuitMessage(int code) {
  st().quit = true;
  st().quitCode = code;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  if (!msg) return FALSE;
  config();
  return nextQueued(msg, hwnd, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last) {
  if (!msg) return -1;
  if (hwnd && !win(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  config();
  State& s = st();
  for (;;) {
    if (nextQueued(msg, hwnd, first, last, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    if (runScriptLine()) continue;
    // Nothing will arrive but timers: the clock jumps to the earliest.
    const Timer* next = nullptr;
    for (const auto& t : s.timers)
      if (windowMatches(hwnd, t.hwnd) && (!next || t.due < next->due)) next = &t;
    if (next && rangeMatches(first, last, WM_TIMER)) {
      s.clock = std::max(s.clock, next->due);
      continue;
    }
    endInput("End of window input");
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  WPARAM vk = msg->wParam;
  bool shift = msg->lPrivate & MK_SHIFT, ctrl = msg->lPrivate & MK_CONTROL;
  int c = 0;
  if (vk >= 'A' && vk <= 'Z') {
    c = ctrl ? static_cast<int>(vk - 'A' + 1) : shift ? static_cast<int>(vk) : static_cast<int>(vk - 'A' + 'a');
  } else if (vk >= '0' && vk <= '9' && !ctrl) {
    static const char kShifted[] = ")!@#$%^&*(";
    c = shift ? kShifted[vk - '0'] : static_cast<int>(vk);
  } else if (vk == VK_RETURN || vk == VK_TAB || vk == VK_BACK || vk == VK_ESCAPE || vk == VK_SPACE) {
    c = static_cast<int>(vk);
  }
  if (c) {
    MSG m = *msg;
    m.message = WM_CHAR;
    m.wParam = static_cast<WPARAM>(c);
    postFront(m);
  }
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (failed("SetTimer")) return 0;
  State& s = st();
  if (hwnd && !win(hwnd)) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (!hwnd) {
    // Timers of no window get fresh ids.
    id = 1;
    for (const auto& t : s.timers)
      if (!t.hwnd && t.id >= id) id = t.id + 1;
  }
  if (elapse < 10) elapse = 10;
  auto it = std::find_if(s.timers.begin(), s.timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  Timer t;
  t.hwnd = hwnd;
  t.id = id;
  t.elapse = elapse;
  t.proc = proc;
  t.due = winClock() + static_cast<uint64_t>(elapse);
  if (it != s.timers.end())
    *it = t;
  else
    s.timers.push_back(t);
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& t = st().timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.hwnd == hwnd && x.id == id; });
  if (it == t.end()) {
    setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t.erase(it);
  return TRUE;
}

// The user may act while the thread sleeps: with nothing queued the next line of the script
// runs, as GetMessage would read it, so a loop that polls something else between sleeps still
// gets its window input. Once the script is over and no timer is left, a thread that keeps on
// sleeping waits for nobody: after an hour on the virtual clock the run ends as the input does.
void Sleep(DWORD milliseconds) {
  constexpr uint64_t kIdleLimit = 3600 * 1000;
  config();
  State& s = st();
  s.clock += milliseconds;
  MSG m;
  if (nextQueued(&m, HWND{}, 0, 0, false) || runScriptLine()) {
    s.idleSleep = 0;
    return;
  }
  if (!s.timers.empty()) return;
  s.idleSleep += milliseconds;
  if (s.idleSleep >= kIdleLimit) endInput("End of window input");
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    for (HWND t : desktop().children) InvalidateRect(t, nullptr, erase);
    return TRUE;
  }
  Window* w = win(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RECT c;
  GetClientRect(hwnd, &c);
  RECT r = c;
  if (rect && !IntersectRect(&r, rect, &c)) return TRUE;
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  if (w->update) {
    w->updateRect = RECT{std::min(w->updateRect.left, r.left), std::min(w->updateRect.top, r.top),
                         std::max(w->updateRect.right, r.right), std::max(w->updateRect.bottom, r.bottom)};
  } else {
    w->updateRect = r;
  }
  w->update = true;
  if (erase) w->erase = true;
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = win(hwnd);
  if (!w) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (w->update && effectivelyVisible(*w)) SendMessage(hwnd, WM_PAINT, 0, 0);
  if (Window* again = win(hwnd)) {
    std::vector<HWND> kids = again->children;
    for (HWND k : kids) UpdateWindow(k);
  }
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
  Window* w = win(hwnd);
  if (!w || !paint) {
    setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  *paint = PAINTSTRUCT{};
  HDC dc = windowDc(hwnd);
  paint->hdc = dc;
  if (w->update) paint->rcPaint = w->updateRect;
  bool erase = w->erase;
  w->update = false;
  w->erase = false;
  w->updateRect = RECT{};
  if (erase) paint->fErase = SendMessage(hwnd, WM_ERASEBKGND, static_cast<WPARAM>(dc.id), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
  if (paint) releaseWindowDc(paint->hdc);
  return TRUE;
}
