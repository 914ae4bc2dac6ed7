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
//
// With the step "frame" the probe opens a graphics frame of the driver instead (see frameMode):
// its window input becomes graphics events, each printed with the state of the interaction.
#include <cstdio>
#include <sstream>
#include <string>

#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "gavlib/dgintf/dgintf.h"
#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasdraw.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/drawstate.h"
#include "graphics/win32/driver/drawstatus.h"
#include "graphics/win32/driver/entries.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/overlays.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/driver/settings.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/widgets/mdiframe.h"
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

// ---- frame mode ----
// Steps: "mdi" the MDI frame opened first (with "GAVMDIAPP" on), "rect:W:H" the frame's outer size
// (408 x 346 by default), "titled" the title "Probe view" (else none), "menuoff" menu flag 0,
// "ontop" the next frame on top, "second" a second frame "Other view", "current" the first frame is
// the current graphics window, "pan" pan mode, "drag" drag mode, "brush" brush mode with a capture
// of 8 points that is waited for at once (as the brush entry does), "link" one wait with an inter-
// application link whose input arrives at once, "idlelink" the waits with a link that is open and
// never has a request, "box", "circle", "polygon" an overlay on,
// "cursor:N" cursor mode N, "status2" a second status line asked for, "text:N" a status text of N
// characters "W", "disable" the status line disabled, "textshot" the snapshot line.png taken at
// once, "buffered" a green line left in the line buffer for the first frame's canvas (before the
// second frame is made).
struct FrameStep {
  std::string list;
  bool has(const std::string& name) const { return ("," + list + ",").find("," + name + ",") != std::string::npos; }
  // The number after "name:" (and the second after that), or the default.
  int value(const std::string& name, int fallback, int index = 0) const {
    std::istringstream in(list);
    std::string word;
    while (std::getline(in, word, ','))
      if (word.rfind(name + ":", 0) == 0) {
        std::istringstream parts(word.substr(name.size() + 1));
        std::string part;
        for (int i = 0; std::getline(parts, part, ':'); ++i)
          if (i == index) return std::stoi(part);
      }
    return fallback;
  }
};

int frameCount() {
  int n = 0;
  for (int16_t id = 0; id <= kFrameMaxId; ++id) {
    FrameRecord* r = nullptr;
    if (frameFind(id, r) == 1) ++n;
  }
  return n;
}

// The records of a registry list.
int listCount(int16_t list) {
  int n = 0;
  if (objListFirst(list) != 1) return 0;
  do {
    if (objListCurrent(list)) ++n;
  } while (objListStep(list, 0) == 1);
  return n;
}

void sayState() {
  int32_t mask = 0;
  double parameter = 0;
  int16_t id = -1;
  canvasGetCurrentId(id);
  canvasOverlayState(id, mask, parameter);
  int16_t button = 0;
  canvasTakeButtonCode(button);
  say("state cursor " + std::to_string(frameCursorMode()) + " overlays " + std::to_string(mask) + " drag " +
      std::to_string(sysGetDragMode()) + " pan " + std::to_string(sysGetPanMode()) + " brush " +
      std::to_string(sysGetBrushMode()) + " map " + std::to_string(frameMapDisplayCalls()) + " frames " +
      std::to_string(frameCount()) + " canvases " + std::to_string(listCount(kCanvasList)) + " lines " +
      std::to_string(listCount(kDrawStatusList)) + " button " + std::to_string(button) + " shown " +
      winResourceName(winCurrentCursor()));
}

bool linkPolled = false;
void linkReply() {}
bool linkActive() { return !linkPolled; }
int32_t linkPoll() {
  linkPolled = true;
  return 1;
}

