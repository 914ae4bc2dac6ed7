// The standard controls: "button" (push, default push, check boxes, radio buttons, group box,
// owner draw), "static", "edit", "listbox" and "scrollbar", with the notifications they send
// their parents, plain painting for snapshots, and the state the window dump shows.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "platform/win32/controls.h"
#include "platform/win32/gdiint.h"

namespace win32 {
namespace {

// What a control remembers beyond its Window. One type serves all classes: check and pressed
// belong to buttons, entries to extent to lists, limit to edits. The text of a button, static or
// edit stays in the window's title, and a scroll bar keeps its values in the window's scroll
// array.
struct Control {
  UINT check = 0;
  bool pressed = false;
  std::vector<std::string> entries;
  // A sel of -1 means no selection. The caret is a row of its own and can be moved without
  // changing the selection.
  int sel = -1, caret = 0, top = 0, extent = 0;
  // The number of characters an edit accepts; 0, the starting value, means no limit.
  int limit = 0;
  HFONT font;
};

// A std::map keeps its elements in place when others are added. The window procedures depend on
// this: they hold a reference to their Control while messages they send may create entries for
// other windows.
std::map<int32_t, Control>& controls() {
  static std::map<int32_t, Control> c;
  return c;
}
// The first access creates the entry with its defaults, so no control needs a set-up step.
// controlState uses find instead, so that a dump adds nothing.
Control& ctl(HWND h) { return controls()[h.id]; }

std::vector<std::string> mdiLog;

DWORD kindOf(const Window& w) { return w.style & 0xF; }

// Sends WM_COMMAND with the control's id in the low word and the code in the high word. The
// parent's handler runs before this returns and may change or destroy the control, so callers
// finish their own state first. The window is looked up again on each call, and nothing is sent if
// it or its parent is gone.
void notify(HWND h, WORD code) {
  Window* w = win(h);
  if (!w || !win(w->parent)) return;
  SendMessage(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), static_cast<LPARAM>(h.id));
}

int itemHeight(HWND h) {
  HDC d = GetDC(h);
  if (HFONT f = ctl(h).font) SelectObject(d, f);
  TEXTMETRIC tm;
  GetTextMetrics(d, &tm);
  ReleaseDC(h, d);
  // At least 1, because the list divides a mouse position by this height and advances by it while
  // painting.
  return std::max<int>(1, tm.tmHeight);
}

// Paints the text of a control at (x, y) of its client area in its own font.
void paintText(HDC d, HWND h, int x, int y, const std::string& text, COLORREF fg, COLORREF bg) {
  HGDIOBJ old{};
  if (HFONT f = ctl(h).font) old = SelectObject(d, f);
  SetTextColor(d, fg);
  SetBkColor(d, bg);
  // Only the glyphs are drawn, so the caller must have filled the background before.
  SetBkMode(d, TRANSPARENT);
  // The marker of the access key is dropped for painting only: "&Open" is shown as "Open", while
  // the stored text keeps it.
  std::string plain;
  for (char c : text)
    if (c != '&') plain += c;
  TextOut(d, x, y, plain.c_str(), static_cast<int>(plain.size()));
  if (old) SelectObject(d, old);
}

void frame(HDC d, RECT r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  // Right and bottom edges lie outside a rectangle, so the last strips start one pixel before
  // them. For a box of 10 by 5 at the origin the bottom strip covers y 4 to 5, and the whole frame
  // stays inside the box.
  for (RECT e : {RECT{r.left, r.top, r.right, r.top + 1}, RECT{r.left, r.bottom - 1, r.right, r.bottom},
                 RECT{r.left, r.top, r.left + 1, r.bottom}, RECT{r.right - 1, r.top, r.right, r.bottom}})
    FillRect(d, &e, b);
  DeleteObject(b);
}

// Radio buttons of one group: from the nearest WS_GROUP at or before it to the next WS_GROUP.
std::vector<HWND> group(HWND h) {
  Window* w = win(h);
  Window* p = w ? win(w->parent) : nullptr;
  // Without a parent there are no siblings, and the control forms a group by itself.
  if (!p) return {h};
  // The parent's list is front first; creation order is its reverse.
  std::vector<HWND> order(p->children.rbegin(), p->children.rend());
  auto at = std::find(order.begin(), order.end(), h);
  // The walk starts at the control itself, so one that carries WS_GROUP is its own start. With A
  // (WS_GROUP), B, C and D (WS_GROUP) in creation order, the group of B is A, B and C.
  auto first = at;
  while (first != order.begin() && !(win(*first)->style & WS_GROUP)) --first;
  std::vector<HWND> out;
  for (auto it = first; it != order.end(); ++it) {
    // The first member usually carries WS_GROUP itself and must not end its own group.
    if (it != first && (win(*it)->style & WS_GROUP)) break;
    out.push_back(*it);
  }
  return out;
}

// Only the automatic kinds change their own mark; for the others the parent decides when it gets
// BN_CLICKED. The notification comes last, so a parent that asks for the check state in its
// handler already reads the new one.
void click(HWND h) {
  Window* w = win(h);
  if (!w) return;
  DWORD k = kindOf(*w);
  if (k == BS_AUTOCHECKBOX) {
    Control& c = ctl(h);
    c.check = c.check ? BST_UNCHECKED : BST_CHECKED;
  } else if (k == BS_AUTORADIOBUTTON) {
    // The group can hold other controls as well, so only the automatic radio buttons among them
    // are touched: the clicked one is checked and the rest are cleared.
    for (HWND g : group(h))
      if (Window* x = win(g); x && kindOf(*x) == BS_AUTORADIOBUTTON) ctl(g).check = g == h ? BST_CHECKED : BST_UNCHECKED;
  }
  InvalidateRect(h, nullptr, TRUE);
  notify(h, BN_CLICKED);
}

// Asks the parent of an owner-drawn button to draw it: the whole button, or (ODA_SELECT) the
// change of its pressed state, as the system does while the button is held down.
void drawItem(HWND h, HDC d, UINT action) {
  Window* w = win(h);
  // The structure lives on the stack and its address travels in the message. That works because
  // SendMessage returns only after the parent has handled it; the parent must not keep the
  // pointer.
  DRAWITEMSTRUCT di;
  di.CtlType = ODT_BUTTON;
  di.CtlID = static_cast<UINT>(w->id);
  di.itemAction = action;
  di.itemState = (ctl(h).pressed ? ODS_SELECTED : 0) | (effectivelyEnabled(*w) ? 0 : ODS_DISABLED) |
                 (st().focus == h ? ODS_FOCUS : 0);
  di.hwndItem = h;
  di.hDC = d;
  GetClientRect(h, &di.rcItem);
  SendMessage(w->parent, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&di));
}

