// Drawing on the headless surfaces, pixel by pixel: drawing modes and block transfers, the
// colour rules between one-bit and colour surfaces, shapes and fills, bitmaps and DIBs, the
// font model, palettes, clipping, scrolling, snapshots and the count of live objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/winhost.h"
#include "tests/support/gavtest.h"

namespace {

LRESULT plainProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(h, msg, wp, lp); }

// Gives a test a freshly reset system with empty configuration and script, plus a screen DC. Tests
// draw on memory DCs from canvas() and free them with release(), which also gives back the screen
// DC. That DC counts as a live object, so it must go before a test expects a count of zero.
class Gdi : public ::testing::Test {
 protected:
  void SetUp() override {
    winReset();
    winSetConfigText("");
    winSetScriptText("");
    // An end of the run becomes an exception, which lets a test leave an endless message loop and
    // read the message.
    winSetEndHook([](const std::string& m) { throw std::runtime_error(m); });
    screen = GetDC(nullptr);
  }
  void TearDown() override { winReset(); }

  // A memory DC holding a colour bitmap of the size, filled with the colour.
  HDC canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) {
    HDC m = CreateCompatibleDC(screen);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    // The object that was selected before is kept, because release() needs it to get the bitmap
    // out of the DC again.
    olds.push_back({m, SelectObject(m, b)});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) SetPixel(m, x, y, fill);
    return m;
  }
  // Deletes the canvases and the screen DC.
  void release() {
    for (auto& [m, old] : olds) {
      // Selecting the old object back returns the canvas bitmap, so its handle need not be stored.
      // Deleting the bitmap while it is still selected would only postpone its end.
      HGDIOBJ b = SelectObject(m, old);
      DeleteObject(b);
      DeleteDC(m);
    }
    olds.clear();
    // After this neither the canvases nor the screen handle may be used; a test that goes on needs
    // its own DC.
    ReleaseDC(nullptr, screen);
  }
  // Reads row by row, so the pixel (x, y) is at index y * w + x, which callers rely on when they
  // pick out single pixels.
  std::vector<COLORREF> pixels(HDC d, int w, int h) {
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) out.push_back(GetPixel(d, x, y));
    return out;
  }

  HDC screen;
  std::vector<std::pair<HDC, HGDIOBJ>> olds;
};

TEST_F(Gdi, DrawingModesGiveTheExactPixel) {
  struct Case {
    int mode;
    COLORREF pen, dst, want;
  };
  // In 0x00BBGGRR form P is 0x563412 and D is 0x3C0FF0. So R2_XORPEN wants 0x6A3BE2 and R2_NOT
  // wants 0xC3F00F; the mask 0xFFFFFF drops the top byte that the complement sets.
  const COLORREF P = RGB(0x12, 0x34, 0x56), D = RGB(0xF0, 0x0F, 0x3C);
  const Case cases[] = {
      {R2_COPYPEN, P, D, P},           {R2_NOT, P, D, ~D & 0xFFFFFF},          {R2_XORPEN, P, D, P ^ D},
      {R2_NOTXORPEN, P, D, ~(P ^ D) & 0xFFFFFF}, {R2_MASKPEN, P, D, P & D},  {R2_MERGEPEN, P, D, P | D},
      {R2_BLACK, P, D, 0},             {R2_WHITE, P, D, 0xFFFFFF},             {R2_NOP, P, D, D},
      {R2_NOTCOPYPEN, P, D, ~P & 0xFFFFFF},
  };
  HDC c = canvas(4, 1);
  for (const Case& k : cases) {
    // The pixel still holds the result of the case before, so the destination is set anew.
    SetPixel(c, 1, 0, k.dst);
    HPEN pen = CreatePen(PS_SOLID, 1, k.pen);
    HGDIOBJ old = SelectObject(c, pen);
    SetROP2(c, k.mode);
    MoveToEx(c, 1, 0, nullptr);
    LineTo(c, 2, 0);  // the end point is not drawn
    SetROP2(c, R2_COPYPEN);
    // The pen is taken out of the DC before it is deleted; while selected it would stay alive and
    // counted.
    SelectObject(c, old);
    DeleteObject(pen);
    EXPECT_EQ(GetPixel(c, 1, 0), k.want) << "mode " << k.mode;
    EXPECT_EQ(GetPixel(c, 2, 0), RGB(255, 255, 255)) << "mode " << k.mode;
  }
  release();
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Gdi, BlockTransfersGiveTheExactPixel) {
  struct Case {
    DWORD rop;
    COLORREF src, dst, brush, want;
  };
  // As numbers S is 0x0FAA55 and D is 0xF06633, so SRCAND wants 0x002211, SRCPAINT 0xFFEE77 and
  // SRCINVERT 0xFFCC66. The last two cases use one operation code with a black and a white source:
  // black gives the brush, white keeps the destination.
  const COLORREF S = RGB(0x55, 0xAA, 0x0F), D = RGB(0x33, 0x66, 0xF0), B = RGB(0x80, 0x01, 0x7E);
  const Case cases[] = {
      {SRCCOPY, S, D, B, S},           {SRCAND, S, D, B, S & D},          {SRCPAINT, S, D, B, S | D},
      {SRCINVERT, S, D, B, S ^ D},     {NOTSRCCOPY, S, D, B, ~S & 0xFFFFFF}, {DSTINVERT, S, D, B, ~D & 0xFFFFFF},
      {PATCOPY, S, D, B, B},           {PATINVERT, S, D, B, B ^ D},       {BLACKNESS, S, D, B, 0},
      {WHITENESS, S, D, B, 0xFFFFFF},  {0xB8074A, 0, D, B, B},            {0xB8074A, 0xFFFFFF, D, B, D},
  };
  HDC src = canvas(1, 1);
  HDC dst = canvas(1, 1);
  for (const Case& k : cases) {
    SetPixel(src, 0, 0, k.src);
    SetPixel(dst, 0, 0, k.dst);
    HBRUSH br = CreateSolidBrush(k.brush);
    // The brush goes into the destination DC, since that is where the pattern operations take it
    // from.
    HGDIOBJ old = SelectObject(dst, br);
    EXPECT_TRUE(BitBlt(dst, 0, 0, 1, 1, src, 0, 0, k.rop));
    SelectObject(dst, old);
    DeleteObject(br);
    EXPECT_EQ(GetPixel(dst, 0, 0), k.want) << std::hex << k.rop;
  }
  release();
  EXPECT_EQ(winGdiObjectCount(), 0);
}

