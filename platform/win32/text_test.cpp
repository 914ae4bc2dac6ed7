// Text drawn as glyphs: pictures a person can read, compared with golden PNGs under
// tests/win32/golden (GAV_UPDATE_GOLDEN=1 rewrites them), and drawn again as the solid blocks
// of before and as marked cells to show that every pixel the glyphs change lies in a cell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/winhost.h"
#include "tests/support/gavtest.h"

namespace fs = std::filesystem;

namespace {

constexpr COLORREF kMarker = RGB(255, 0, 255);
// Set while cells are marked: a one-bit bitmap cannot hold the marker, so its cells are marked
// white on black there and the copy turns white into the marker.
bool markingCells = false;

struct Picture {
  int w = 0, h = 0;
  std::vector<COLORREF> px;
  COLORREF at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
};

// The pixels of a PNG file, read by netpbm; empty when it cannot be read.
Picture readPng(const std::string& png, const TempDir& t) {
  Picture p;
  std::string ppm = t.file("read.ppm");
  if (std::system(("/usr/bin/pngtopnm " + png + " > " + ppm + " 2>/dev/null").c_str()) != 0) return p;
  std::string b = fileBytes(ppm);
  int maxval = 0, n = 0;
  if (std::sscanf(b.c_str(), "P6 %d %d %d%n", &p.w, &p.h, &maxval, &n) != 3 || maxval != 255) return Picture{};
  size_t at = static_cast<size_t>(n) + 1;
  if (b.size() < at + static_cast<size_t>(p.w * p.h) * 3) return Picture{};
  for (int i = 0; i < p.w * p.h; ++i, at += 3)
    p.px.push_back(RGB(static_cast<BYTE>(b[at]), static_cast<BYTE>(b[at + 1]), static_cast<BYTE>(b[at + 2])));
  return p;
}

intptr_t popupDlg(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// The pop-up list: dialog 1100 with three entries, the second selected.
HWND popupList() {
  HWND d = CreateDialogParam(GetModuleHandle("gvres"), MAKEINTRESOURCE(1100), nullptr, popupDlg, 0);
  for (const char* e : {"alpha", "beta", "gamma"})
    SendDlgItemMessage(d, 1101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
  SendDlgItemMessage(d, 1101, LB_SETCURSEL, 1, 0);
  return d;
}

HFONT font(const char* face, int height, LONG weight = FW_NORMAL) {
  LOGFONT lf;
  lf.lfHeight = -height;
  lf.lfWeight = weight;
  std::strcpy(lf.lfFaceName, face);
  return CreateFontIndirect(&lf);
}

// A window of text in each design, weight and size, in both background modes, clipped, and
// drawn on a one-bit bitmap.
LRESULT facesProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProc(h, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC d = BeginPaint(h, &ps);
  struct Line {
    const char* face;
    int height;
    LONG weight;
    const char* text;
  };
  const Line lines[] = {{"MS Sans Serif", 11, FW_NORMAL, "MS Sans Serif 8pt: OK Cancel &Help 0123456789"},
                        {"Arial", 13, FW_NORMAL, "Arial 13: The quick brown fox jumps over the lazy dog."},
                        {"Arial", 13, FW_BOLD, "Arial bold: ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
                        {"Courier New", 13, FW_NORMAL, "Courier New: {x = a[i] + 42;} // fixed"},
                        {"Times New Roman", 30, FW_NORMAL, "Large Wg 30"},
                        {"Arial", 4, FW_NORMAL, "tiny text at 4"},
                        {"No Such Face", 13, FW_NORMAL, "Substituted; no glyph: \x01\xe9!"}};
  int y = 2;
  for (const Line& l : lines) {
    HFONT f = font(l.face, l.height, l.weight);
    HGDIOBJ old = SelectObject(d, f);
    TextOut(d, 4, y, l.text, static_cast<int>(std::strlen(l.text)));
    TEXTMETRIC tm;
    GetTextMetrics(d, &tm);
    y += tm.tmHeight + 2;
    SelectObject(d, old);
    DeleteObject(f);
  }
  SetTextColor(d, RGB(255, 255, 0));
  SetBkColor(d, RGB(0, 0, 128));
  TextOut(d, 4, y, "Opaque yellow on navy", 21);
  SetBkMode(d, TRANSPARENT);
  SetTextColor(d, RGB(200, 0, 0));
  TextOut(d, 180, y, "transparent red", 15);
  y += 18;
  RECT clip{4, y + 4, 90, y + 12};
  SetTextColor(d, 0);
  ExtTextOut(d, 4, y, ETO_CLIPPED, &clip, "Clipped to a band", 17, nullptr);
  HDC m = CreateCompatibleDC(d);
  HBITMAP mono = CreateBitmap(120, 16, 1, 1, nullptr);
  HGDIOBJ oldBitmap = SelectObject(m, mono);
  PatBlt(m, 0, 0, 120, 16, markingCells ? BLACKNESS : WHITENESS);
  TextOut(m, 2, 0, "One-bit bitmap", 14);
  SetTextColor(d, 0);
  SetBkColor(d, markingCells ? kMarker : RGB(255, 255, 255));
  BitBlt(d, 180, y, 120, 16, m, 0, 0, SRCCOPY);
  SelectObject(m, oldBitmap);
  DeleteObject(mono);
  DeleteDC(m);
  EndPaint(h, &ps);
  return 0;
}

// A frame with a caption, a menu bar (one item greyed), both scroll bars, and two scroll-bar
// controls: a slider across and a bar down, each with its thumb placed by its position.
HWND frameWindow() {
  HMENU bar = CreateMenu();
  AppendMenu(bar, MF_STRING, 1, "&File");
  AppendMenu(bar, MF_STRING, 2, "&Edit");
  AppendMenu(bar, MF_STRING | MF_GRAYED, 3, "&Window");
  AppendMenu(bar, MF_STRING, 4, "&Help");
  HWND f = CreateWindowEx(0, "Faces", "Frame title", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, 0, 300, 200,
                          nullptr, bar, nullptr, nullptr);
  SetScrollRange(f, SB_VERT, 0, 10, FALSE);
  SetScrollPos(f, SB_VERT, 5, FALSE);
  SetScrollPos(f, SB_HORZ, 100, FALSE);
  HWND slider = CreateWindowEx(0, "scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 100, 150, 17, f, HMENU(7),
                               nullptr, nullptr);
  SetScrollRange(slider, SB_CTL, 0, 4, FALSE);
  SetScrollPos(slider, SB_CTL, 1, FALSE);
  HWND down = CreateWindowEx(0, "scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 200, 0, 17, 90, f, HMENU(8), nullptr,
                             nullptr);
  SetScrollPos(down, SB_CTL, 100, FALSE);
  return f;
}

HWND facesWindow() {
  return CreateWindowEx(0, "Faces", "Faces", WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 0, 420, 190, nullptr, nullptr,
                        nullptr, nullptr);
}

class Glyphs : public ::testing::Test {
 protected:
  void SetUp() override {
    winReset();
    winSetConfigText("");
    winSetScriptText("");
    WNDCLASS wc;
    wc.lpfnWndProc = facesProc;
    wc.lpszClassName = "Faces";
    wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    if (!fs::exists("/usr/bin/pngtopnm")) GTEST_SKIP() << "netpbm's pngtopnm is not installed";
  }
  void TearDown() override { winReset(); }
  // The window that make() creates, drawn with text in the given way and snapshot as name.png.
  Picture draw(const std::function<HWND()>& make, WinText how, const std::string& name) {
    winSetTextDrawing(how, kMarker);
    markingCells = how == WinText::Cells;
    HWND w = make();
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) UpdateWindow(c);
    std::string png = t.file(name + ".png");
    EXPECT_TRUE(winSnapshot(w, png));
    DestroyWindow(w);
    winSetTextDrawing(WinText::Glyphs);
    markingCells = false;
    return readPng(png, t);
  }
  TempDir t;
};

TEST_F(Glyphs, ChangeOnlyPixelsInsideCharacterCells) {
  struct Case {
    const char* name;
    std::function<HWND()> make;
  };
  const Case cases[] = {{"popup", popupList}, {"faces", facesWindow}, {"frame", frameWindow}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picture glyphs = draw(c.make, WinText::Glyphs, c.name);
    Picture blocks = draw(c.make, WinText::Blocks, std::string(c.name) + "-blocks");
    Picture cells = draw(c.make, WinText::Cells, std::string(c.name) + "-cells");
    ASSERT_FALSE(glyphs.px.empty());
    ASSERT_EQ(glyphs.w, blocks.w);
    ASSERT_EQ(glyphs.h, blocks.h);
    ASSERT_EQ(cells.px.size(), glyphs.px.size());
    int changed = 0, outside = 0;
    for (int y = 0; y < glyphs.h; ++y)
      for (int x = 0; x < glyphs.w; ++x) {
        ASSERT_NE(blocks.at(x, y), kMarker) << "the marker colour is in the picture at " << x << "," << y;
        if (glyphs.at(x, y) == blocks.at(x, y)) continue;
        ++changed;
        if (cells.at(x, y) != kMarker && outside++ < 5) ADD_FAILURE() << "changed outside a cell at " << x << "," << y;
      }
    EXPECT_GT(changed, 100);
    EXPECT_EQ(outside, 0);

    fs::path golden = fs::path(GAV_SOURCE_DIR) / "tests/win32/golden" / (std::string(c.name) + ".png");
    if (std::getenv("GAV_UPDATE_GOLDEN")) fs::copy_file(t.file(std::string(c.name) + ".png"), golden, fs::copy_options::overwrite_existing);
    Picture want = readPng(golden.string(), t);
    EXPECT_EQ(want.w, glyphs.w);
    EXPECT_EQ(want.h, glyphs.h);
    EXPECT_TRUE(want.px == glyphs.px) << "the picture differs from " << golden;
  }
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Glyphs, FollowColoursModesAndClipping) {
  HWND w = CreateWindowEx(0, "MDICLIENT", "", WS_POPUP, 0, 0, 60, 30, nullptr, nullptr, nullptr, nullptr);
  HDC d = GetDC(w);
  HFONT f = font("Courier New", 13);
  HGDIOBJ old = SelectObject(d, f);
  RECT all{0, 0, 60, 30};
  HBRUSH white = HBRUSH(GetStockObject(WHITE_BRUSH));
  auto count = [&](COLORREF c, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = x0; x < x1; ++x) n += GetPixel(d, x, y) == c;
    return n;
  };
  // "l" of the fixed design: some of its cell is ink, the rest background; a blank has no ink.
  FillRect(d, &all, white);
  SetTextColor(d, RGB(255, 0, 0));
  SetBkColor(d, RGB(0, 255, 0));
  TextOut(d, 0, 0, "l ", 2);
  TEXTMETRIC tm;
  GetTextMetrics(d, &tm);
  int cell = tm.tmAveCharWidth * tm.tmHeight;
  int ink = count(RGB(255, 0, 0), 0, tm.tmAveCharWidth);
  EXPECT_GT(ink, 5);
  EXPECT_LT(ink, cell / 2);
  EXPECT_EQ(count(RGB(0, 255, 0), 0, tm.tmAveCharWidth), cell - ink);
  EXPECT_EQ(count(RGB(0, 255, 0), tm.tmAveCharWidth, 2 * tm.tmAveCharWidth), cell);
  // Bold adds ink within the same cell; transparent mode leaves the background.
  FillRect(d, &all, white);
  SetBkMode(d, TRANSPARENT);
  HFONT bold = font("Courier New", 13, FW_BOLD);
  SelectObject(d, bold);
  TextOut(d, 0, 0, "l", 1);
  EXPECT_GT(count(RGB(255, 0, 0), 0, tm.tmAveCharWidth), ink);
  EXPECT_EQ(count(RGB(255, 0, 0), tm.tmAveCharWidth, 60), 0);
  EXPECT_EQ(count(RGB(0, 255, 0), 0, 60), 0);
  // Clipping to a rectangle keeps the ink inside it.
  FillRect(d, &all, white);
  RECT band{0, 0, 60, 8};
  ExtTextOut(d, 0, 0, ETO_CLIPPED, &band, "lll", 3, nullptr);
  int above = 0, below = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x)
      if (GetPixel(d, x, y) == RGB(255, 0, 0)) ++(y < 8 ? above : below);
  EXPECT_GT(above, 0);
  EXPECT_EQ(below, 0);
  SelectObject(d, old);
  DeleteObject(f);
  DeleteObject(bold);
  ReleaseDC(w, d);
  DestroyWindow(w);
  EXPECT_EQ(winGdiObjectCount(), 0);
}

}  // namespace

