// Feedback overlays and inverted lines (see overlays.h). Every shape is drawn in an inverting
// raster mode on the window only, so moving draws the old shape again and then the new one.
#include "graphics/win32/driver/overlays.h"

#include <cmath>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/forwarders.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/shapes.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/xlib/xlib.h"

namespace {
// Shows cursor feedback on all canvases at once and can take it away again without repainting, by
// inverting the same pixels a second time. Switching on sets flags in each canvas record;
// anchoring stores a map point with its window pixel; tracking converts the cursor per canvas and
// has the shape helpers swap the old shape for the new. The coordinates stored with a shape record
// what is on the screen, so they must be erased before they are cleared. Remembered lines and the
// symbol box follow the same rule but also go into the bitmap when there is backing store.
int32_t hides = 0;

bool anyOn(const CanvasOverlays& o) {
  return o.crosshair.on || o.rubberCircle.on || o.fixedCircle.on || o.box.on || o.parallel.on ||
         o.rubberLine.on || o.rubberPolygon.on;
}
// The crosshair and the fixed circle are missing here because they follow the cursor alone and
// store no anchor.
bool anchoredOn(const CanvasOverlays& o) {
  return o.rubberCircle.on || o.rubberLine.on || o.box.on || o.parallel.on || o.rubberPolygon.on;
}

// Writes p only when the conversion succeeds, so a failed call leaves a stored anchor as it was.
Status16 toWindow(const CanvasRecord& r, double x, double y, WindowPoint& p) {
  const CanvasTransform& t = r.transform;
  int16_t px = 0, py = 0;
  Status16 s = xfToWindow(r.window, t.units, x, y, t.mapMatrix, t.pageMatrix, px, py);
  if (s == 1) p = WindowPoint{px, py};
  return s;
}

// Points made by toWindow started as 16-bit values, so narrowing them again loses nothing.
int16_t i16(LONG v) { return static_cast<int16_t>(v); }

// Erases by the stored coordinates and not by the on flags, which stay as they are together with
// the anchors. The count goes up even when nothing was on show.
void hide(CanvasRecord& r) {
  ++hides;
  CanvasOverlays& o = r.overlays;
  HWND w = r.window;
  crosshairErase(w, o.crosshair.vertical, o.crosshair.horizontal);
  circleFeedbackErase(w, o.rubberCircle.shown);
  circleFeedbackErase(w, o.fixedCircle.shown);
  boxFeedbackErase(w, o.box.corners);
  parallelDraw(w, o.parallel.outline);
  // parallelDraw inverts the outline but leaves its points alone. Without this clearing the next
  // hide would draw the parallelogram back onto the window.
  for (WindowPoint& p : o.parallel.outline) p = WindowPoint{0, 0};
  lineOverlayErase(w, o.rubberLine.line);
  polygonFeedbackErase(w, o.rubberPolygon.edges);
}

// 383 is 1 + 2 + 4 + 8 + 16 + 32 + 64 + 256, the overlay bits without 128 itself. A mask of 128 |
// 2 therefore also becomes 383, while a plain 2 stays 2.
int32_t expand(int32_t mask) { return (mask & kOverlayAll) ? 383 : mask; }
}  // namespace

// Sets flags on all canvases and draws nothing; shapes appear with the next canvasOverlaysTrack. A
// bit refused because of another overlay is no error, and the result is still 1. The one parameter
// serves both the box ratio and the fixed circle's length.
Status16 canvasOverlaysOn(int32_t mask, double parameter) {
  for (CanvasRecord* r : canvasAll()) {
    CanvasOverlays& o = r->overlays;
    if (mask & kOverlayRubberCircle) o.rubberCircle.on = 1;
    // The crosshair and the box shut each other out, and the crosshair is tested first: a mask of
    // 2 | 4 on a canvas with neither turns on just the crosshair.
    if ((mask & kOverlayCrosshair) && !o.box.on) o.crosshair.on = 1;
    if ((mask & kOverlayBox) && !o.crosshair.on) o.box.on = 1;
    if (mask & kOverlayRubberLine) o.rubberLine.on = 1;
    if (mask & kOverlayPolygon) o.rubberPolygon.on = 1;
    if ((mask & kOverlayRatioBox) && !o.crosshair.on) {
      o.box.on = 1;
      o.box.ratioForm = 1;
      o.box.ratio = parameter;
    }
    if ((mask & kOverlayParallel) && !o.crosshair.on) o.parallel.on = 1;
    if (mask & kOverlayFixedCircle) {
      o.fixedCircle.on = 1;
      // The length is converted per canvas, since each has its own transform and the same length
      // can span a different number of pixels.
      const CanvasTransform& t = r->transform;
      int16_t pixels = 0;
      xfLengthToPixels(r->window, t.units, static_cast<float>(parameter), t.mapMatrix, t.pageMatrix, pixels);
      o.fixedCircle.radius = pixels;
    }
  }
  return 1;
}

