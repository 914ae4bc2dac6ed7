// Grid placement of form controls, the layout table of the controls placed since the last fit,
// and the fit itself. Positions are always read back from the windows, so a control moved by
// one step of the fit is seen where it now stands by the next.
#include "graphics/win32/widgets/fitform.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/xlib/report.h"

namespace {
constexpr const char* kSource = "graphics/win32/widgets/fitform.cpp";
// Fixed pixel sizes that do not scale with the character cell, unlike everything taken from
// FitMetrics.
constexpr int32_t kCheckSize = 14, kRadioMark = 21, kSliderHeight = 17, kListExtra = 17;
// Each removed empty grid row keeps this many pixels.
constexpr int32_t kKeptRowPixels = 7;

// One placed control. first is its own number and last the number of its group's head, so a head,
// or a control without a group, carries the same number in both.
struct LayoutEntry {
  HWND window;
  int32_t kind;
  int16_t first, last;
  int16_t marker;  // 107
};

// Cuts the fraction off instead of rounding: 25.056 becomes 25 and 1.95 becomes 1. The value must
// fit in 16 bits.
int16_t trunc16(double v) { return static_cast<int16_t>(v); }

// Fills both the cell rectangle and the metrics, since the callers go on to adjust the rectangle
// by the cell height. On 0 they return before touching the window.
Status16 cellOrFail(int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t rows, int32_t length, RECT& r,
                    FitMetrics& m) {
  if (fitMetrics(cw, ch, m) != 1) return 0;
  return fitCellRect(cw, ch, row, column, rows, length, r);
}

// The text's extent in the control's own font.
Status16 textSize(HWND w, const char* text, SIZE& size) {
  HDC dc = GetDC(w);
  HFONT font(static_cast<int32_t>(SendMessage(w, WM_GETFONT, 0, 0)));
  HGDIOBJ previous{};
  // A DC from GetDC starts with the system font, so the control's font has to be selected before
  // measuring. WM_GETFONT answers 0 for a control that uses the system font, and then the DC
  // already fits.
  if (font) previous = SelectObject(dc, font);
  BOOL ok = GetTextExtentPoint32(dc, text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0, &size);
  if (!ok) XL_REPORT("GetTextExtentPoint32");
  if (previous) SelectObject(dc, previous);
  ReleaseDC(w, dc);
  return ok ? Status16{1} : Status16{0};
}

// Widens and heightens the rectangle to the text where the text needs more.
Status16 growToText(HWND w, const char* text, int32_t extraWidth, bool setWidth, RECT& r) {
  SIZE size;
  if (textSize(w, text, size) != 1) return 0;
  int32_t width = size.cx + extraWidth;
  // With setWidth the text alone decides the width and may narrow the cell; otherwise the cell
  // width is a minimum. The left and top edges stay, so growth goes right and down.
  if (setWidth || width > r.right - r.left) r.right = r.left + width;
  if (size.cy > r.bottom - r.top) r.bottom = r.top + size.cy;
  return 1;
}

// ---- the layout table ----
// The entries whose controls still exist: a form removed before it was shown leaves entries
// that only the next fit empties, and reading a window that is gone would raise the error box.
std::vector<LayoutEntry*> entries() {
  std::vector<LayoutEntry*> live;
  for (LayoutEntry* e : listRecords<LayoutEntry>(kLayoutList, kLayoutMarker))
    if (IsWindow(e->window)) live.push_back(e);
  return live;
}

// Works on the raw list, not on entries(), so records of vanished windows are freed too. Each
// record is unlinked before it is freed, and a failed unlink ends the loop rather than freeing a
// record the list still holds.
void emptyTable() {
  while (objListFirst(kLayoutList) == 1) {
    void* e = objListCurrent(kLayoutList);
    if (objListDeleteCurrent(kLayoutList) != 1) break;
    xlFree(e);
  }
}

bool isHead(const LayoutEntry& e) { return e.first == e.last; }

RECT clientRect(HWND w) {
  RECT r{};
  xlGetChildRect(w, r);
  return r;
}

// Both corners shift by the same amount, so the size is kept; moveTo and moveGroup rely on this.
Status16 moveBy(HWND w, int32_t dx, int32_t dy) {
  RECT r = clientRect(w);
  return xlMoveWindow(w, RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
}

Status16 moveTo(HWND w, int32_t left, int32_t top) {
  RECT r = clientRect(w);
  return moveBy(w, left - r.left, top - r.top);
}

// A head and every entry of its group.
void moveGroup(const std::vector<LayoutEntry*>& all, const LayoutEntry& head, int32_t dx, int32_t dy) {
  for (LayoutEntry* e : all)
    if (e->last == head.first) moveBy(e->window, dx, dy);
}

// Goes by window class, not by layout kind, so a slider label of that class counts as a text as
// well. Class names are compared without regard to case.
bool isStatic(HWND w) {
  char name[32] = {};
  GetClassName(w, name, sizeof name);
  return strcasecmp(name, "Static") == 0;
}

// Step 1 of the fit: slider bars between their labels, radio choices side by side.
void arrangeGroups(const std::vector<LayoutEntry*>& all) {
  for (size_t i = 0; i < all.size(); ++i) {
    const LayoutEntry& head = *all[i];
    if (!isHead(head)) continue;
    if (head.kind == kFitSliderBar) {
      LayoutEntry *low = nullptr, *high = nullptr;
      for (LayoutEntry* e : all) {
        if (e->last != head.first) continue;
        if (e->kind == kFitSliderMin) low = e;
        if (e->kind == kFitSliderMax) high = e;
      }
      if (!low || !high) continue;
      RECT bar = clientRect(head.window);
      moveTo(head.window, clientRect(low->window).right + 1, bar.top);
      // The bar is read again because the upper label hangs on its new right edge. With a lower
      // label ending at 8, a bar at 16 to 96 moves to 9 to 89 and the upper label starts at 90.
      bar = clientRect(head.window);
      moveTo(high->window, bar.right + 1, clientRect(high->window).top);
    } else if (head.kind == kFitRadio) {
      HWND previous = head.window;
      // Stops at the first entry of another group, so the choices must stand directly behind their
      // head in the table, in the order they are to appear.
      for (size_t j = i + 1; j < all.size() && all[j]->last == head.first; ++j) {
        moveTo(all[j]->window, clientRect(previous).right + 1, clientRect(all[j]->window).top);
        previous = all[j]->window;
      }
    }
  }
}

// Removes empty grid rows and joins rows of single texts; 0 after the assertion line when the
// layout reaches beyond the grid.
Status16 compactRows(const std::vector<LayoutEntry*>& all, int16_t cw, int16_t ch, const FitMetrics& m) {
  const int32_t C = m.cell, G = m.gap;
  std::map<int32_t, int32_t> count;
  std::map<int32_t, HWND> texts;
  int32_t last = 0;
  for (LayoutEntry* e : all) {
    RECT r = clientRect(e->window);
    // Undoes fitCellRect: row n starts at n * (C + G) - C. With C 25 and G 2, top 56 gives 81 / 27
    // = 3, and a text set 4 pixels lower still gives 85 / 27 = 3.
    int32_t row = (r.top + C) / (C + G), column = r.left / cw + 1;
    // Rows occupied beyond the first. At C 25 and G 2 a height of 25 gives 0 and 52 gives 2; at C
    // 20 and G 1 a single cell already gives 20 / 20 = 1, so the row below it is not treated as
    // empty.
    int32_t rows = (r.bottom - r.top) / (G + C - 1), columns = (r.right - r.left) / cw;
    // Checked while counting, before any row is moved. Groups have already been arranged by then
    // and stay so.
    if (row + rows >= kFitGridLimit || column + columns > kFitGridLimit) {
      xlAssertFail(kSource, static_cast<int16_t>(__LINE__));
      return 0;
    }
    for (int32_t k = row; k <= row + rows; ++k) ++count[k];
    // A later text in the same row replaces an earlier one, which does not matter because rows are
    // joined only where the count is 1.
    if (isStatic(e->window)) texts[row] = e->window;
    last = std::max(last, row + rows);
  }
  // A positive dy moves up. Tops are read afresh on each call, so earlier shifts are taken into
  // account.
  auto moveBelow = [&](int32_t edge, int32_t dy) {
    for (LayoutEntry* e : all)
      if (clientRect(e->window).top >= edge) moveBy(e->window, 0, -dy);
  };
  int32_t run = 0;
  // Runs from the bottom up: removing a run shifts only what lies below it, so the rows still to
  // be visited keep their grid positions and fitCellRect stays valid for them.
  for (int32_t row = last; row >= 1; --row) {
    bool empty = count[row] == 0;
    if (empty) ++run;
    // A run ends above a filled row, or at row 1.
    int32_t top = empty ? row : row + 1;
    if (run > 0 && (!empty || row == 1)) {
      RECT cell;
      fitCellRect(cw, ch, top, 1, 1, 1, cell);
      // The edge is the bottom of the run's topmost row. With rows 2 and 3 empty it is 54, and the
      // controls below rise by 2 * (25 - 7) + 2 = 38, so a control in row 4 goes from 83 to 45.
      moveBelow(cell.bottom, run * (C - kKeptRowPixels) + (run - 1) * G);
      run = 0;
    }
  }
  // The row numbers are those counted before the removal, so only texts that were neighbours in
  // the original grid are joined.
  for (int32_t row = last; row >= 2; --row) {
    if (count[row] != 1 || count[row - 1] != 1 || !texts.count(row) || !texts.count(row - 1)) continue;
    // The edge is the upper text's bottom, so the lower text and everything under it rise
    // together. At C 25 that is 10 pixels: a text at 33 moves to 23, right against one that ends
    // there.
    moveBelow(clientRect(texts[row - 1]).bottom, trunc16(C / 2.5));
  }
  return 1;
}

// Pushes overlapping controls apart, down when they share a left edge, else to the right.
void resolveOverlaps(const std::vector<LayoutEntry*>& all, int16_t ch, const FitMetrics& m) {
  // Each pair is met in both orders and the rectangles are read again each time, so a pair that
  // still overlaps after one push can be pushed again with the roles exchanged.
  for (LayoutEntry* e : all) {
    for (LayoutEntry* q : all) {
      if (q == e) continue;
      RECT r = clientRect(e->window), qr = clientRect(q->window), in;
      // Rectangles that merely share an edge do not intersect, so touching controls are left
      // alone.
      if (!IntersectRect(&in, &r, &qr)) continue;
      int32_t dy = in.bottom - in.top, dx = in.right - in.left;
      // Stretches the push from the shared area to the whole distance q needs to clear e. For e at
      // 2 to 54 and q at 29 to 50, dy is 21 + 4 = 25, which takes q's top to 54 before the gap is
      // added.
      if (r.bottom > qr.bottom) dy += r.bottom - qr.bottom;
      if (qr.left < r.left) dx += r.left - qr.left;
      if (qr.left == r.left) {
        if (q->kind == kFitText) {
          // A text sits this far below the top of its cell. Lifting the threshold to the cell top
          // takes other controls of that row along, and the larger dy keeps the text's inset after
          // the move.
          int32_t lift = (m.cell - ch) / 2;
          qr.top -= lift;
          dy += lift;
        }
        // Only heads are tested and their groups follow, so a group is never split by the
        // threshold.
        for (LayoutEntry* h : all)
          if (h != e && isHead(*h) && clientRect(h->window).top >= qr.top) moveGroup(all, *h, 0, dy + m.gap);
      } else if (isHead(*q)) {
        // Whichever of the two starts further left stays, and every group whose head starts at or
        // beyond the other's left edge moves right by the same distance.
        int32_t from = qr.left >= r.left ? qr.left : r.left;
        LayoutEntry* keep = qr.left >= r.left ? e : q;
        for (LayoutEntry* h : all)
          if (h != keep && isHead(*h) && clientRect(h->window).left >= from) moveGroup(all, *h, dx + m.half, 0);
      } else {
        // q is a group member and cannot be moved alone, so room is made past the right edge of
        // its whole group: a head e lands half a character beyond it.
        int32_t right = 0;
        for (LayoutEntry* g : all)
          if (g->last == q->last) right = std::max<int32_t>(right, clientRect(g->window).right);
        for (LayoutEntry* h : all)
          if (h != q && isHead(*h) && clientRect(h->window).left >= r.left)
            moveGroup(all, *h, right - r.left + m.half, 0);
      }
    }
  }
}

// Groups come first because arranging them changes which controls overlap; overlaps come last
// because closing rows can create new ones. Once a step fails the later ones are skipped and the
// extent is not written.
Status16 fit(int16_t cw, int16_t ch, int16_t compact, bool measure, RECT* extent) {
  FitMetrics m{};
  Status16 s = fitMetrics(cw, ch, m);
  std::vector<LayoutEntry*> all = entries();
  if (s == 1) {
    arrangeGroups(all);
    if (compact == 1) s = compactRows(all, cw, ch, m);
  }
  if (s == 1) resolveOverlaps(all, ch, m);
  if (s == 1 && measure) {
    // Starts inverted so that the first control sets the edges. Without controls the extent keeps
    // left and top at 2000, with right and bottom near 0.
    RECT box{2000, 2000, 0, 0};
    for (LayoutEntry* e : all) {
      RECT r{};
      xlGetWindowRect(e->window, r);
      box.left = std::min(box.left, r.left);
      box.top = std::min(box.top, r.top);
      box.right = std::max(box.right, r.right);
      box.bottom = std::max(box.bottom, r.bottom);
    }
    *extent = RECT{box.left, box.top, box.right + m.half, box.bottom + m.gap};
  }
  // Done on failure as well, so that leftover entries do not enter the next form's fit.
  emptyTable();
  return s;
}
}  // namespace

Status16 fitMetrics(int16_t cw, int16_t ch, FitMetrics& m) {
  // fitRectCell divides by the character width and by C + G, both of which need a nonzero size.
  if (cw == 0 || ch == 0) {
    xlAssertFail(kSource, static_cast<int16_t>(__LINE__));
    return 0;
  }
  m.cell = trunc16(ch + ch * 0.566);
  m.gap = trunc16(ch * 0.15);
  m.half = trunc16(cw * 0.5);
  m.edit = trunc16(ch + ch * 0.566);
  m.radio = trunc16(ch + ch * 0.5);
  return 1;
}

Status16 fitCellRect(int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t rows, int32_t length, RECT& r) {
  FitMetrics m{};
  if (fitMetrics(cw, ch, m) != 1) return 0;
  r.left = cw * (column - 1);
  // The gap lies above each row, the first included, so row 1 starts at G and not at 0. A control
  // of several rows also covers the gaps between them: two rows of 25 are 52 high.
  r.top = m.cell * (row - 1) + row * m.gap;
  r.right = r.left + length * cw;
  r.bottom = r.top + m.gap * (rows - 1) + m.cell * rows;
  return 1;
}

Status16 fitRectCell(int16_t cw, int16_t ch, const RECT& r, int32_t& row, int32_t& column, int32_t& length,
                     int32_t& rows) {
  FitMetrics m{};
  if (fitMetrics(cw, ch, m) != 1) return 0;
  int32_t step = m.cell + m.gap;
  row = (r.top + m.cell) / step;
  column = r.left / cw + 1;
  // Part of a character is dropped: 37 pixels at width 8 count as 4.
  length = (r.right - r.left) / cw;
  rows = (r.bottom + m.cell) / step - row + 1;
  return 1;
}

Status16 fitWindowCell(HWND w, int16_t cw, int16_t ch, int32_t& row, int32_t& column, int32_t& length,
                       int32_t& rows) {
  RECT r;
  if (xlGetChildRect(w, r) != 1) return 0;
  return fitRectCell(cw, ch, r, row, column, length, rows);
}

Status16 fitTextControl(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, const char* text) {
  RECT r;
  FitMetrics m;
  if (cellOrFail(cw, ch, row, column, 1, length, r, m) != 1) return 0;
  // Insets the cell to about the character height: with C 25 and ch 16, 4 pixels go at each end
  // and 17 remain.
  r.top += (m.cell - ch) / 2;
  r.bottom -= (m.cell - ch) / 2;
  if (growToText(w, text, 0, false, r) != 1) return 0;
  return xlMoveWindow(w, r);
}

Status16 fitEditControl(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length) {
  RECT r;
  FitMetrics m;
  if (cellOrFail(cw, ch, row, column, 1, length, r, m) != 1) return 0;
  // Centred on the edit height, which is the cell height.
  int32_t margin = (m.cell - m.edit) / 2;
  r.top += margin;
  r.bottom -= margin;
  // One character more than asked for, so a control in the column right after the field overlaps
  // it until the fit pushes them apart.
  r.right += cw;
  return xlMoveWindow(w, r);
}

Status16 fitPushButton(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, const char* text) {
  RECT r;
  FitMetrics m;
  if (cellOrFail(cw, ch, row, column, 1, length + 2, r, m) != 1) return 0;
  // The caption sets the final width, with two characters added: 16 pixels of text at width 8 give
  // 32.
  if (growToText(w, text, 2 * cw, true, r) != 1) return 0;
  return xlMoveWindow(w, r);
}

Status16 fitRadioButton(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, const char* text) {
  RECT r;
  FitMetrics m;
  if (cellOrFail(cw, ch, row, column, 1, length, r, m) != 1) return 0;
  r.top += (m.cell - m.radio) / 2;
  r.bottom -= (m.cell - m.radio) / 2;
  if (growToText(w, text, kRadioMark, true, r) != 1) return 0;
  return xlMoveWindow(w, r);
}

Status16 fitCheckBox(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column) {
  RECT r;
  FitMetrics m;
  if (cellOrFail(cw, ch, row, column, 1, 1, r, m) != 1) return 0;
  r.top += (m.cell - kCheckSize) / 2;
  return xlMoveWindow(w, RECT{r.left, r.top, r.left + kCheckSize, r.top + kCheckSize});
}

Status16 fitSliderBar(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length) {
  RECT r;
  FitMetrics m;
  if (cellOrFail(cw, ch, row, column, 1, length, r, m) != 1) return 0;
  r.top += (m.cell - kSliderHeight) / 2;
  r.bottom = r.top + kSliderHeight;
  return xlMoveWindow(w, r);
}

Status16 fitListBox(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, int32_t lines) {
  RECT r;
  FitMetrics m;
  if (cellOrFail(cw, ch, row, column, 1, length, r, m) != 1) return 0;
  // The height follows the lines, not the grid row, and runs on over the rows beneath: three lines
  // of 16 give 65 pixels from the cell's top.
  r.bottom = r.top + kListExtra + lines * ch;
  return xlMoveWindow(w, r);
}

Status16 fitOwnerDraw(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, int32_t rows) {
  RECT r;
  FitMetrics m;
  if (cellOrFail(cw, ch, row, column, rows, length, r, m) != 1) return 0;
  return xlMoveWindow(w, r);
}

Status16 fitBitmapList(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length, int32_t lines) {
  return fitListBox(w, cw, ch, row, column, length, lines);
}

Status16 fitBitmapListPlain(HWND w, int16_t cw, int16_t ch, int32_t row, int32_t column, int32_t length) {
  return fitOwnerDraw(w, cw, ch, row, column, length, 1);
}

// The order of calls matters for radio groups: add the head, then its choices, with nothing
// between them.
Status16 ctlTableAdd(HWND window, int32_t kind, int16_t first, int16_t last) {
  return addRecord(kLayoutList, 1, LayoutEntry{window, kind, first, last, kLayoutMarker});
}

Status16 formFit(int16_t cw, int16_t ch, int16_t compact, RECT& extent) { return fit(cw, ch, compact, true, &extent); }

// No extent is needed here, since fit writes it only when measuring.
Status16 formFitNoCompact(int16_t cw, int16_t ch) { return fit(cw, ch, 0, false, nullptr); }

Status16 gridRect(int32_t dialog, int32_t column, int32_t row, int32_t length, int32_t rows, RECT& rect) {
  HFONT font;
  int16_t cw = 0, ch = 0;
  Status16 s = dlgGetFont(dialog, font, cw, ch);
  if (s != 1) return s;
  // This grid is separate from the form grid: rows are one character high with wider gaps. At ch
  // 16 the gap is 10, so row 3 starts at 32 + 30 = 62 and two rows span 10 + 32 = 42 pixels.
  int32_t gap = trunc16(ch * 0.63);
  int32_t left = cw * (column - 1), top = ch * (row - 1) + row * gap;
  RECT px{left, top, left + length * cw, top + gap * (rows - 1) + rows * ch};
  pixelsToUnits(cw, ch, px, rect);
  return 1;
}