namespace {
LRESULT plainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(h, msg, wp, lp); }
}  // namespace

// A snapshot draws each thumb where the bar's range and position put it when it is taken: a
// slider moved after its first paint (its redraw asked for) shows its thumb moved, and a list
// holding more rows than it shows has a thumb on its bar.
TEST_F(Glyphs, ThumbsSitWhereTheRangeAndPositionPutThemAtTheSnapshot) {
  // The thumb's face told apart from the track's colour.
  winSetConfigText("COLOR_BTNFACE 10 200 30\nCOLOR_SCROLLBAR 200 200 200\n");
  WNDCLASS wc;
  wc.lpfnWndProc = plainProc;
  wc.lpszClassName = "Plain";
  wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
  RegisterClass(&wc);
  HWND f = CreateWindowEx(0, "Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 160, nullptr, nullptr, nullptr, nullptr);
  HWND slider = CreateWindowEx(0, "scrollbar", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 10, 10, 150, 17, f, HMENU(7),
                               nullptr, nullptr);
  HWND list = CreateWindowEx(0, "listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 60, 120, 45, f, HMENU(8),
                             nullptr, nullptr);
  UpdateWindow(f);
  UpdateWindow(slider);
  for (const char* e : {"Red", "Green", "Blue", "Black", "White", "Cyan", "Magenta"})
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
  UpdateWindow(list);
  // The slider is painted first with the default range and position, then set as a form sets it.
  SetScrollRange(slider, SB_CTL, 0, 10, TRUE);
  SetScrollPos(slider, SB_CTL, 8, TRUE);
  std::string png = t.file("thumbs.png");
  ASSERT_TRUE(winSnapshot(f, png));
  Picture p = readPng(png, t);
  ASSERT_EQ(p.w, 200);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  ASSERT_NE(face, GetSysColor(COLOR_SCROLLBAR));
  ASSERT_NE(face, GetSysColor(COLOR_WINDOW));
  int first = -1, last = -1;
  for (int x = 0; x < p.w; ++x)
    if (p.at(x, 18) == face) {
      if (first < 0) first = x;
      last = x;
    }
  // Position 8 of 0-10 on a 148-pixel track: the thumb in the right fifth of the slider.
  EXPECT_GE(first, 10 + 148 * 7 / 10) << "thumb from " << first << " to " << last;
  EXPECT_LE(last, 160);
  // The list shows 3 of its 7 rows: a thumb (the button face) on its bar.
  auto faceOnList = [&] {
    int n = 0;
    for (int y = 60; y < 105; ++y)
      for (int x = 10; x < 130; ++x) n += p.at(x, y) == face;
    return n;
  };
  EXPECT_GT(faceOnList(), 0);
  // One row left: it fits, no thumb.
  for (int i = 0; i < 6; ++i) SendMessage(list, LB_DELETESTRING, 0, 0);
  UpdateWindow(list);
  ASSERT_TRUE(winSnapshot(f, png));
  p = readPng(png, t);
  EXPECT_EQ(faceOnList(), 0);
  DestroyWindow(f);
}