// Exclusive or with the same pen, its complement form and plain inversion all undo themselves when
// applied an even number of times. A pixel touched n times by one call is touched 2n times by two,
// so the surface returns only if both calls cover the same pixels the same way.
TEST_F(Gdi, ShapesDrawnTwiceInvertingRestoreTheSurface) {
  const int W = 40, H = 30;
  HDC c = canvas(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) SetPixel(c, x, y, RGB(x * 6, y * 8, (x * y) & 0xFF));
  std::vector<COLORREF> before = pixels(c, W, H);
  const POINT line[] = {{2, 2}, {30, 5}, {10, 25}, {35, 28}, {3, 20}};
  LOGBRUSH lb{BS_SOLID, RGB(200, 30, 90), 0};
  HPEN pens[] = {CreatePen(PS_SOLID, 1, RGB(10, 200, 40)),
                 ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 5, &lb, 0, nullptr),
                 ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_MITER, 4, &lb, 0, nullptr),
                 ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 3, &lb, 0, nullptr)};
  // With no brush, Rectangle and Ellipse draw only their outlines, so the pen alone is tested.
  HGDIOBJ oldBrush = SelectObject(c, GetStockObject(NULL_BRUSH));
  for (int mode : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
    for (HPEN pen : pens) {
      HGDIOBJ old = SelectObject(c, pen);
      SetROP2(c, mode);
      Polyline(c, line, 5);
      // Without this check a Polyline that draws nothing would pass the comparison that follows.
      EXPECT_NE(pixels(c, W, H), before);
      Polyline(c, line, 5);
      EXPECT_EQ(pixels(c, W, H), before) << "polyline, mode " << mode;
      Rectangle(c, 4, 4, 30, 20);
      Rectangle(c, 4, 4, 30, 20);
      EXPECT_EQ(pixels(c, W, H), before) << "box, mode " << mode;
      Ellipse(c, 5, 3, 36, 27);
      Ellipse(c, 5, 3, 36, 27);
      EXPECT_EQ(pixels(c, W, H), before) << "ellipse, mode " << mode;
      SetROP2(c, R2_COPYPEN);
      SelectObject(c, old);
    }
  }
  SelectObject(c, oldBrush);
  // The pens are shared by all three modes, so they are deleted only after the loops.
  for (HPEN p : pens) DeleteObject(p);
  release();
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Gdi, AMaskPaintsOnlyItsOneBitsAndTheBrushBlitPaintsUnderBlack) {
  // 4 x 4 mask, rows padded to 16 bits: one bits mark where the colour goes.
  const BYTE bits[] = {0x90, 0, 0x60, 0, 0x60, 0, 0x90, 0};
  HBITMAP mask = CreateBitmap(4, 4, 1, 1, bits);
  HDC m = CreateCompatibleDC(screen);
  HGDIOBJ oldMask = SelectObject(m, mask);
  HDC c = canvas(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) SetPixel(c, x, y, RGB(x * 40, y * 40, 77));
  std::vector<COLORREF> before = pixels(c, 4, 4);
  const COLORREF paint = RGB(250, 5, 9);
  // One bits take the destination's background colour and zero bits its text colour. Black under
  // the one bits makes SRCAND clear those pixels, while white under the zero bits leaves the
  // others as they are.
  SetBkColor(c, 0x02000000);
  SetTextColor(c, 0x02FFFFFF);
  BitBlt(c, 0, 0, 4, 4, m, 0, 0, SRCAND);
  // Now one bits bring the paint colour and zero bits black. SRCPAINT puts the paint into the
  // cleared pixels, and combining the rest with black changes nothing. The clearing must come
  // first, or the paint would mix with the old colour.
  SetBkColor(c, paint);
  SetTextColor(c, 0x02000000);
  BitBlt(c, 0, 0, 4, 4, m, 0, 0, SRCPAINT);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Row y starts at byte y * 2, and x counts down from bit 7. For row 0, 0x90 gives a one at x
      // = 0 and x = 3.
      bool one = (bits[y * 2] >> (7 - x)) & 1;
      EXPECT_EQ(GetPixel(c, x, y), one ? paint : before[static_cast<size_t>(y * 4 + x)]) << x << "," << y;
    }

  // PSDPxax from a colour source: the brush where the source is black, the destination elsewhere.
  HDC src = canvas(4, 4, RGB(255, 255, 255));
  SetPixel(src, 1, 1, 0);
  SetPixel(src, 2, 3, 0);
  HDC dst = canvas(4, 4, RGB(1, 2, 3));
  HBRUSH hi = CreateSolidBrush(RGB(0, 0, 128));
  HGDIOBJ oldBrush = SelectObject(dst, hi);
  // The operation computes ((D ^ P) & S) ^ P. A white source leaves (D ^ P) ^ P, which is D; a
  // black one leaves P, the brush.
  BitBlt(dst, 0, 0, 4, 4, src, 0, 0, 0xB8074A);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(GetPixel(dst, x, y), (x == 1 && y == 1) || (x == 2 && y == 3) ? RGB(0, 0, 128) : RGB(1, 2, 3));
  SelectObject(dst, oldBrush);
  DeleteObject(hi);
  SelectObject(m, oldMask);
  DeleteObject(mask);
  DeleteDC(m);
  release();
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Gdi, OneBitBitmapsReadTwoByteRowsAndConvertToColour) {
  // 9 pixels wide: each row is two bytes, the ninth pixel the high bit of the second byte.
  const BYTE bits[] = {0x80, 0x80, 0x55, 0x00, 0x00, 0x80};
  HBITMAP b = CreateBitmap(9, 3, 1, 1, bits);
  BITMAP info;
  // GetObject answers with the number of bytes it stored, here the whole structure.
  ASSERT_EQ(GetObject(b, sizeof info, &info), static_cast<int>(sizeof info));
  // Nine pixels need nine bits, rounded up to one 16-bit unit, hence two bytes.
  EXPECT_EQ(info.bmWidthBytes, 2);
  EXPECT_EQ(info.bmBitsPixel, 1);
  HDC m = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(m, b);
  std::string rows;
  for (int y = 0; y < 3; ++y) {
    // A one-bit surface reads back as black or white, so a nonzero colour stands for a one bit.
    for (int x = 0; x < 9; ++x) rows += GetPixel(m, x, y) ? '1' : '0';
    rows += '/';
  }
  EXPECT_EQ(rows, "100000001/010101010/000000001/");
  // Onto colour: one bits take the background colour, zero bits the text colour.
  HDC c = canvas(9, 1);
  SetTextColor(c, RGB(10, 20, 30));
  SetBkColor(c, RGB(200, 100, 50));
  BitBlt(c, 0, 0, 9, 1, m, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(c, 0, 0), RGB(200, 100, 50));
  EXPECT_EQ(GetPixel(c, 1, 0), RGB(10, 20, 30));
  // From colour: pixels of the source's background colour become one bits.
  SetBkColor(c, RGB(10, 20, 30));
  BitBlt(m, 0, 0, 9, 1, c, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(m, 0, 0), 0u);
  EXPECT_EQ(GetPixel(m, 1, 0), 0xFFFFFFu);
  // Eight bits per pixel is refused, as CreateBitmap takes one-bit bitmaps only.
  EXPECT_FALSE(CreateBitmap(4, 4, 1, 8, nullptr));
  // A row of 100000 bits takes 12500 bytes, so the whole bitmap would need 1.25 billion bytes. The
  // error code has to be read before another call can change it.
  EXPECT_FALSE(CreateBitmap(100000, 100000, 1, 1, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  // Nine million colour pixels are refused as well, so a caller has to check for a null bitmap.
  EXPECT_FALSE(CreateCompatibleBitmap(screen, 3000, 3000));
  SelectObject(m, old);
  DeleteObject(b);
  DeleteDC(m);
  release();
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Gdi, AlternateFillAndPatternBrushes) {
  HDC c = canvas(100, 100);
  // The points are joined so that the edges cross. From (50, 55) a line to the right meets edges
  // near x = 66 and x = 75, an even number, so the middle stays empty. From (50, 15) it meets one,
  // near x = 53, so that point is filled.
  const POINT star[] = {{50, 5}, {79, 95}, {3, 39}, {97, 39}, {21, 95}};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ oldBrush = SelectObject(c, red);
  // Without a pen no outline is drawn, so red pixels can come only from the fill.
  HGDIOBJ oldPen = SelectObject(c, GetStockObject(NULL_PEN));
  Polygon(c, star, 5);
  EXPECT_EQ(GetPixel(c, 50, 55), RGB(255, 255, 255));  // the middle: crossed twice
  EXPECT_EQ(GetPixel(c, 50, 15), RGB(255, 0, 0));      // a point of the star
  EXPECT_EQ(GetPixel(c, 10, 41), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(c, 2, 2), RGB(255, 255, 255));
  SelectObject(c, oldBrush);
  DeleteObject(red);

  // 0xAA is 10101010 and 0x55 is 01010101, so the rows alternate into a checkerboard. Again only
  // the first byte of a row counts.
  const BYTE pat[] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP pb = CreateBitmap(8, 8, 1, 1, pat);
  HBRUSH brush = CreatePatternBrush(pb);
  DeleteObject(pb);  // the brush keeps its own copy
  SetTextColor(c, RGB(0, 0, 200));
  SetBkColor(c, RGB(0, 200, 0));
  // Right and bottom edges are exclusive: this covers x 0 to 7 and y 0 to 1.
  RECT r{0, 0, 8, 2};
  FillRect(c, &r, brush);
  EXPECT_EQ(GetPixel(c, 0, 0), RGB(0, 200, 0));  // one bit: background colour
  EXPECT_EQ(GetPixel(c, 1, 0), RGB(0, 0, 200));  // zero bit: text colour
  EXPECT_EQ(GetPixel(c, 0, 1), RGB(0, 0, 200));
  RECT sys{0, 2, 2, 3};
  // A small number in place of a brush handle is a system colour index plus 1. The added 1 keeps
  // colour index 0 apart from a null handle.
  FillRect(c, &sys, HBRUSH(COLOR_BTNFACE + 1));
  EXPECT_EQ(GetPixel(c, 1, 2), GetSysColor(COLOR_BTNFACE));
  DeleteObject(brush);
  SelectObject(c, oldPen);
  release();
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Gdi, RectanglesEllipsesPixelsAndText) {
  HDC c = canvas(20, 20);
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ ob = SelectObject(c, b);
  Rectangle(c, 2, 2, 8, 6);  // black pen border on 2..7 x 2..5, blue inside
  EXPECT_EQ(GetPixel(c, 2, 2), 0u);
  EXPECT_EQ(GetPixel(c, 7, 5), 0u);
  EXPECT_EQ(GetPixel(c, 8, 6), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(c, 3, 3), RGB(0, 0, 255));
  HGDIOBJ op = SelectObject(c, GetStockObject(NULL_PEN));
  Rectangle(c, 10, 10, 14, 14);  // without a pen: 10..12
  EXPECT_EQ(GetPixel(c, 12, 12), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(c, 13, 13), RGB(255, 255, 255));
  SelectObject(c, op);
  SelectObject(c, ob);
  DeleteObject(b);
  // SetPixel returns the colour really stored, which on a colour surface is the one asked for.
  EXPECT_EQ(SetPixel(c, 19, 19, RGB(1, 2, 3)), RGB(1, 2, 3));
  // x = 20 is one past the last column, and reading outside the surface gives CLR_INVALID.
  EXPECT_EQ(GetPixel(c, 20, 0), CLR_INVALID);
  RECT fr{0, 0, 10, 10};
  std::vector<COLORREF> before = pixels(c, 20, 20);
  // The focus rectangle is drawn by inversion, so a second call with the same rectangle removes
  // it.
  DrawFocusRect(c, &fr);
  EXPECT_NE(pixels(c, 20, 20), before);
  DrawFocusRect(c, &fr);
  EXPECT_EQ(pixels(c, 20, 20), before);
  RECT opaque{0, 15, 20, 20};
  SetBkColor(c, RGB(9, 9, 9));
  // With ETO_OPAQUE the rectangle is filled with the background colour even when there is no text.
  ExtTextOut(c, 0, 0, ETO_OPAQUE, &opaque, nullptr, 0, nullptr);
  EXPECT_EQ(GetPixel(c, 5, 17), RGB(9, 9, 9));
  // Row 14 lies just above the filled rectangle and must be unchanged.
  EXPECT_EQ(GetPixel(c, 5, 14), before[14 * 20 + 5]);
  release();
  EXPECT_EQ(winGdiObjectCount(), 0);
}

// A positive height is the whole cell: the character height is the largest whose cell fits.
// Heights beyond 16 bits (either sign, INT_MIN too) are measured as the largest one.
TEST_F(Gdi, FontHeightsAreTheCellOrTheCharacterWithinSixteenBits) {
  // MDICLIENT is a ready-made class, so a window with a DC can be had without registering one.
  HWND w = CreateWindowEx(0, "MDICLIENT", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HDC d = GetDC(w);
  // Measures one font height. The font is deselected before it is deleted, so repeated calls leave
  // no fonts behind.
  auto metrics = [&](LONG height) {
    LOGFONT lf{};
    lf.lfHeight = height;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT f = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(d, f);
    TEXTMETRIC tm{};
    GetTextMetrics(d, &tm);
    SelectObject(d, old);
    DeleteObject(f);
    return tm;
  };
  // The cell of character height e is e + (e + 2) / 5.
  for (LONG cell : {1, 2, 7, 13, 16, 100, 1001, 32767}) {
    LONG best = 1;
    // For a cell of 16, character height 13 gives 13 + 3 = 16 and fits, while 14 gives 14 + 3 = 17
    // and does not, so 13 is the answer. Where no height fills the cell exactly, the result is a
    // little smaller than asked for.
    for (LONG e = 1; e <= cell; ++e)
      if (e + (e + 2) / 5 <= cell) best = e;
    EXPECT_EQ(metrics(cell).tmHeight, best + (best + 2) / 5) << cell;
  }
  // A negative height is the character height without the leading, so the cell comes out larger
  // than the number: 32767 + 6553 = 39320.
  const LONG tallest = metrics(-32767).tmHeight;
  EXPECT_EQ(tallest, 32767 + (32767 + 2) / 5);
  // The magnitude of INT32_MIN does not fit a 32-bit integer, so simple negation would overflow.
  EXPECT_EQ(metrics(INT32_MIN).tmHeight, tallest);
  EXPECT_EQ(metrics(-40000).tmHeight, tallest);
  EXPECT_EQ(metrics(INT32_MAX).tmHeight, metrics(32767).tmHeight);
  ReleaseDC(w, d);
  DestroyWindow(w);
}

TEST_F(Gdi, TheFontModelMeasuresAndSubstitutes) {
  HWND w = CreateWindowEx(0, "MDICLIENT", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HDC d = GetDC(w);
  LOGFONT lf;
  // The usual conversion from points to pixels. At 96 dots per inch, 10 points are 10 * 96 / 72 =
  // 13.33, rounded to 13; the minus sign asks for a character height.
  lf.lfHeight = -MulDiv(10, GetDeviceCaps(d, LOGPIXELSY), 72);
  EXPECT_EQ(lf.lfHeight, -13);
  lf.lfWeight = FW_BOLD;
  std::strcpy(lf.lfFaceName, "Arial");
  HFONT f = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(d, f);
  const char* letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  SIZE s;
  ASSERT_TRUE(GetTextExtentPoint32(d, letters, 52, &s));
  // At height 13 the width tables apply unscaled: the small letters add up to 132 and the capitals
  // to 180. The bold weight chosen above adds nothing.
  EXPECT_EQ(s.cx, 312);
  TEXTMETRIC tm;
  GetTextMetrics(d, &tm);
  EXPECT_EQ(s.cy, tm.tmHeight);
  EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set: variable pitch
  char face[32];
  GetTextFace(d, sizeof face, face);
  EXPECT_STREQ(face, "Arial");
  SelectObject(d, old);
  DeleteObject(f);

  std::strcpy(lf.lfFaceName, "No Such Face");
  HFONT missing = CreateFontIndirect(&lf);
  old = SelectObject(d, missing);
  GetTextFace(d, sizeof face, face);
  // An unknown face is replaced, and the DC reports the face really used instead of the one
  // requested.
  EXPECT_STREQ(face, "Arial");
  SelectObject(d, old);
  DeleteObject(missing);

  std::strcpy(lf.lfFaceName, "Courier New");
  HFONT fixed = CreateFontIndirect(&lf);
  old = SelectObject(d, fixed);
  GetTextMetrics(d, &tm);
  EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
  // One narrow and one wide letter. In the proportional table they are 2 and 10 wide, whereas in
  // the fixed face both take the same cell, 8 at height 13, so the sum is twice the average width.
  GetTextExtentPoint32(d, "iW", 2, &s);
  EXPECT_EQ(s.cx, 2 * tm.tmAveCharWidth);
  SelectObject(d, old);
  DeleteObject(fixed);

  // Text is drawn in character cells: the background in opaque mode, then the glyph.
  SetTextColor(d, RGB(255, 0, 0));
  SetBkColor(d, RGB(0, 255, 0));
  TextOut(d, 0, 0, "W", 1);
  GetTextMetrics(d, &tm);
  // The top row belongs to the internal leading, above the glyph, so it shows the cell's
  // background.
  EXPECT_EQ(GetPixel(d, 0, 0), RGB(0, 255, 0));
  // One row below the top of the letter the left stroke of the W reaches column 0.
  EXPECT_EQ(GetPixel(d, 0, tm.tmInternalLeading + 1), RGB(255, 0, 0));
  ReleaseDC(w, d);
  DestroyWindow(w);
  // No canvas was made here, so the screen DC is given back directly.
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Gdi, DibsOfEveryDepthWithRgbColoursOrPaletteIndices) {
  // BITMAPINFO declares a single colour entry. This structure has the same layout with room for
  // four, which is why it can be passed through a cast.
  struct Dib {
    BITMAPINFOHEADER h;
    RGBQUAD table[4];
  } dib;
  dib.h.biWidth = 3;
  dib.h.biHeight = 2;  // bottom-up
  dib.h.biBitCount = 8;
  dib.h.biClrUsed = 4;
  // An RGBQUAD begins with blue, so the third value is red.
  dib.table[0] = RGBQUAD{0, 0, 255, 0};  // red
  dib.table[1] = RGBQUAD{0, 255, 0, 0};  // green
  dib.table[2] = RGBQUAD{255, 0, 0, 0};  // blue
  dib.table[3] = RGBQUAD{1, 2, 3, 0};
  const BYTE bits8[] = {0, 1, 2, 0, 3, 3, 3, 0};  // rows padded to 4 bytes; first row is the bottom
  HBITMAP b = CreateDIBitmap(screen, &dib.h, CBM_INIT, bits8, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS);
  ASSERT_TRUE(b);
  HDC m = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(m, b);
  // The first stored row, indices 0, 1, 2, lands on y = 1 as red, green, blue. The second row is
  // all index 3, whose blue, green, red bytes 1, 2, 3 read back as RGB(3, 2, 1).
  EXPECT_EQ(GetPixel(m, 0, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m, 2, 1), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(m, 0, 0), RGB(3, 2, 1));

  dib.h.biBitCount = 4;
  dib.h.biHeight = -2;  // top-down
  // The high half of a byte is the left pixel: 0x12, 0x30 gives indices 1, 2, 3 for the top row,
  // then two bytes of padding. The negative height makes that row y = 0.
  const BYTE bits4[] = {0x12, 0x30, 0, 0, 0x33, 0x30, 0, 0};
  EXPECT_EQ(SetDIBits(screen, b, 0, 2, bits4, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS), 2);
  EXPECT_EQ(GetPixel(m, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(m, 2, 0), RGB(3, 2, 1));

  dib.h.biBitCount = 24;
  // Three pixels take 9 bytes, padded to 12. The bytes of a pixel are blue, green, red, so 10, 20,
  // 30 reads back as RGB(30, 20, 10).
  const BYTE bits24[] = {10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  SetDIBits(screen, b, 0, 2, bits24, reinterpret_cast<BITMAPINFO*>(&dib), DIB_RGB_COLORS);
  EXPECT_EQ(GetPixel(m, 0, 0), RGB(30, 20, 10));

  // Palette indices go through the DC's palette (the default one: index 13 is red).
  struct PalDib {
    BITMAPINFOHEADER h;
    WORD idx[2];
  } pd;
  pd.h.biWidth = 2;
  pd.h.biHeight = -1;
  pd.h.biBitCount = 1;
  pd.h.biClrUsed = 2;
  pd.idx[0] = 0;
  pd.idx[1] = 13;
  // 0x40 is 01 in its top two bits: pixel 0 uses idx[0], which leads to black, and pixel 1 uses
  // idx[1], which leads to red.
  const BYTE bits1[] = {0x40, 0, 0, 0};
  SetDIBits(screen, b, 0, 1, bits1, reinterpret_cast<BITMAPINFO*>(&pd), DIB_PAL_COLORS);
  EXPECT_EQ(GetPixel(m, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(m, 1, 0), RGB(255, 0, 0));
  SelectObject(m, old);
  DeleteObject(b);
  DeleteDC(m);
  release();
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Gdi, StretchPatBltClippingAndScrolling) {
  HDC src = canvas(2, 2);
  SetPixel(src, 0, 0, RGB(1, 1, 1));
  SetPixel(src, 1, 1, RGB(2, 2, 2));
  HDC dst = canvas(4, 4);
  SetStretchBltMode(dst, COLORONCOLOR);
  // Doubling turns a source pixel into a 2 x 2 block: (1, 1) comes from source (0, 0), (2, 2) from
  // (1, 1), and (3, 0) from the untouched white (1, 0).
  StretchBlt(dst, 0, 0, 4, 4, src, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(GetPixel(dst, 1, 1), RGB(1, 1, 1));
  EXPECT_EQ(GetPixel(dst, 2, 2), RGB(2, 2, 2));
  EXPECT_EQ(GetPixel(dst, 3, 0), RGB(255, 255, 255));
  PatBlt(dst, 0, 0, 2, 4, BLACKNESS);
  EXPECT_EQ(GetPixel(dst, 1, 3), 0u);
  // Only the pixel (2, 2) is inside, as right and bottom are exclusive.
  RECT clip{2, 2, 3, 3};
  HRGN rgn = CreateRectRgnIndirect(&clip);
  EXPECT_EQ(SelectClipRgn(dst, rgn), SIMPLEREGION);
  // The DC works on its own copy of the region, so the clipping below still holds after this.
  DeleteObject(rgn);
  PatBlt(dst, 0, 0, 4, 4, WHITENESS);
  EXPECT_EQ(GetPixel(dst, 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dst, 1, 1), 0u);
  // A null region removes the clipping.
  SelectClipRgn(dst, nullptr);
  release();

  // A window's pixels move with ScrollWindowEx; the uncovered strip is to be painted.
  HWND w = CreateWindowEx(0, "MDICLIENT", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HDC d = GetDC(w);
  SetPixel(d, 3, 5, RGB(7, 7, 7));
  // Moving by -2 shifts the content up, so the pixel from row 5 is found in row 3.
  ScrollWindowEx(w, 0, -2, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  EXPECT_EQ(GetPixel(d, 3, 3), RGB(7, 7, 7));
  ReleaseDC(w, d);
  DestroyWindow(w);
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Gdi, WindowDcsDrawIntoTheClientAndSnapshotsShowIt) {
  WNDCLASS wc;
  wc.lpfnWndProc = plainProc;
  wc.lpszClassName = "Snap";
  wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
  RegisterClass(&wc);
  // The outer size is 12 x 10 with the border included, which is the size the snapshot must have.
  HWND w = CreateWindowEx(0, "Snap", "Snap", WS_POPUP | WS_BORDER | WS_VISIBLE, 5, 5, 12, 10, nullptr,
                          nullptr, nullptr, nullptr);
  UpdateWindow(w);  // erases with the class background
  HDC d = GetDC(w);
  EXPECT_EQ(GetPixel(d, 0, 0), GetSysColor(COLOR_BTNFACE));
  SetPixel(d, 2, 3, RGB(10, 20, 30));
  ReleaseDC(w, d);
  TempDir t;
  std::string png = t.file("snap.png");
  ASSERT_TRUE(winSnapshot(w, png));
  // The snapshot has been written by now; only decoding it needs the outside tool, so the rest is
  // skipped where that is missing.
  if (!std::filesystem::exists("/usr/bin/pngtopnm")) GTEST_SKIP() << "netpbm's pngtopnm is not installed";
  std::string ppm = t.file("snap.ppm");
  ASSERT_EQ(std::system(("/usr/bin/pngtopnm " + png + " > " + ppm + " 2>/dev/null").c_str()), 0);
  std::string bytes = fileBytes(ppm);
  ASSERT_EQ(bytes.rfind("P6\n12 10\n255\n", 0), 0u) << bytes.substr(0, 16);
  auto at = [&](int x, int y) {
    // The header "P6", "12 10", "255" with its line ends is 13 bytes, followed by three bytes per
    // pixel. Pixel (3, 4) is thus at 13 + 51 * 3 = 166.
    size_t o = 13 + static_cast<size_t>(y * 12 + x) * 3;
    // The casts to BYTE keep values above 127 from turning negative where char is signed.
    return RGB(static_cast<BYTE>(bytes[o]), static_cast<BYTE>(bytes[o + 1]), static_cast<BYTE>(bytes[o + 2]));
  };
  EXPECT_EQ(at(0, 0), GetSysColor(COLOR_WINDOWFRAME));  // the border
  EXPECT_EQ(at(3, 4), RGB(10, 20, 30));                 // client (2, 3) inside the 1-pixel border
  EXPECT_EQ(at(1, 1), GetSysColor(COLOR_BTNFACE));
  // The script asks for one too.
  std::string scripted = t.file("scripted.png");
  winSetScriptText("snapshot Snap " + scripted + "\nsnapshot Snap " + t.file("no/such/dir.png") + "\n");
  MSG msg;
  std::string end;
  try {
    // The loop has no exit of its own; it ends when the hook set in SetUp throws.
    for (;;) GetMessage(&msg, nullptr, 0, 0), DispatchMessage(&msg);
  } catch (const std::runtime_error& e) {
    end = e.what();
  }
  EXPECT_TRUE(std::filesystem::exists(scripted));
  EXPECT_EQ(end.rfind("Window input line 2 cannot write the snapshot", 0), 0u) << end;
  DestroyWindow(w);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Gdi, ThePaletteDeviceAnimatesOnlyReservedEntries) {
  // SetUp prepared a system without the palette option, so the test resets again and configures it
  // before taking its own DC.
  winReset();
  winSetConfigText("palette on\n");
  HDC d = GetDC(nullptr);
  EXPECT_TRUE(GetDeviceCaps(d, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(GetDeviceCaps(d, SIZEPALETTE), 256);
  EXPECT_EQ(GetDeviceCaps(d, BITSPIXEL), 8);
  // LOGPALETTE already contains one entry, so three more make room for four.
  std::vector<BYTE> mem(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  lp->palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
  lp->palPalEntry[1] = PALETTEENTRY{100, 100, 100, PC_RESERVED};
  lp->palPalEntry[2] = PALETTEENTRY{200, 0, 0, 0};
  lp->palPalEntry[3] = PALETTEENTRY{0, 0, 250, PC_RESERVED};
  HPALETTE pal = CreatePalette(lp);
  HPALETTE old = SelectPalette(d, pal, FALSE);
  EXPECT_EQ(RealizePalette(d), 4u);
  PALETTEENTRY all[4] = {{9, 9, 9, 0}, {9, 9, 9, 0}, {9, 9, 9, 0}, {9, 9, 9, 0}};
  // Entries 1 and 3 carry PC_RESERVED and take the new colour; 0 and 2 keep theirs although the
  // call covers all four.
  EXPECT_TRUE(AnimatePalette(pal, 0, 4, all));
  PALETTEENTRY got[4];
  ASSERT_EQ(GetPaletteEntries(pal, 0, 4, got), 4u);
  EXPECT_EQ(got[0].peRed, 0);
  EXPECT_EQ(got[1].peRed, 9);
  EXPECT_EQ(got[2].peRed, 200);
  EXPECT_EQ(got[3].peBlue, 9);
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(190, 10, 10)), 2u);
  // After the animation entries 1 and 3 are both (9, 9, 9) and equally near; the lower index wins.
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(10, 10, 10)), 1u);
  // Palette-relative colours snap to the nearest entry; indices name an entry.
  EXPECT_EQ(SetPixel(d, 0, 0, PALETTERGB(190, 10, 10)), RGB(200, 0, 0));
  EXPECT_EQ(SetPixel(d, 1, 0, PALETTEINDEX(2)), RGB(200, 0, 0));
  SelectPalette(d, old, FALSE);
  DeleteObject(pal);
  ReleaseDC(nullptr, d);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(winGdiObjectCount(), 0);
}

TEST_F(Gdi, IconsComeFromTheFirstImageOfAnIcoFile) {
  // A 2 x 2 icon of one bit per pixel: colour table black and red, AND mask with one clear pixel.
  std::vector<BYTE> ico = {0, 0, 1, 0, 1, 0, 2, 2, 2, 0, 1, 0, 1, 0};
  auto le32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) ico.push_back(static_cast<BYTE>(v >> (8 * i)));
  };
  // The four parts are the header, two colour table entries, and two rows each of colour bits and
  // mask bits, padded to 4 bytes: 64 bytes together.
  le32(40 + 8 + 8 + 8);  // image size
  // The 6-byte file header and one 16-byte directory entry come first, so the image starts at byte
  // 22.
  le32(22);              // image offset
  // The height is 4 for an image of 2 rows, because the colour rows and the mask rows are counted
  // together.
  const uint32_t header[] = {40, 2, 4};
  for (uint32_t v : header) le32(v);
  ico.insert(ico.end(), {1, 0, 1, 0});  // planes, bits per pixel
  for (int i = 0; i < 6; ++i) le32(0);
  ico.insert(ico.end(), {0, 0, 0, 0, 0, 0, 255, 0});        // black, red
  ico.insert(ico.end(), {0x40, 0, 0, 0, 0x80, 0, 0, 0});  // rows bottom-up: (1,1) red, then (0,0) red
  ico.insert(ico.end(), {0xC0, 0, 0, 0, 0x40, 0, 0, 0});  // mask bottom-up: only (0,0) is opaque
  TempDir t;
  std::string path = t.file("a.ico");
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(ico.data(), 1, ico.size(), f);
  std::fclose(f);
  HICON icon = ExtractIcon(nullptr, path.c_str(), 0);
  // The value 1 is reserved for a file that holds no icon, so a real icon must have a larger id.
  ASSERT_TRUE(icon.id > 1);
  std::string bad = t.file("b.ico");
  writeLines(bad, {"no icon"});
  EXPECT_EQ(ExtractIcon(nullptr, bad.c_str(), 0), HICON(1));
  // A missing file gives null, which callers can tell from the 1 for a file of another kind.
  EXPECT_FALSE(ExtractIcon(nullptr, t.file("none.ico").c_str(), 0));
  HDC c = canvas(2, 2, RGB(0, 0, 255));
  ASSERT_TRUE(DrawIcon(c, 0, 0, icon));
  // The opaque pixel replaces the destination; elsewhere the colour is combined by exclusive or.
  EXPECT_EQ(GetPixel(c, 0, 0), RGB(255, 0, 0));
  // At (1, 0) the mask bit is set and the colour is black, so the blue stays as it was.
  EXPECT_EQ(GetPixel(c, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(c, 0, 1), RGB(0, 0, 255));
  // At (1, 1) the mask bit is set too but the colour is red, so blue and red combine to RGB(255,
  // 0, 255).
  EXPECT_EQ(GetPixel(c, 1, 1), RGB(0, 0, 255) ^ RGB(255, 0, 0));
  release();
}

// Filled by paletteProc in order of arrival; the test clears it to look at one phase at a time.
std::vector<std::pair<HWND, UINT>> paletteSeen;
LRESULT paletteProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_QUERYNEWPALETTE || msg == WM_PALETTECHANGED) paletteSeen.emplace_back(h, msg);
  if (msg == WM_PALETTECHANGED) {
    // The message carries the window that caused the change, so the parameter must not be zero.
    EXPECT_NE(wp, 0u);
  }
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(Gdi, PaletteMessagesReachTheWindowsOnThePaletteDevice) {
  winReset();
  winSetConfigText("palette on\n");
  paletteSeen.clear();
  WNDCLASS wc;
  wc.lpfnWndProc = paletteProc;
  wc.lpszClassName = "Pal";
  RegisterClass(&wc);
  HWND a = CreateWindowEx(0, "Pal", "A", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowEx(0, "Pal", "B", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  // Creating a visible window on the palette device asks it once for its palette, in order of
  // creation.
  EXPECT_EQ(paletteSeen, (std::vector<std::pair<HWND, UINT>>{{a, WM_QUERYNEWPALETTE}, {b, WM_QUERYNEWPALETTE}}));
  // Forgets the creation messages, so the next comparison sees only what realizing the palette
  // causes.
  paletteSeen.clear();
  std::vector<BYTE> mem(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
  lp->palNumEntries = 2;
  lp->palPalEntry[0] = PALETTEENTRY{1, 2, 3, 0};
  lp->palPalEntry[1] = PALETTEENTRY{4, 5, 6, 0};
  HPALETTE pal = CreatePalette(lp);
  HDC d = GetDC(a);
  HPALETTE old = SelectPalette(d, pal, FALSE);
  RealizePalette(d);
  RealizePalette(d);  // nothing changes the second time
  SelectPalette(d, pal, TRUE);
  RealizePalette(d);  // nor in the background
  // Both windows hear of the change exactly once, the later created b first, and a is told
  // although the change came from its own DC.
  EXPECT_EQ(paletteSeen, (std::vector<std::pair<HWND, UINT>>{{b, WM_PALETTECHANGED}, {a, WM_PALETTECHANGED}}));
  SelectPalette(d, old, FALSE);
  DeleteObject(pal);
  ReleaseDC(a, d);
}

TEST_F(Gdi, DamagedIconFilesGiveNoIcon) {
  TempDir t;
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
  };
  std::vector<BYTE> head = {0, 0, 1, 0, 1, 0, 2, 2, 2, 0, 1, 0, 1, 0};
  // Completes a directory entry with size and offset in little-endian order and appends the image.
  // The image then starts at byte 14 + 8 = 22, so an offset of 22 is right and 5000 lies outside
  // the file.
  auto with = [&](uint32_t size, uint32_t offset, std::vector<BYTE> tail) {
    std::vector<BYTE> v = head;
    for (uint32_t x : {size, offset})
      for (int i = 0; i < 4; ++i) v.push_back(static_cast<BYTE>(x >> (8 * i)));
    v.insert(v.end(), tail.begin(), tail.end());
    return v;
  };
  // A bitmap header for a 2 x 2 icon whose only odd value is the depth, so the last case passes
  // the size and offset limits and must be refused later.
  std::vector<BYTE> header40(40, 0);
  header40[0] = 40;
  header40[4] = 2;
  header40[8] = 4;
  header40[12] = 1;
  header40[14] = 7;  // seven bits per pixel
  for (const Case& c : {Case{"empty", {}}, Case{"no images", {0, 0, 1, 0, 0, 0}},
                        Case{"offset past the end", with(40, 5000, header40)},
                        Case{"size past the end", with(4000, 22, header40)},
                        Case{"odd depth", with(40, 22, header40)}}) {
    std::string path = t.file("x.ico");
    FILE* f = std::fopen(path.c_str(), "wb");
    // An empty vector may have a null data pointer, so nothing is written and the file stays
    // empty.
    if (!c.bytes.empty()) std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    std::fclose(f);
    EXPECT_EQ(ExtractIcon(nullptr, path.c_str(), 0), HICON(1)) << c.name;
  }
}

TEST_F(Gdi, ObjectsDeletedWhileSelectedGoWhenReleased) {
  HDC m = CreateCompatibleDC(screen);
  HPEN p = CreatePen(PS_SOLID, 1, 0);
  HGDIOBJ old = SelectObject(m, p);
  EXPECT_EQ(winGdiObjectCount(), 3);  // two DCs and the pen
  // Deletion reports success although the DC still uses the pen; the pen goes on counting until it
  // is deselected.
  EXPECT_TRUE(DeleteObject(p));
  EXPECT_EQ(winGdiObjectCount(), 3);
  SelectObject(m, old);
  EXPECT_EQ(winGdiObjectCount(), 2);
  // Now the pen is really gone, and its old handle can no longer be selected.
  EXPECT_FALSE(SelectObject(m, p));
  DeleteDC(m);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(winGdiObjectCount(), 0);
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
  EXPECT_TRUE(GetStockObject(BLACK_BRUSH));
}

}  // namespace