void setPressed(HWND h, bool pressed) {
  Control& c = ctl(h);
  // A repeated state sends no drawing request. The new state is stored before drawItem is called,
  // since that function reads it to set ODS_SELECTED.
  bool changed = c.pressed != pressed;
  c.pressed = pressed;
  if (changed && kindOf(*win(h)) == BS_OWNERDRAW) {
    HDC d = GetDC(h);
    drawItem(h, d, ODA_SELECT);
    ReleaseDC(h, d);
  }
}

LRESULT buttonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = win(h);
  if (!w) return 0;
  Control& c = ctl(h);
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // With the capture the button also receives the release when the mouse has left it, and can
      // then drop its pressed state.
      SetCapture(h);
      SetFocus(h);
      setPressed(h, true);
      return 0;
    case WM_LBUTTONUP: {
      // Read before setPressed clears it. A release that had no press on this button must not
      // count as a click.
      bool was = c.pressed;
      setPressed(h, false);
      // The capture ends before the click is reported, so the parent's handler runs with the mouse
      // free.
      ReleaseCapture();
      RECT r;
      GetClientRect(h, &r);
      int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
      // Letting go outside the button cancels the click. The coordinates are signed and can be
      // negative while the mouse is captured.
      if (was && x >= 0 && y >= 0 && x < r.right && y < r.bottom) click(h);
      return 0;
    }
    case BM_CLICK: click(h); return 0;
    case BM_GETCHECK: return c.check;
    case BM_SETCHECK: c.check = static_cast<UINT>(wp); InvalidateRect(h, nullptr, TRUE); return 0;
    // The pressed state is added as bit 4 above the check value, so a checked button that is held
    // down answers 5.
    case BM_GETSTATE: return c.check | (c.pressed ? 4 : 0);
    case BM_SETSTATE: setPressed(h, wp != 0); return 0;
    // Only the low 16 bits, which hold the button's own styles, are replaced; the general window
    // styles above them stay.
    case BM_SETSTYLE: w->style = (w->style & ~0xFFFFu) | static_cast<DWORD>(wp & 0xFFFF); return 0;
    case WM_SETFONT: c.font = HFONT(static_cast<int32_t>(wp)); return 0;
    case WM_GETFONT: return c.font.id;
    case WM_GETDLGCODE: return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC d = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      DWORD k = kindOf(*w);
      if (k == BS_OWNERDRAW) {
        drawItem(h, d, ODA_DRAWENTIRE);
      } else {
        // A system colour is passed as a brush by its index plus one, which keeps colour 0 apart
        // from a null brush.
        HBRUSH face = HBRUSH(COLOR_BTNFACE + 1);
        FillRect(d, &r, face);
        int th = itemHeight(h);
        if (k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON) {
          frame(d, r, GetSysColor(COLOR_WINDOWFRAME));
          if (k == BS_DEFPUSHBUTTON) frame(d, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, GetSysColor(COLOR_WINDOWFRAME));
          paintText(d, h, 4, (r.bottom - th) / 2, w->title, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
        } else if (k == BS_GROUPBOX) {
          // The frame starts at half the text height, so that the caption painted at y 0 sits on
          // its upper line.
          frame(d, RECT{r.left, r.top + th / 2, r.right, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
          paintText(d, h, 8, 0, w->title, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
        } else {
          // The box is 13 pixels high, or less in a lower control, and centred: at a height of 20
          // it covers y 3 to 16. The mark is inset by 3 on each side and covers 6 to 13. Radio
          // buttons get the same square.
          int box = std::min<int>(13, r.bottom);
          RECT b{0, (r.bottom - box) / 2, box, (r.bottom - box) / 2 + box};
          FillRect(d, &b, HBRUSH(COLOR_WINDOW + 1));
          frame(d, b, GetSysColor(COLOR_WINDOWFRAME));
          if (c.check) {
            RECT mark{b.left + 3, b.top + 3, b.right - 3, b.bottom - 3};
            FillRect(d, &mark, HBRUSH(COLOR_WINDOWTEXT + 1));
          }
          paintText(d, h, box + 4, (r.bottom - th) / 2, w->title, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
  }
}

LRESULT staticProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETFONT: ctl(h).font = HFONT(static_cast<int32_t>(wp)); return 0;
    case WM_GETFONT: return ctl(h).font.id;
    // The default procedure handles the new text first; the control is then marked for repainting
    // with its background.
    case WM_SETTEXT: DefWindowProc(h, msg, wp, lp); InvalidateRect(h, nullptr, TRUE); return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC d = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      FillRect(d, &r, HBRUSH(COLOR_BTNFACE + 1));
      Window* w = win(h);
      // Only the left-aligned kind, whose low style bits are 0, shows its text. Other kinds paint
      // just the background.
      if (w && (w->style & 0xF) == 0) paintText(d, h, 0, 0, w->title, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_BTNFACE));
      EndPaint(h, &ps);
      return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
  }
}

LRESULT editProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = win(h);
  if (!w) return 0;
  Control& c = ctl(h);
  switch (msg) {
    case WM_LBUTTONDOWN: SetFocus(h); return 0;
    // Typing works at the end of the text only: a character is appended and Backspace removes the
    // last one. Backspace in an empty edit still reports EN_CHANGE.
    case WM_CHAR: {
      if (wp == VK_BACK) {
        if (!w->title.empty()) w->title.pop_back();
      } else if (wp >= 32 && wp < 256) {
        // A full edit beeps and leaves without repainting or EN_CHANGE, as its text has not
        // changed.
        if (c.limit > 0 && static_cast<int>(w->title.size()) >= c.limit) {
          MessageBeep(0);
          return 0;
        }
        w->title += static_cast<char>(wp);
      } else {
        return 0;  // Tab, Enter and other controls are not text
      }
      InvalidateRect(h, nullptr, TRUE);
      notify(h, EN_CHANGE);
      return 0;
    }
    case WM_SETTEXT:
      DefWindowProc(h, msg, wp, lp);
      // The window is looked up again because the default procedure ran in between. A text beyond
      // the limit is cut and not refused: with a limit of 8, ten characters become the first
      // eight.
      if (win(h) && c.limit > 0 && static_cast<int>(win(h)->title.size()) > c.limit) win(h)->title.resize(static_cast<size_t>(c.limit));
      InvalidateRect(h, nullptr, TRUE);
      // Setting the text by program is reported like typing. A parent that sets this edit's text
      // unconditionally in its EN_CHANGE handler would therefore call itself without end.
      notify(h, EN_CHANGE);
      return TRUE;
    // Zero asks for the largest limit and is not stored as 0. A text that is already longer stays
    // until it is next set.
    case EM_LIMITTEXT: c.limit = wp ? static_cast<int>(wp) : 0x7FFFFFFE; return 0;
    case WM_SETFONT: c.font = HFONT(static_cast<int32_t>(wp)); return 0;
    case WM_GETFONT: return c.font.id;
    case WM_GETDLGCODE: return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC d = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      FillRect(d, &r, HBRUSH(COLOR_WINDOW + 1));
      // One star for each character, so the length remains visible; the title keeps the real text
      // for callers that read it.
      std::string shown = (w->style & ES_PASSWORD) ? std::string(w->title.size(), '*') : w->title;
      paintText(d, h, 1, 1, shown, GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW));
      EndPaint(h, &ps);
      return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
  }
}

