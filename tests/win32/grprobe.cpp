// grprobe: a windowed command for the end-to-end tests of the canvases. It opens the frame
// "Canvas probe" with one canvas (id 1) filling its client area, runs the steps named in its
// one argument (words joined by commas), and prints the canvas's hooks as they fire until the
// window input ends. Menu command 1 repaints the canvas from its backing bitmap; closing the
// frame detaches the canvas first and prints what it left behind.
//
// Steps: "dynpan" dynamic pan on (before the canvas is made), "pan" pan mode on, "picture" a
// picture of 10-pixel blocks drawn in one batch on the window and the bitmap, "save" the
// saved-area calls, "shapes" a green polygon and a red box drawn on the canvas and the crosshair
// switched on, so that it follows the cursor, "quiet" no cursor-hook lines, "calls=FILE" the
// graphics entry calls of the file, one a line (grcalls.h), after the other steps, "noframe"
// neither frame nor canvas of the probe's own (the entries open their graphics windows).
#include <cstdio>
#include <sstream>
#include <string>

#include "gavlib/aexit/aexit.h"
#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasdraw.h"
#include "graphics/win32/driver/drawstate.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/overlays.h"
#include "graphics/win32/driver/settings.h"
#include "graphics/win32/driver/sysstate.h"
#include "platform/gvbase/field.h"
#include "platform/gvbase/session.h"
#include "platform/win32/winhost.h"
#include "process/argsys/argsys.h"
#include "tests/win32/grcalls.h"

namespace {
HWND frame{}, canvas{};
bool closed = false, quiet = false;
int gdiBefore = 0;

LRESULT canvasOwnProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void resizeHook(int32_t& id) {
  RECT c;
  GetClientRect(canvas, &c);
  say("resize " + std::to_string(id) + " " + std::to_string(c.right) + "x" + std::to_string(c.bottom));
}
void motionHook(HWND, float x, float y, int32_t shape) {
  char line[80];
  std::snprintf(line, sizeof line, "motion %.1f %.1f %d", static_cast<double>(x), static_cast<double>(y), shape);
  say(line);
}
int32_t cursorHook(HWND) {
  if (!quiet) say("cursor");
  return 0;
}

// Blocks of 10 x 10 pixels, each its own colour, on both surfaces of one batch.
void picture() {
  HBITMAP bitmap{};
  canvasGetBitmap(canvas, bitmap);
  CanvasRecord* r = nullptr;
  canvasFind(1, r);
  HPEN pen = CreatePen(PS_NULL, 0, 0);
  HBRUSH brush = CreateSolidBrush(0);
  Status16 first = drawBegin(canvas, pen, r->backingStore, bitmap, brush);
  Status16 second = drawBegin(canvas, pen, r->backingStore, bitmap, brush);
  DrawState s{};
  drawGetState(s);
  RECT c;
  GetClientRect(canvas, &c);
  int rop = SetROP2(s.windowDc, R2_COPYPEN);
  // With dynamic pan the window shows the middle third of the bitmap.
  LONG dx = sysGetDynamicPan() ? c.right : 0, dy = sysGetDynamicPan() ? c.bottom : 0;
  for (LONG y = 0; y < c.bottom; y += 10)
    for (LONG x = 0; x < c.right; x += 10) {
      RECT b{x, y, x + 10, y + 10};
      RECT m{x + dx, y + dy, x + dx + 10, y + dy + 10};
      HBRUSH block = CreateSolidBrush(RGB(static_cast<int>(40 + x / 2), static_cast<int>(40 + y / 2), 200));
      FillRect(s.windowDc, &b, block);
      if (s.memoryDc) FillRect(s.memoryDc, &m, block);
      DeleteObject(block);
    }
  say("batch " + std::to_string(first) + " " + std::to_string(second) + " memory " + (s.memoryDc ? "yes" : "no") +
      " rop " + std::to_string(rop));
  drawEnd();
  DeleteObject(pen);
  DeleteObject(brush);
}

// A polygon filled green, a red box outline and the crosshair on (drawn at the next move).
void shapes() {
  canvasSetFillColour(RGB(0, 200, 0));
  const float polygon[] = {40, 40, 200, 40, 200, 160, 120, 220, 40, 160};
  Status16 filled = canvasFillPolygon(5, polygon, 0);
  canvasSetLineColour(RGB(255, 0, 0));
  Status16 boxed = canvasDrawBox(250, 50, 350, 250);
  lineFlush();
  Status16 on = canvasOverlaysOn(kOverlayCrosshair, 0);
  say("shapes " + std::to_string(filled) + " " + std::to_string(boxed) + " " + std::to_string(on));
}

void saveArea() {
  int16_t w = 0, h = 0;
  Status16 s = canvasSaveArea(10, 10, 30, 20, w, h);
  say("save " + std::to_string(s) + " " + std::to_string(w) + "x" + std::to_string(h));
  HBITMAP kept = canvasSavedArea();
  s = canvasSaveArea(30, 10, 10, 20, w, h);
  say("save " + std::to_string(s) + " kept " + (kept && canvasSavedArea() == kept ? "yes" : "no"));
}

LRESULT frameProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      if (canvas) MoveWindow(canvas, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wp) == 1) InvalidateRect(canvas, nullptr, FALSE);
      return 0;
    case WM_CLOSE: {
      Status16 s = canvasDetach(canvas);
      LONG_PTR proc = SetWindowLong(canvas, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(canvasOwnProc));
      say("detached " + std::to_string(s) + " gdi left " + std::to_string(winGdiObjectCount() - gdiBefore) +
          " procedure " + (proc == reinterpret_cast<LONG_PTR>(canvasOwnProc) ? "own" : "other"));
      HWND current{};
      canvasCurrentWindow(current);
      say(std::string("current window ") + (current ? "set" : "none"));
      DestroyWindow(h);
      return 0;
    }
    case WM_DESTROY: closed = true; return 0;
    default: return DefWindowProc(h, msg, wp, lp);
  }
}