namespace {
// Calls f on each overlay that the mask names.
template <class F>
void eachNamed(CanvasOverlays& o, int32_t mask, F f) {
  if (mask & kOverlayRubberCircle) f(o.rubberCircle);
  if (mask & kOverlayCrosshair) f(o.crosshair);
  // Both box bits name the same overlay, so either one is enough to reach it.
  if (mask & (kOverlayBox | kOverlayRatioBox)) f(o.box);
  if (mask & kOverlayRubberLine) f(o.rubberLine);
  if (mask & kOverlayPolygon) f(o.rubberPolygon);
  if (mask & kOverlayParallel) f(o.parallel);
  if (mask & kOverlayFixedCircle) f(o.fixedCircle);
}
}  // namespace

// Hides all shapes of a canvas, including those the mask does not name. Overlays that stay on are
// drawn again by the next track call, and the ones switched off keep their anchors.
Status16 canvasOverlaysOff(int32_t mask) {
  for (CanvasRecord* r : canvasAll()) {
    hide(*r);
    eachNamed(r->overlays, expand(mask), [](auto& overlay) { overlay.on = 0; });
  }
  return 1;
}

Status16 canvasOverlaysReset(int32_t mask) {
  for (CanvasRecord* r : canvasAll()) {
    // The shapes must go first: clearing an overlay loses the coordinates needed to invert it
    // away.
    hide(*r);
    eachNamed(r->overlays, expand(mask), [](auto& overlay) {
      // An overlay that is already off is passed over and keeps its stored values.
      if (overlay.on) overlay = {};
    });
  }
  return 1;
}

// Leaves both results untouched when the canvas is not found. A ratio box reports two bits, 4 | 32
// = 36.
Status16 canvasOverlayState(int16_t id, int32_t& mask, double& parameter) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFind(id, r);
  if (s != 1) return s;
  const CanvasOverlays& o = r->overlays;
  mask = 0;
  parameter = 0;
  if (o.rubberCircle.on) mask |= kOverlayRubberCircle;
  if (o.crosshair.on) mask |= kOverlayCrosshair;
  if (o.box.on) {
    mask |= kOverlayBox;
    if (o.box.ratioForm) {
      mask |= kOverlayRatioBox;
      parameter = o.box.ratio;
    }
  }
  if (o.rubberLine.on) mask |= kOverlayRubberLine;
  if (o.parallel.on) mask |= kOverlayParallel;
  if (o.rubberPolygon.on) mask |= kOverlayPolygon;
  if (o.fixedCircle.on) {
    mask |= kOverlayFixedCircle;
    // The radius is given in pixels, and it replaces a box ratio set above when both overlays are
    // on.
    parameter = o.fixedCircle.radius;
  }
  return 1;
}

Status16 canvasHideOverlays(HWND window) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFindByWindow(window, r);
  if (s != 1) return s;
  hide(*r);
  return 1;
}

// Counts per canvas, not per request: one canvasOverlaysOff with two canvases adds 2.
int32_t canvasOverlayHideCount() { return hides; }

// Anchoring comes before tracking, so the shapes drawn by this call already start at the new
// anchor.
Status16 canvasMoveCursor(int16_t id, double x, double y, int32_t anchor) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFind(id, r);
  if (s != 1) return s;
  if (anchor == 1) {
    s = canvasOverlaysAnchor(r->window, x, y);
    if (s != 1) return s;
  }
  return canvasOverlaysTrack(r->window, x, y);
}

// Gives one map point to the anchored overlays of all canvases, each with its own pixel. A failed
// conversion returns at once: canvases handled earlier keep the new anchor, and neither the last
// anchor nor the hook is reached.
Status16 canvasOverlaysAnchor(HWND window, double x, double y) {
  for (CanvasRecord* r : canvasAll()) {
    CanvasOverlays& o = r->overlays;
    if (!anchoredOn(o)) continue;
    WindowPoint p{};
    Status16 s = toWindow(*r, x, y, p);
    if (s != 1) return s;
    MapPoint m{x, y};
    if (o.rubberCircle.on) {
      o.rubberCircle.anchor = m;
      o.rubberCircle.anchorWindow = p;
    }
    if (o.box.on) {
      o.box.anchor = m;
      o.box.anchorWindow = p;
    }
    if (o.rubberLine.on) {
      o.rubberLine.anchor = m;
      o.rubberLine.anchorWindow = p;
    }
    if (o.parallel.on) {
      // The first call sets both ends of the base side; later calls move just the second. Anchors
      // at (10, 10) and then (50, 10) leave the base running between those two points.
      if (!o.parallel.firstSet) {
        o.parallel.first = m;
        o.parallel.firstWindow = p;
        o.parallel.firstSet = 1;
      }
      o.parallel.second = m;
      o.parallel.secondWindow = p;
    }
    if (!o.rubberPolygon.on) continue;
    if (!o.rubberPolygon.firstSet) {
      o.rubberPolygon.first = m;
      o.rubberPolygon.firstWindow = p;
      o.rubberPolygon.firstSet = 1;
    }
    o.rubberPolygon.last = m;
    o.rubberPolygon.lastWindow = p;
  }
  sysSetLastAnchor(x, y);
  CanvasRecord* under = nullptr;
  // An unknown window is no error here; it just means that no hook is called.
  if (canvasFindByWindow(window, under) == 1 && under->positionHook)
    under->positionHook(static_cast<float>(x), static_cast<float>(y));
  return 1;
}

