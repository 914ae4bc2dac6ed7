// Display-list drawing (see displist.h): the visible layers of a map window, one tree in every
// map window, and the resumable walk that thins what is too small at the scale and turns each
// item's command stream into canvas drawing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasdraw.h"
#include "graphics/win32/driver/displist.h"
#include "graphics/win32/driver/line.h"
#include "graphics/win32/driver/sysstate.h"

namespace {
// The walk: 0 descend, 1 visit, 2 ascend, 3 right.
struct Traversal {
  // The step the next call resumes with. A visit leaves it at 3, so the walk goes on with the
  // right subtree of the node just handed out.
  int32_t state = 0;
  // Null means that the walk has ended or was never started. There is one walk for the whole
  // module, so a new start abandons the one in progress.
  TreeNode* node = nullptr;
} T;

// Truncation toward zero that never leaves the 32-bit range (NaN gives 0).
int32_t trunc32(double v) {
  // NaN is the one value that differs from itself. It and out-of-range values are caught first,
  // since converting them to int32_t is undefined in C++.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

// Placement of one map window: sigma is the scale from display-list units divided by g, fx1 and
// fy1 are the extent's lower corner in those units, and px1 and py2 are the window's left and top
// pixel.
struct View {
  float sigma = 0, g = 1, fx1 = 0, fy1 = 0, px1 = 0, py2 = 0;
};

// Steps 1 to 5 for one map window: false when there is no current canvas (status out).
bool viewOf(int32_t window, const double extent[4], View& v, float& fx2, float& fy2, float& dyPix, int16_t& px2i,
            int16_t& py1i, Status16& status) {
  DlState& S = dlState();
  // Flags are indexed from 1 like the windows. Clearing the flag after the query means one query
  // per marking, however often the window is drawn.
  if (S.dirty && window >= 1 && window <= S.dirtyCount && S.dirty[window]) {
    dlQueryWindow(window, extent);
    S.dirty[window] = 0;
  }
  // Map coordinates become display-list units: with an origin of 100 and a scale of 2, an extent
  // edge at 110.7 becomes 21.4.
  v.fx1 = static_cast<float>((extent[0] - S.x0) * S.scale);
  fx2 = static_cast<float>((extent[2] - S.x0) * S.scale);
  v.fy1 = static_cast<float>((extent[1] - S.y0) * S.scale);
  fy2 = static_cast<float>((extent[3] - S.y0) * S.scale);
  int16_t id = 0;
  status = canvasGetCurrentId(id);
  if (status != 1) return false;
  int16_t px1 = 0, py1 = 0, px2 = 0, py2 = 0;
  // A corner that cannot be converted counts as pixel 0, 0. If both fail, the pixel size is 0 and
  // so is the scale of a normal extent.
  if (canvasWorldToWindow(id, extent[0], extent[1], px1, py1) != 1) px1 = py1 = 0;
  if (canvasWorldToWindow(id, extent[2], extent[3], px2, py2) != 1) px2 = py2 = 0;
  float dxPix = static_cast<float>(px2 - px1);
  // Pixel rows grow downward while map y grows upward, so the lower corner has the larger row and
  // this difference is the height.
  dyPix = static_cast<float>(py1 - py2);
  float fw = fx2 - v.fx1, fh = fy2 - v.fy1;
  // The smaller of the two scales is taken so that the whole extent fits. A 100 x 100 extent in
  // 200 x 100 pixels compares 1 with 2 and takes the height: 100 / 100 = 1.
  v.sigma = fw / fh <= dxPix / dyPix ? dyPix / fh : dxPix / fw;
  float unit = 0;
  // A unit that is missing or zero is replaced by 1, because sigma is divided by it next.
  v.g = canvasGetWindowUnit(unit) == 1 && unit != 0 ? unit : 1;
  v.sigma /= v.g;
  v.px1 = px1;
  v.py2 = py2;
  px2i = px2;
  py1i = py1;
  return true;
}

// One item: the filter, the placement and the command stream.
class ItemDraw {
 public:
  ItemDraw(const View& v, float tsize, float tseg, int32_t cls) : v_(v), tsize_(tsize), tseg_(tseg), cls_(cls) {}

  void draw(const DisplayItem& item) {
    if (item.enabled == 0) return;
    // Points and nodes are exempt from the box test. Other classes are skipped only when both
    // sides of the box are under the segment threshold, so a long thin item stays.
    bool sized = cls_ != kDlPoint && cls_ != kDlNode;
    // Converting before subtracting keeps boxes with far apart corners from overflowing 32-bit
    // integers.
    if (sized && static_cast<float>(item.xmax) - static_cast<float>(item.xmin) < tseg_ &&
        static_cast<float>(item.ymax) - static_cast<float>(item.ymin) < tseg_)
      return;
    // Marks an item whose size is below the threshold; segment() then merges its short pieces
    // instead of judging each one alone.
    thinned_ = static_cast<float>(item.size) < tsize_;
    firstDrawn_ = false;
    kind_ = item.anchorKind == 1 || item.anchorKind == 2 ? item.anchorKind : 0;
    if (kind_ == 0) {
      t2_ = tseg_;
      t1_ = tsize_;
    } else {
      // Anchored items scale only their base point with the map; their vertices are then shifted
      // by ox_, oy_ and keep their own size. Kind 2 moves the base back by half the box: xmin 10
      // and xmax 30 give a base x of 0.
      double bx = item.xmin, by = item.ymin;
      if (kind_ == 2) {
        bx = item.xmin - (static_cast<double>(item.xmax) - item.xmin) / 2;
        by = item.ymin - (static_cast<double>(item.ymax) - item.ymin) / 2;
      }
      double ax = (bx - v_.fx1) * v_.sigma * v_.g, ay = (by - v_.fy1) * v_.sigma * v_.g;
      ox_ = ax - item.xmin;
      oy_ = ay - item.ymin;
      // The vertices of an anchored item are not scaled, so the thresholds are scaled instead.
      t2_ = v_.sigma * tseg_;
      t1_ = v_.sigma * tsize_;
    }
    // A threshold of 1 or less turns thinning off, which is the case for unanchored items from a
    // scale of 0.5 upward.
    thin_ = t1_ > 1;
    run(item.commands, item.commandWords);
  }

 private:
  void run(const int32_t* words, int32_t count) {
    if (!words || count < 1) return;
    int32_t at = 1;  // the first word is not read
    // The 64-bit operand keeps the bounds test from overflowing when a stream gives a huge vertex
    // count.
    auto has = [&](int64_t n) { return at + n <= count; };
    while (has(1)) {
      int32_t op = words[at++];
      switch (op) {
        case 0: return;
        case 1:
          if (!has(1)) return;
          canvasSetLineColour(static_cast<COLORREF>(words[at++]));
          break;
        case 2:
        case 3:
          if (!has(1)) return;
          // Both calls take the same word, so the position advances only in the second.
          sysSetFillPixel(static_cast<uint32_t>(words[at]));
          canvasSetFillColour(static_cast<COLORREF>(words[at++]));
          break;
        case 4: {
          if (!has(1)) return;
          int32_t w = words[at++];
          // Clamping precedes the narrowing, so a width beyond 16 bits becomes the nearest limit
          // instead of wrapping round.
          canvasSetLineWidth(static_cast<int16_t>(w == 0 ? 1 : std::clamp<int32_t>(w, INT16_MIN, INT16_MAX)));
          break;
        }
        case 6:
          if (!has(4)) return;
          segment(words[at], words[at + 1], words[at + 2], words[at + 3]);
          at += 4;
          break;
        case 7:
        case 10: {
          if (!has(1)) return;
          int32_t n = words[at++];
          // A negative count or one that runs past the end stops the stream; commands already run
          // keep their effect. In {0, 7, 1000, 1, 1} the polyline needs 2000 words where 2 are
          // left.
          if (n < 0 || !has(2 * static_cast<int64_t>(n))) return;
          vertices(words + at, n, op == 10);
          at += 2 * n;
          break;
        }
        case 8:
          if (!has(1)) return;
          canvasSetLineCap(words[at++]);
          break;
        case 9:
          if (!has(1)) return;
          canvasSetLineJoin(words[at++]);
          break;
        default: break;  // 5 and unknown opcodes take no operand
      }
    }
  }

  int32_t cx(double x) const { return kind_ == 0 ? trunc32((x - v_.fx1) * v_.sigma) : trunc32(x + ox_); }
  int32_t cy(double y) const { return kind_ == 0 ? trunc32((y - v_.fy1) * v_.sigma) : trunc32(y + oy_); }

  void line(double x1, double y1, double x2, double y2) {
    double ex = static_cast<double>(v_.px1) * v_.g, ey = static_cast<double>(v_.py2) * v_.g;
    const float pts[4] = {static_cast<float>(cx(x1) - ex), static_cast<float>(cy(y1) - ey),
                          static_cast<float>(cx(x2) - ex), static_cast<float>(cy(y2) - ey)};
    canvasPolyline(2, pts, 1);
  }

  // Without thinning each segment is drawn. With it, a normal item drops its short segments one by
  // one, while an item below the size threshold is reduced to a coarser chain through lastX_,
  // lastY_.
  void segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    if (!thin_) {
      line(x1, y1, x2, y2);
      return;
    }
    if (!thinned_) {
      if ((std::fabs(dx) < t2_ && std::fabs(dy) < t2_) || dx * dx + dy * dy < t1_) return;
      line(x1, y1, x2, y2);
      return;
    }
    // The first segment is drawn whatever its length, so a thinned item leaves a trace. It also
    // sets the last end point before anything reads it.
    if (!firstDrawn_ || std::fabs(dx) >= t2_ || std::fabs(dy) >= t2_) {
      firstDrawn_ = true;
      line(x1, y1, x2, y2);
    } else if (std::fabs(x2 - lastX_) < t2_ && std::fabs(y2 - lastY_) < t2_) {
      return;
    } else {
      line(lastX_, lastY_, x2, y2);
    }
    lastX_ = x2;
    lastY_ = y2;
  }

  void vertices(const int32_t* xy, int32_t n, bool polygon) {
    float threshold = polygon ? t2_ : t1_;
    float factor = polygon ? v_.sigma * v_.g : v_.sigma;
    std::vector<float> pts;
    pts.reserve(2 * static_cast<size_t>(n));
    double lx = 0, ly = 0;
    for (int32_t i = 0; i < n; ++i) {
      double x = xy[2 * i], y = xy[2 * i + 1];
      // Distances are measured from the last kept vertex in display-list units, and the first
      // vertex is kept. With a threshold of 10, x values 0, 4, 9, 12 on one row leave 0 and 12.
      if (thin_ && !pts.empty() && std::fabs(trunc32(x - lx)) < threshold && std::fabs(trunc32(y - ly)) < threshold)
        continue;
      lx = x;
      ly = y;
      double px = kind_ == 0 ? (x - v_.fx1) * factor : x + ox_;
      double py = kind_ == 0 ? (y - v_.fy1) * factor : y + oy_;
      pts.push_back(static_cast<float>(v_.px1 / v_.g + px));
      pts.push_back(static_cast<float>(v_.py2 / v_.g + py));
    }
    int32_t kept = static_cast<int32_t>(pts.size() / 2);
    // A stream may give a count of 0; then there are no points to hand to the canvas.
    if (kept == 0) return;
    if (polygon)
      canvasFillPolygon(kept, pts.data(), 0);
    else
      canvasPolyline(kept, pts.data(), 0);
  }

  // Held by value, since dlDrawTree passes a temporary that is gone once the constructor returns.
  View v_;
  float tsize_, tseg_;
  int32_t cls_;
  int32_t kind_ = 0;
  bool thinned_ = false, firstDrawn_ = false, thin_ = false;
  float t1_ = 0, t2_ = 0;
  // Set and read only for anchor kinds 1 and 2; for kind 0 they may still hold the values of an
  // earlier item.
  double ox_ = 0, oy_ = 0;
  double lastX_ = 0, lastY_ = 0;
};

void report(const char* text) { dlServices().errorMessage(text); }
}  // namespace