LRESULT listProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = win(h);
  if (!w) return 0;
  Control& c = ctl(h);
  auto& e = c.entries;
  // Callers pass -1 through an unsigned parameter; going through the signed type of pointer size
  // brings it back as -1 and not as a huge index.
  auto index = [&](WPARAM v) { return static_cast<int>(static_cast<intptr_t>(v)); };
  // The list's own vertical bar: range and position from the rows it holds and the first shown,
  // no thumb when every row fits.
  auto syncBar = [&] {
    // With a height of 70 and rows of 16, four rows fit, as a partial row does not count. Ten
    // entries then give a range of 0 to 6, so the last position shows the last four.
    if (!(w->style & WS_VSCROLL)) return;
    RECT r;
    GetClientRect(h, &r);
    int ih = std::max(1, itemHeight(h)), rows = std::max(1, static_cast<int>(r.bottom / ih));
    int n = static_cast<int>(e.size());
    ScrollInfo& si = w->scroll[SB_VERT];
    si.used = n > rows;
    si.min = 0;
    si.max = std::max(0, n - rows);
    si.pos = std::clamp(c.top, 0, si.max);
  };
  // Used after changes to the entries, the selection or the first row, so that bar and picture
  // follow together.
  auto changed = [&] {
    syncBar();
    InvalidateRect(h, nullptr, TRUE);
  };
  switch (msg) {
    case LB_ADDSTRING: {
      std::string t = lp ? reinterpret_cast<const char*>(lp) : "";
      size_t at = e.size();
      // The search needs entries that are already in order and ignores case. A new text goes
      // behind its equals: adding "APPLE" to "apple", "Pear" puts it at 1. Without LBS_SORT it
      // goes to the end.
      if (w->style & LBS_SORT)
        at = static_cast<size_t>(std::upper_bound(e.begin(), e.end(), t, [](const std::string& a, const std::string& b) {
                                   return strcasecmp(a.c_str(), b.c_str()) < 0;
                                 }) - e.begin());
      e.insert(e.begin() + static_cast<long>(at), t);
      changed();
      return static_cast<LRESULT>(at);
    }
    case LB_INSERTSTRING: {
      int i = index(wp);
      if (i > static_cast<int>(e.size())) return LB_ERR;
      // A negative index appends, and so does one equal to the count; only a larger one is an
      // error.
      size_t at = i < 0 ? e.size() : static_cast<size_t>(i);
      e.insert(e.begin() + static_cast<long>(at), lp ? reinterpret_cast<const char*>(lp) : "");
      changed();
      return static_cast<LRESULT>(at);
    }
    case LB_DELETESTRING: {
      int i = index(wp);
      if (i < 0 || i >= static_cast<int>(e.size())) return LB_ERR;
      e.erase(e.begin() + i);
      // The selection stays with its text: if row 3 is selected and row 1 is deleted, the
      // selection becomes 2. Deleting the selected row leaves none.
      if (c.sel == i) c.sel = -1;
      else if (c.sel > i) --c.sel;
      changed();
      return static_cast<LRESULT>(e.size());
    }
    case LB_RESETCONTENT: e.clear(); c.sel = -1; c.caret = 0; c.top = 0; changed(); return 0;
    case LB_GETCOUNT: return static_cast<LRESULT>(e.size());
    case LB_SETCURSEL: {
      int i = index(wp);
      // An index outside the list clears the selection. The parent gets no LBN_SELCHANGE here, in
      // contrast to a mouse click.
      c.sel = i >= 0 && i < static_cast<int>(e.size()) ? i : -1;
      if (c.sel >= 0) c.caret = c.sel;
      changed();
      return i >= 0 && c.sel < 0 ? LB_ERR : c.sel;
    }
    case LB_GETCURSEL: return c.sel;
    case LB_GETTEXT: {
      int i = index(wp);
      if (i < 0 || i >= static_cast<int>(e.size()) || !lp) return LB_ERR;
      // The terminating zero is copied too, so the caller's buffer needs one byte more than
      // LB_GETTEXTLEN reports.
      std::memcpy(reinterpret_cast<char*>(lp), e[static_cast<size_t>(i)].c_str(), e[static_cast<size_t>(i)].size() + 1);
      return static_cast<LRESULT>(e[static_cast<size_t>(i)].size());
    }
    case LB_GETTEXTLEN: {
      int i = index(wp);
      return i < 0 || i >= static_cast<int>(e.size()) ? LB_ERR : static_cast<LRESULT>(e[static_cast<size_t>(i)].size());
    }
    case LB_FINDSTRINGEXACT: {
      const char* t = lp ? reinterpret_cast<const char*>(lp) : "";
      int n = static_cast<int>(e.size());
      int start = index(wp);
      // The search starts after the given row and wraps, reaching that row last: with four entries
      // and a start of 2 the order is 3, 0, 1, 2. A start of -1 begins at row 0. An empty list
      // skips the loop, so there is no division by zero.
      for (int k = 1; k <= n; ++k) {
        int i = ((start < 0 ? -1 : start) + k) % n;
        if (strcasecmp(e[static_cast<size_t>(i)].c_str(), t) == 0) return i;
      }
      return LB_ERR;
    }
    case LB_GETCARETINDEX: return c.caret;
    case LB_SETCARETINDEX: {
      int i = index(wp);
      if (i < 0 || i >= static_cast<int>(e.size())) return LB_ERR;
      c.caret = i;
      return 0;
    }
    case LB_GETTOPINDEX: return c.top;
    case LB_SETTOPINDEX: {
      int i = index(wp);
      // An empty list accepts row 0, so a caller can reset the position without checking the
      // count.
      if (i < 0 || i >= static_cast<int>(e.size()) + (e.empty() ? 1 : 0)) return LB_ERR;
      c.top = i;
      changed();
      return 0;
    }
    case LB_SETHORIZONTALEXTENT: c.extent = static_cast<int>(wp); return 0;
    case LB_GETHORIZONTALEXTENT: return c.extent;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(h);
      // The row under the mouse counts from the first one shown: with top 5, y 40 and rows of 16
      // it is 5 + 2 = 7. A click below the last entry only takes the focus.
      int i = c.top + GET_Y_LPARAM(lp) / itemHeight(h);
      if (i < 0 || i >= static_cast<int>(e.size())) return 0;
      // Compared before the selection is overwritten. A double click on the row already selected
      // thus sends only LBN_DBLCLK.
      bool moved = c.sel != i;
      c.sel = c.caret = i;
      changed();
      if (w->style & LBS_NOTIFY) {
        if (moved) notify(h, LBN_SELCHANGE);
        if (msg == WM_LBUTTONDBLCLK) notify(h, LBN_DBLCLK);
      }
      return 0;
    }
    case WM_SETFONT: c.font = HFONT(static_cast<int32_t>(wp)); return 0;
    case WM_GETFONT: return c.font.id;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC d = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      FillRect(d, &r, HBRUSH(COLOR_WINDOW + 1));
      // The bar is brought up to date here as well, because a new font or size changes the number
      // of rows that fit without passing through changed().
      syncBar();
      int ih = itemHeight(h);
      // Painting goes on while a row starts above the lower edge, so a row that fits only in part
      // is drawn too.
      for (int i = c.top, y = 0; i < static_cast<int>(e.size()) && y < r.bottom; ++i, y += ih) {
        bool s = i == c.sel;
        if (s) {
          RECT band{0, y, r.right, y + ih};
          FillRect(d, &band, HBRUSH(COLOR_HIGHLIGHT + 1));
        }
        paintText(d, h, 2, y, e[static_cast<size_t>(i)], GetSysColor(s ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT),
                  GetSysColor(s ? COLOR_HIGHLIGHT : COLOR_WINDOW));
      }
      EndPaint(h, &ps);
      return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
  }
}