// Moves the shapes on all canvases, whichever window the cursor is in. The position is recorded
// before the window is looked up, so it is kept even when the lookup fails.
Status16 canvasOverlaysTrack(HWND window, double x, double y) {
  sysSetLastTracked(x, y);
  CanvasRecord* under = nullptr;
  Status16 s = canvasFindByWindow(window, under);
  if (s != 1) return s;
  CanvasMotionHook hook = under->motionHook;
  // The code handed to the motion hook. It stays 4 if just crosshairs or fixed circles are on;
  // otherwise the last matching overlay of the last such canvas decides.
  int32_t shape = 4;
  for (CanvasRecord* r : canvasAll()) {
    CanvasOverlays& o = r->overlays;
    if (!anyOn(o)) continue;
    WindowPoint p{};
    s = toWindow(*r, x, y, p);
    if (s != 1) return s;
    HWND w = r->window;
    int16_t X = i16(p.x), Y = i16(p.y);
    if (o.crosshair.on) crosshairMove(w, X, Y, o.crosshair.vertical, o.crosshair.horizontal);
    if (o.rubberCircle.on) {
      circleFeedbackThrough(w, X, Y, o.rubberCircle.anchorWindow, o.rubberCircle.shown);
      shape = 2;
    }
    if (o.fixedCircle.on) circleFeedbackRadius(w, X, Y, o.fixedCircle.radius, o.fixedCircle.shown);
    if (o.box.on) {
      if (o.box.ratioForm)
        boxFeedbackRatioMove(w, i16(o.box.anchorWindow.x), i16(o.box.anchorWindow.y), o.box.ratio, p,
                             o.box.corners);
      else
        boxFeedbackMove(w, X, Y, o.box.anchorWindow, o.box.corners);
      shape = 1;
    }
    if (o.rubberLine.on) {
      lineOverlayMove(w, X, Y, o.rubberLine.anchorWindow, o.rubberLine.line);
      shape = 0;
    }
    if (o.rubberPolygon.on) {
      polygonFeedbackMove(w, X, Y, o.rubberPolygon.firstWindow, o.rubberPolygon.lastWindow, o.rubberPolygon.edges);
      shape = 3;
    }
    if (o.parallel.on) {
      // The two anchors fix one side and the cursor is the corner after it. The fourth corner
      // closes the shape: base (10, 10) to (50, 10) with the cursor at (60, 40) gives (20, 40).
      const int32_t base[4] = {o.parallel.firstWindow.x, o.parallel.firstWindow.y, o.parallel.secondWindow.x,
                               o.parallel.secondWindow.y};
      parallelMove(w, X, Y, base, o.parallel.outline);
      shape = 3;
    }
    if (r->canvasKind == kCanvasScrolled) bmscrlRefresh(r->id);
  }
  if (sysGetTracking()) {
    // These are still map coordinates, cut toward zero: 12.9 becomes 12.
    auto tx = static_cast<int32_t>(x), ty = static_cast<int32_t>(y);
    fwdDUMMPD(tx, ty);
  }
  if (hook) hook(window, static_cast<float>(x), static_cast<float>(y), shape);
  return 1;
}