// Must precede each drawing of a tree, because dlDrawTree takes no root and continues the shared
// walk. A null root makes the walk end at once.
void dlTraverseStart(TreeNode* root) {
  T.state = 0;
  T.node = root;
}

// Parent links and the side mark replace a stack, so the walk can stop at any node. The result is
// also null for a node without an item; only a null *visited tells the end from that case.
DisplayItem* dlNextItem(TreeNode** visited) {
  if (visited) *visited = nullptr;
  while (T.node) {
    switch (T.state) {
      case 0:
        if (T.node->left)
          T.node = T.node->left;
        else
          T.state = 1;
        break;
      case 1:
        T.state = 3;
        if (visited) *visited = T.node;
        return T.node->item;
      case 2:
        // Coming up from a left child (side 1) the parent is still to be visited; from a right
        // child it is done and the climb goes on. The side is read before the node changes. The
        // root needs a null parent to end the walk.
        T.state = T.node->side == 1 ? 1 : 2;
        T.node = T.node->parent;
        break;
      default:
        if (T.node->right) {
          T.node = T.node->right;
          T.state = 0;
        } else {
          T.state = 2;
        }
        break;
    }
  }
  return nullptr;
}

// Here s is the full scale, sigma times g. Below 0.5 the thresholds grow as the scale shrinks:
// resolution 50 and s 0.1 give 0.5 / 0.1 = 5 for sizes and the root of 25 / 2, about 3.54, for
// segments.
void dlThresholds(int32_t cls, float s, float& tsize, float& tseg) {
  if (cls == kDlPoint || cls == kDlNode) {
    tsize = tseg = 0;
    return;
  }
  if (s >= 0.5f) {
    tsize = tseg = 1;
    return;
  }
  tsize = std::fmax(1.0f, (static_cast<float>(dlState().resolution) / 100.0f) / s);
  tseg = std::fmax(1.0f, std::sqrt(tsize * tsize / 2));
}