LRESULT scrollProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Window* w = win(h);
  if (!w) return 0;
  ScrollInfo& si = w->scroll[SB_CTL];
  switch (msg) {
    case SBM_SETPOS: return SetScrollPos(h, SB_CTL, static_cast<int>(wp), lp != 0);
    case SBM_GETPOS: return si.pos;
    case SBM_SETRANGE: SetScrollRange(h, SB_CTL, static_cast<int>(wp), static_cast<int>(lp), FALSE); return 0;
    case SBM_GETRANGE:
      // Either pointer may be null when the caller wants just one end of the range.
      if (wp) *reinterpret_cast<int*>(wp) = si.min;
      if (lp) *reinterpret_cast<int*>(lp) = si.max;
      return 0;
    case SBM_ENABLE_ARROWS: si.arrows = static_cast<UINT>(wp); return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC d = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      FillRect(d, &r, HBRUSH(COLOR_SCROLLBAR + 1));
      frame(d, r, GetSysColor(COLOR_WINDOWFRAME));
      // The thumb moves inside the one pixel frame. scrollThumb refuses a track that is too small,
      // and then only the empty bar is shown.
      RECT track{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, thumb;
      if (scrollThumb(track, (w->style & SBS_VERT) != 0, si, thumb)) {
        FillRect(d, &thumb, HBRUSH(COLOR_BTNFACE + 1));
        frame(d, thumb, GetSysColor(COLOR_WINDOWFRAME));
      }
      EndPaint(h, &ps);
      return 0;
    }
    default: return DefWindowProc(h, msg, wp, lp);
  }
}