HWND makeWindow(const char* cls, const char* title, DWORD style, HWND parent, WNDPROC proc, int w, int h) {
  WNDCLASS wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = cls;
  RegisterClass(&wc);
  int at = parent ? 0 : CW_USEDEFAULT;
  return CreateWindowEx(0, cls, title, style, at, at, w, h, parent, nullptr, GetModuleHandle(nullptr), nullptr);
}

// The frame "Canvas probe" and its canvas 1 with the identity page transform and the hooks.
void openProbe() {
  frame = makeWindow("ProbeFrame", "Canvas probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, HWND{}, frameProc, CW_USEDEFAULT,
                     CW_USEDEFAULT);
  RECT c;
  GetClientRect(frame, &c);
  gdiBefore = winGdiObjectCount();
  canvas = makeWindow("ProbeCanvas", "", WS_CHILD | WS_VISIBLE, frame, canvasOwnProc, c.right, c.bottom);
  Status16 made = canvasCreate(canvas, 1, kCanvasOrdinary, 0);
  canvasSelect(1);
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  canvasSetPageTransform(identity, identity);
  canvasSetResizeHook(1, resizeHook);
  canvasSetMotionHook(canvas, motionHook);
  canvasSetCursorHook(canvas, cursorHook);
  HBITMAP bitmap{};
  canvasGetBitmap(canvas, bitmap);
  BITMAP info{};
  GetObject(bitmap, sizeof info, &info);
  say("canvas " + std::to_string(made) + " client " + std::to_string(c.right) + "x" + std::to_string(c.bottom) +
      " bitmap " + std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight));
}
}  // namespace

int main() {
  AENTER();
  MESIAM(Field::of("GRPROBE"));
  ARGRCV();
  Chars<256> steps;
  ARGRCH(steps);
  ARGEND();
  sysSetBackingStore(grEnvBackingStore());
  sysSetCanvasBlack(grEnvCanvasColor());
  sysSetPen(grEnvPen());
  sysSetDrawPixel(static_cast<uint32_t>(grEnvCrosshairColor()));
  std::string list = steps.str();
  auto step = [&list](const char* name) { return ("," + list + ",").find("," + std::string(name) + ",") != std::string::npos; };
  quiet = step("quiet");
  if (step("dynpan")) sysSetDynamicPan(1);
  if (!step("noframe")) openProbe();
  if (step("pan")) sysSetPanMode(1);
  if (step("picture")) picture();
  if (step("save")) saveArea();
  if (step("shapes")) shapes();
  if (size_t at = ("," + list).find(",calls="); at != std::string::npos) {
    std::string file = list.substr(at + 6);
    file = file.substr(0, file.find(','));
    if (!grRunCalls(file, frame, say)) say("calls file " + file + " cannot be read");
  }
  MSG m;
  while (!closed && GetMessage(&m, nullptr, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  AEXNRM();
}