void dlDrawTree(float sigma, float g, float fx1, float, float fy1, float, float px1, float py2, float, int32_t cls) {
  float s = g * sigma;
  // A degenerate extent gives no scale: nothing can be placed.
  if (!std::isfinite(s) || !std::isfinite(sigma)) return;
  float tsize = 0, tseg = 0;
  dlThresholds(cls, s, tsize, tseg);
  ItemDraw draw(View{sigma, g, fx1, fy1, px1, py2}, tsize, tseg, cls);
  for (;;) {
    TreeNode* at = nullptr;
    DisplayItem* item = dlNextItem(&at);
    // The node is tested, not the item, so an empty node does not cut the drawing short.
    if (!at) return;
    if (item) draw.draw(*item);  // a node without an item draws nothing
  }
}

// Returns 0 without an extent and the canvas status when there is no current canvas. Otherwise it
// returns 1, even after a reported tree error, so callers learn of that only through the message.
Status16 InitTraverseFeatures(int32_t window, const double extent[4], int32_t, int32_t clear) {
  View v;
  float fx2 = 0, fy2 = 0, dyPix = 0;
  int16_t px2 = 0, py1 = 0;
  Status16 status = 1;
  if (!extent) return 0;
  if (!viewOf(window, extent, v, fx2, fy2, dyPix, px2, py1, status)) return status;
  if (clear)
    canvasClearRect(static_cast<int16_t>(v.px1), static_cast<int16_t>(v.py2), px2, py1);
  // The display itself is only the head of the chain; the first layer is the one after it.
  for (DisplayLayer* l = dlState().display ? dlState().display->next : nullptr; l; l = l->next) {
    if (l->state == 0) continue;
    for (DisplayCoverage* c = l->coverages; c; c = c->next) {
      // A missing tree ends the whole drawing, not just this coverage. What earlier coverages drew
      // stays.
      if (!c->tree) {
        report("InitTraverseFeatures: display list is NULL");
        return 1;
      }
      if (window < 1 || window > c->tree->windows || !c->tree->perWindow) {
        report("InitTraverseFeatures: displayWindow out of bounds");
        return 1;
      }
      dlTraverseStart(c->tree->perWindow[window - 1].root);
      dlDrawTree(v.sigma, v.g, v.fx1, fx2, v.fy1, fy2, v.px1, v.py2, dyPix, l->featureClass);
    }
  }
  return 1;
}