// Recomputes the anchor pixels from the stored map points under the current transform. Coordinates
// of shapes on show are left alone, because they must match the pixels already inverted.
Status16 canvasOverlaysReproject() {
  for (CanvasRecord* r : canvasAll()) {
    CanvasOverlays& o = r->overlays;
    if (!(o.rubberCircle.on || o.box.on || o.parallel.on || o.rubberLine.on || o.rubberPolygon.on)) continue;
    struct Pair {
      const MapPoint* map;
      WindowPoint* window;
    };
    const Pair pairs[] = {{&o.rubberCircle.anchor, &o.rubberCircle.anchorWindow},
                          {&o.box.anchor, &o.box.anchorWindow},
                          {&o.parallel.first, &o.parallel.firstWindow},
                          {&o.parallel.second, &o.parallel.secondWindow},
                          {&o.rubberLine.anchor, &o.rubberLine.anchorWindow},
                          {&o.rubberPolygon.first, &o.rubberPolygon.firstWindow},
                          {&o.rubberPolygon.last, &o.rubberPolygon.lastWindow}};
    for (const Pair& p : pairs) {
      Status16 s = toWindow(*r, p.map->x, p.map->y, *p.window);
      if (s != 1) return s;
    }
  }
  return 1;
}

// Takes the shapes off before the hook runs, so that old coordinates are not inverted over a new
// picture. Off and On act on all canvases, so the mask read from this one is requested for the
// others too.
Status16 canvasRedraw(int16_t id) {
  CanvasRecord* r = nullptr;
  if (canvasFind(id, r) != 1) return 0;
  int32_t mask = 0;
  double parameter = 0;
  canvasOverlayState(id, mask, parameter);
  CanvasResizeHook hook = r->resizeHook;
  canvasOverlaysOff(kOverlayCrosshair);
  // The hook takes the id by reference, so it is given a local variable.
  int32_t external = grExternalId(id);
  if (hook) hook(external);
  canvasOverlaysOn(mask, parameter);
  return 1;
}

Status16 canvasWindowLine(double x1, double y1, double x2, double y2) {
  for (CanvasRecord* r : canvasAll()) {
    WindowPoint a{}, b{};
    Status16 s = toWindow(*r, static_cast<float>(x1), static_cast<float>(y1), a);
    if (s != 1) return s;
    s = toWindow(*r, static_cast<float>(x2), static_cast<float>(y2), b);
    if (s != 1) return s;
    lineInvert(r->window, a.x, a.y, b.x, b.y, r->backingStore, r->bitmap);
    if (r->canvasKind == kCanvasScrolled) bmscrlRefresh(r->id);
    // Four values are stored per line. The 127th line starts at 504 and brings the count to 508;
    // the 128th finds 508 above 505 and starts again at 0. The earlier lines are then forgotten
    // and stay on the screen.
    int32_t at = r->segmentCount > 505 ? 0 : r->segmentCount;
    r->segments[at] = i16(a.x);
    r->segments[at + 1] = i16(a.y);
    r->segments[at + 2] = i16(b.x);
    r->segments[at + 3] = i16(b.y);
    r->segmentCount = static_cast<int16_t>(at + 4);
  }
  return 1;
}

// Inverting the remembered lines again removes them, in whatever order they were drawn. A count
// that is not a multiple of 4 is refused with 0 before anything is drawn.
Status16 canvasEraseLines(int16_t id) {
  CanvasRecord* r = nullptr;
  Status16 s = canvasFind(id, r);
  if (s != 1) return s;
  if (r->segmentCount % 4 != 0) return 0;
  for (int32_t i = 0; i + 3 < r->segmentCount; i += 4)
    lineInvert(r->window, r->segments[i], r->segments[i + 1], r->segments[i + 2], r->segments[i + 3],
               r->backingStore, r->bitmap);
  if (r->canvasKind == kCanvasScrolled) bmscrlRefresh(r->id);
  r->segmentCount = 0;
  return 1;
}

// Results of single canvases are ignored, so one refusal does not stop the rest.
Status16 canvasEraseAllLines() {
  for (CanvasRecord* r : canvasAll()) canvasEraseLines(r->id);
  return 1;
}

Status16 canvasSymbolBox(int16_t id, int32_t show, float x1, float y1, float x2, float y2) {
  CanvasRecord* r = nullptr;
  if (canvasFind(id, r) != 1) return 0;
  CanvasSymbolBox& b = r->symbolBox;
  if (b.shown) boxDrawNot(r->window, b.x1, b.y1, b.x2, b.y2, r->backingStore, r->bitmap);
  // Forgotten before the new corners are converted, so a failed conversion leaves no record of a
  // box that is no longer drawn.
  b = CanvasSymbolBox{};
  if (show == 1) {
    WindowPoint p{}, q{};
    Status16 s = toWindow(*r, x1, y1, p);
    if (s != 1) return s;
    s = toWindow(*r, x2, y2, q);
    if (s != 1) return s;
    b = CanvasSymbolBox{i16(p.x), i16(p.y), i16(q.x), i16(q.y), 1};
    boxDrawNot(r->window, b.x1, b.y1, b.x2, b.y2, r->backingStore, r->bitmap);
  }
  if (r->canvasKind == kCanvasScrolled) bmscrlRefresh(r->id);
  return 1;
}