void frameMode(const FrameStep& step) {
  if (step.has("mdi")) {
    sysSetMdiApp(grEnvMdiApp());
    say("mdi frame " + std::to_string(mdiFrameOpen()));
  }
  if (step.has("ontop")) grSetNextOnTop(1);
  RECT rect{0, 0, step.value("rect", 408), step.value("rect", 346, 1)};
  int16_t id = -1;
  Status16 made = frameCreate(step.has("titled") ? "Probe view" : nullptr, rect, kCanvasOrdinary, 0,
                              step.has("menuoff") ? 0 : 1, id);
  HWND window{};
  grFrameHandle(id, window);
  frameShow(id, 1);
  FrameRecord* r = nullptr;
  frameFind(id, r);
  RECT fc{}, cc{};
  GetClientRect(window, &fc);
  if (r) GetClientRect(r->canvas, &cc);
  int16_t status = -1;
  drawStatusHeight(window, status);
  char title[64] = {};
  GetWindowText(window, title, sizeof title);
  say("frame " + std::to_string(made) + " id " + std::to_string(id) + " title " + title + " client " +
      std::to_string(fc.right) + "x" + std::to_string(fc.bottom) + " canvas " + std::to_string(cc.right) + "x" +
      std::to_string(cc.bottom) + " status " + std::to_string(status));
  canvasSelect(id);
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  const double same[6] = {1, 0, 0, 0, 1, 0};
  canvasSetPageTransform(identity, identity);
  canvasSetMapTransform(same, same);
  if (step.has("buffered")) {
    sysSetUseDrawBuffer(1);
    sysSetMaxBufPoints(100);
    sysSetMaxBufArcs(10);
    canvasSetLineColour(RGB(0, 255, 0));
    const float line[] = {10, 10, 200, 10};
    Status16 drawn = canvasPolyline(2, line, 1);
    say("buffered " + std::to_string(drawn) + " lines " + std::to_string(lineBufferedLines()));
  }
  if (step.has("second")) {
    int16_t other = -1;
    // Made first: the id is read only once the frame exists.
    Status16 second = frameCreate("Other view", RECT{420, 0, 828, 346}, kCanvasOrdinary, 0, 1, other);
    say("second " + std::to_string(second) + " id " + std::to_string(other));
    canvasSelect(id);
  }
  if (step.has("current")) grSetCurrentWindow(id);
  if (step.has("status2")) say("status again " + std::to_string(drawStatusCreate(window, 2, "Courier New", 10, "")));
  if (int n = step.value("text", 0)) drawStatusSetText(window, std::string(static_cast<size_t>(n), 'W').c_str());
  if (step.has("disable")) {
    DrawStatusRecord* line = nullptr;
    if (drawStatusFind(window, line) == 1) EnableWindow(line->window, FALSE);
  }
  // A snapshot before any message is dispatched: what the status line drew at once.
  if (step.has("textshot")) winSnapshot(window, "line.png");
  if (step.has("box")) canvasOverlaysOn(kOverlayBox, 0);
  if (step.has("circle")) canvasOverlaysOn(kOverlayRubberCircle, 0);
  if (step.has("polygon")) canvasOverlaysOn(kOverlayPolygon, 0);
  if (int mode = step.value("cursor", -1); mode >= 0) grSetCursorMode(mode);
  if (step.has("pan")) sysSetPanMode(1);
  if (step.has("drag")) sysSetDragMode(1);
  if (step.has("link")) {
    const GrLinkCalls calls{linkReply, linkActive, linkPoll};
    grSetLinkCalls(&calls);
    grPostEvent(5, 5, 5, 5);
    int16_t i = -1, c = -1, x = -1, y = -1;
    grWaitEvent(i, c, x, y);
    grSetLinkCalls(nullptr);
    say("link event " + std::to_string(i) + " " + std::to_string(c) + " " + std::to_string(x) + " " +
        std::to_string(y));
  }
  // The link stays open and never has a request: the window input still reaches the waits.
  if (step.has("idlelink")) {
    static const GrLinkCalls idle{linkReply, [] { return true; }, [] { return int32_t{0}; }};
    grSetLinkCalls(&idle);
  }
  if (step.has("brush")) {
    int32_t count = 0;
    double xs[8] = {}, ys[8] = {};
    sysSetBrushColour(RGB(255, 0, 0));
    sysSetBrushWidth(3);
    sysSetBrushCapture(8, &count, xs, ys);
    sysSetBrushMode(1);
    int16_t i = -1, c = -1, x = -1, y = -1;
    grWaitEvent(i, c, x, y);
    std::string points;
    for (int32_t k = 0; k < count && k < 8; ++k)
      points += " " + std::to_string(static_cast<int>(xs[k])) + "," + std::to_string(static_cast<int>(ys[k]));
    say("brush end " + std::to_string(i) + " " + std::to_string(c) + " points " + std::to_string(count) + points);
    sysSetBrushCapture(0, nullptr, nullptr, nullptr);
  }
  for (;;) {
    int16_t i = -1, c = -1, x = -1, y = -1;
    grWaitEvent(i, c, x, y);
    say("event " + std::to_string(i) + " " + std::to_string(c) + " " + std::to_string(x) + " " + std::to_string(y));
    sayState();
  }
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
  AENTER(databaseLinkSteps());
  // The tablet's crosshair is the driver's, as the interpreter registers it in the commands.
  static const DgFeedbackCalls positions{STARTPOSITION, UPDATEPOSITION, ENDPOSITION};
  dgSetFeedbackCalls(&positions);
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
  if (step("frame")) frameMode(FrameStep{list});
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