void dlRedrawTree(TreeNode* root, int32_t cls, int32_t) {
  // The current window and c3 are read before the loop changes the selection, so that both can be
  // put back at the end.
  const DlServices& d = dlServices();
  int32_t count = d.question(1), current = d.question(2), c3 = d.question(3);
  d.transform(0);
  for (int32_t i = 1; i <= count; ++i) {
    // The order matters: question 6 is asked only once the window has been selected.
    if (d.selectWindow(i) != 0 || d.question(6) != 1) continue;
    // If the extent stays all zero, its height is 0, the scale is not finite and dlDrawTree draws
    // nothing.
    double extent[4] = {0, 0, 0, 0};
    d.mapExtent(i, extent);
    View v;
    float fx2 = 0, fy2 = 0, dyPix = 0;
    int16_t px2 = 0, py1 = 0;
    Status16 status = 1;
    // Skips to the next window rather than returning, so the restoring calls after the loop still
    // run.
    if (!viewOf(i, extent, v, fx2, fy2, dyPix, px2, py1, status)) continue;
    dlTraverseStart(root);
    dlDrawTree(v.sigma, v.g, v.fx1, fx2, v.fy1, fy2, v.px1, v.py2, dyPix, cls);
  }
  d.transform(c3);
  d.selectWindow(current);
}