void addClass(const char* name, WNDPROC proc, UINT style, int background) {
  WinClass c;
  c.name = name;
  c.system = true;
  c.wc.style = style;
  c.wc.lpfnWndProc = proc;
  c.wc.hbrBackground = HBRUSH(background + 1);
  // Classes are appended, and a window refers to its class by position in this list (see
  // controlState), so existing entries must keep their places.
  st().classes.push_back(c);
}

}  // namespace

bool scrollThumb(RECT track, bool vertical, const ScrollInfo& si, RECT& thumb) {
  int length = vertical ? track.bottom - track.top : track.right - track.left;
  int size = metric(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  if (size <= 0 || length < size || (vertical ? track.right <= track.left : track.bottom <= track.top)) return false;
  // Computed in 64 bits, as the distance between two int limits and its product with the track
  // length can exceed an int.
  int64_t span = int64_t{si.max} - si.min;
  // Half the span is added to round to the nearest pixel. A track of 100 with a thumb of 16 leaves
  // 84 pixels: position 5 in a range of 0 to 10 gives (5 * 84 + 5) / 10 = 42. A position outside
  // the range is clamped, and an empty range puts the thumb at the start.
  int64_t at = span > 0 ? (std::clamp<int64_t>(int64_t{si.pos} - si.min, 0, span) * (length - size) + span / 2) / span : 0;
  int from = (vertical ? track.top : track.left) + static_cast<int>(at);
  thumb = vertical ? RECT{track.left, from, track.right, from + size} : RECT{from, track.top, from + size, track.bottom};
  return true;
}

void registerControlClasses() {
  addClass("button", buttonProc, CS_DBLCLKS, COLOR_BTNFACE);
  addClass("static", staticProc, 0, COLOR_BTNFACE);
  addClass("edit", editProc, CS_DBLCLKS, COLOR_WINDOW);
  addClass("listbox", listProc, CS_DBLCLKS, COLOR_WINDOW);
  addClass("scrollbar", scrollProc, CS_DBLCLKS, COLOR_SCROLLBAR);
}

// This destroys the Control entries, so it must not run while a window procedure still holds a
// reference to one.
void resetControls() {
  controls().clear();
  mdiLog.clear();
}

void recordMdi(const std::string& what) { mdiLog.push_back(what); }

std::string controlState(const Window& w) {
  // A window without a class has nothing to add to the dump.
  if (w.cls < 0) return "";
  const std::string& cls = st().classes[static_cast<size_t>(w.cls)].name;
  // Each piece of the text begins with a space so that it can follow other text. A button that has
  // no entry yet is reported as unchecked, and a list without one adds nothing.
  auto it = controls().find(w.self.id);
  std::ostringstream out;
  if (cls == "button") {
    DWORD k = w.style & 0xF;
    if (k == BS_AUTOCHECKBOX || k == BS_CHECKBOX || k == BS_AUTORADIOBUTTON || k == BS_RADIOBUTTON)
      out << " check " << (it == controls().end() ? 0u : it->second.check);
  } else if (cls == "listbox" && it != controls().end()) {
    out << " entries";
    for (const std::string& e : it->second.entries) out << " \"" << e << '"';
    out << " selected " << it->second.sel;
  } else if (cls == "edit" && (w.style & ES_PASSWORD)) {
    // The dump says only that this is a password field and does not show its text here.
    out << " password";
  }
  return out.str();
}

// The height of one entry of a list, for scripted picks.
int listItemHeight(HWND h) { return itemHeight(h); }
int listTop(HWND h) { return ctl(h).top; }

}  // namespace win32

using namespace win32;

int winMenuBarDraws() { return menuBarsDrawn(); }
// The reference is to the live log: it grows with later recordMdi calls and is emptied by
// resetControls.
const std::vector<std::string>& winMdiArrangements() { return mdiLog; }

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND b = GetDlgItem(dialog, id);
  if (!b) return FALSE;
  // Sets the mark directly: no BN_CLICKED is sent, and other radio buttons of the group keep their
  // state.
  SendMessage(b, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND b = GetDlgItem(dialog, id);
  // A missing control answers 0, the same as an unchecked one.
  return b ? static_cast<UINT>(SendMessage(b, BM_GETCHECK, 0, 0)) : 0;
}
