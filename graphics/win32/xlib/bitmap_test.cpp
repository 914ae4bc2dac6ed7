// Bitmaps as their callers meet them: bitmap text files of both forms (against netpbm's writer),
// BMP files written by netpbm and damaged ones, the disabled look, the 3-D face and the focus
// rectangle, and the list-box and check-button calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/win32/xlib/xlib.h"
#include "platform/win32/winhost.h"
#include "tests/support/bmpfixture.h"
#include "tests/support/gavtest.h"
#include "tests/support/pnm.h"

namespace {
namespace fs = std::filesystem;

// Runs the bitmap, icon, list-box and check-button calls against the window host and compares
// single pixels, return values and the error text on stderr. The fixture resets the host around
// each test and holds a screen DC, from which the helpers make memory DCs to paint in or to read a
// bitmap back. Expected pixels are worked out by hand or come from netpbm, and the tests that need
// its programs are skipped where these are not installed. Two tests also count the GDI objects at
// the end, where the screen DC must be the one left.
bool haveNetpbm() { return fs::exists("/usr/bin/ppmtobmp") && fs::exists("/usr/bin/bmptopnm"); }

// Binary mode keeps line ends and the bytes of BMP cases as given. The temporary stream closes at
// the end of the statement, so the file is complete before a reader opens it.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class Bitmaps : public ::testing::Test {
 protected:
  void SetUp() override {
    winReset();
    winSetConfigText("");
    winSetScriptText("");
    // Taken after the reset, so that it belongs to the fresh host; it is the one object that the
    // counts in the tests allow for.
    screen = GetDC(HWND{});
  }
  void TearDown() override {
    ReleaseDC(HWND{}, screen);
    winReset();
  }
  // A colour bitmap of w x h selected into a memory DC, filled with the colour.
  HDC canvas(int w, int h, COLORREF fill) {
    HDC m = CreateCompatibleDC(screen);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    // The bitmap stays selected in the returned DC. A test that needs the bitmap itself first
    // selects another one in its place.
    SelectObject(m, b);
    xlFillRect(m, RECT{0, 0, w, h}, fill);
    return m;
  }
  COLORREF pixelOf(HBITMAP b, int x, int y) {
    // The bitmap must not be selected elsewhere when this is called. Restoring the old one and
    // deleting the DC leaves it free for further calls and the object count unchanged.
    HDC m = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(m, b);
    COLORREF c = GetPixel(m, x, y);
    SelectObject(m, old);
    DeleteDC(m);
    return c;
  }
  HDC screen{};
};

TEST_F(Bitmaps, BitmapTextFilesGiveTheirBytesOrNothing) {
  TempDir t;
  struct Case {
    const char* name;
    const char* text;
    std::vector<uint8_t> bytes;  // empty: refused
  };
  // In the X form the lowest bit is the leftmost pixel and 1 is ink, so 0x01 is mirrored to 0x80
  // and inverted to 0x7F. Word lists are only inverted: 0xFF00 gives 0x00, 0xFF. Blanks inside a
  // word count as zero digits, so "0x  0F" is 0x000F and gives 0xFF, 0xF0.
  const Case cases[] = {
      {"x bitmap", "#define b_width 16\n#define b_height 2\nstatic char b_bits[] = {\n 0x01, 0x80, 0xff, 0x00};\n",
       {0x7F, 0xFE, 0x00, 0xFF}},
      // Values written without blanks, and a closing line after the data.
      {"x bitmap packed", "#define b_width 16\n#define b_height 2\nstatic char b_bits[] = {\n0x01,0x80,\n0xff,0x00\n};\n",
       {0x7F, 0xFE, 0x00, 0xFF}},
      // Eight pixels a row fill half a 16-bit word.
      {"x bitmap narrow", "#define b_width 8\n#define b_height 2\nstatic char b_bits[] = {\n 0x01, 0x03};\n",
       {0x7F, 0xFF, 0x3F, 0xFF}},
      {"word list", "/* Format_version=1, Width=16, Height=1, Depth=1, Valid_bits_per_item=16\n */\n\t0xFF00\n",
       {0x00, 0xFF}},
      {"word list blank byte", "/* Width=16, Height=1\n */\n\t0x  0F\n", {0xFF, 0xF0}},
      {"neither form", "P1\n16 1\n", {}},
      // A file shorter than its size makes the bitmap: the rows it lacks, and a last line
      // without its line end, stay blank.
      {"last line without line end", "#define b_width 16\n#define b_height 1\nstatic char b_bits[] = {\n 0x01, 0x80};",
       {0xFF, 0xFF}},
      {"fewer rows than the height",
       "#define b_width 16\n#define b_height 3\nstatic char b_bits[] = {\n 0x01, 0x80,\n 0xff, 0x00};",
       {0x7F, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"words short of the height", "/* Width=16, Height=2\n */\n\t0xFF00\n", {0x00, 0xFF, 0xFF, 0xFF}},
      {"data line without values", "#define b_width 16\n#define b_height 2\nstatic char b_bits[] = {\n 0x01, 0x80,\nxx\n", {}},
      {"width zero", "#define b_width 0\n#define b_height 2\nstatic char b_bits[] = {\n 0x01, 0x80};\n", {}},
      {"height missing", "#define b_width 16\n#define b_size 2\nstatic char b_bits[] = {\n 0x01, 0x80};\n", {}},
      {"words past the largest bitmap", "/* Width=32000, Height=32000\n */\n\t0xFF00\n", {}},
      {"x bitmap past the largest bitmap",
       "#define b_width 4096\n#define b_height 1025\nstatic char b_bits[] = {\n 0x01, 0x80};\n", {}},
      {"bad digits", "/* Width=16, Height=1\n */\n\t0xZZ00\n", {}},
  };
  for (const Case& c : cases) {
    std::string path = t.file("in.txt");
    writeText(path, c.text);
    std::vector<uint8_t> bits;
    int32_t w = 0, h = 0;
    // Each text goes through both calls, which must agree on accepting it: this one yields the
    // bytes, bitmapTextRead the finished bitmap.
    EXPECT_EQ(bitmapTextBits(path.c_str(), bits, w, h), c.bytes.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(bits, c.bytes) << c.name;
    // Left unset on purpose of the check below: a refused file must make the handle null, not just
    // return 0.
    HBITMAP b;
    Status16 s = bitmapTextRead(path.c_str(), b, w, h);
    EXPECT_EQ(s, c.bytes.empty() ? 0 : 1) << c.name;
    EXPECT_EQ(bool(b), !c.bytes.empty()) << c.name;
    if (b) DeleteObject(b);
  }
  HBITMAP b;
  int32_t w = 0, h = 0;
  EXPECT_EQ(bitmapTextRead(t.file("missing.txt").c_str(), b, w, h), 0);
  writeText(t.file("x.txt"), cases[0].text);
  // The word-list reader refuses an X bitmap that bitmapTextRead has accepted above.
  EXPECT_EQ(bitmapWordTextRead(t.file("x.txt").c_str(), b, w, h), 0);
  EXPECT_EQ(winGdiObjectCount(), 1);  // the screen DC alone
}

// A short file's bitmap has the file's size: 16 x 30000 pixels from one row of data, the first
// row inked as the file says and the rest blank.
TEST_F(Bitmaps, AShortBitmapTextFileKeepsItsSize) {
  TempDir t;
  writeText(t.file("tall.txt"), "#define b_width 16\n#define b_height 30000\nstatic char b_bits[] = {\n 0x01, 0x80};\n");
  HBITMAP b;
  int32_t w = 0, h = 0;
  ASSERT_EQ(bitmapTextRead(t.file("tall.txt").c_str(), b, w, h), 1);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 30000);
  // 0x01 inks the leftmost pixel of the first eight and 0x80 the rightmost of the next eight, so
  // columns 0 and 15 are black and column 1 is white.
  EXPECT_EQ(pixelOf(b, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(pixelOf(b, 1, 0), RGB(255, 255, 255));
  EXPECT_EQ(pixelOf(b, 15, 0), RGB(0, 0, 0));
  EXPECT_EQ(pixelOf(b, 0, 29999), RGB(255, 255, 255));
  DeleteObject(b);
}

TEST_F(Bitmaps, AWordListFromNetpbmShowsItsSourceImage) {
  if (!fs::exists("/usr/bin/pbmtosunicon")) GTEST_SKIP() << "netpbm's pbmtosunicon is not installed";
  TempDir t;
  // 20 x 3 pixels: the word list pads each row to whole words.
  writeText(t.file("a.pbm"), "P1\n20 3\n"
                             "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1\n"
                             "0 1 1 0 0 0 0 0 1 1 1 1 0 0 0 0 0 0 1 0\n"
                             "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n");
  // A converter that fails stops the test here, before its missing output could be mistaken for a
  // reader's error.
  ASSERT_EQ(std::system(("pbmtosunicon " + t.file("a.pbm") + " > " + t.file("a.icon") + " 2>/dev/null").c_str()), 0);
  HBITMAP b;
  int32_t w = 0, h = 0;
  ASSERT_EQ(bitmapTextRead(t.file("a.icon").c_str(), b, w, h), 1);
  // The padding is the writer's choice, so the width has just a lower bound here.
  EXPECT_GE(w, 20);
  EXPECT_EQ(h, 3);
  // The source is already a netpbm picture, so "cat" passes it on unchanged.
  PnmPicture want = readThroughNetpbm("cat", t.file("a.pbm"), t);
  ASSERT_EQ(want.w, 20);
  // The writer centres the image in its padded width.
  int x0 = (w - 20) / 2;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = x >= x0 && x < x0 + 20 ? want.at(x - x0, y) : RGB(255, 255, 255);
      EXPECT_EQ(pixelOf(b, x, y), c) << x << "," << y;
    }
  DeleteObject(b);
}

TEST_F(Bitmaps, BmpFilesFromNetpbmLoadWithTheirPixels) {
  if (!haveNetpbm()) GTEST_SKIP() << "netpbm's ppmtobmp and bmptopnm are not installed";
  TempDir t;
  // 5 x 3 so that rows need padding in every depth; four colours, or black and white.
  writeText(t.file("c.ppm"), "P3\n5 3\n255\n"
                             "255 0 0  0 255 0  0 0 255  192 192 192  10 20 30\n"
                             "0 0 0  255 255 255  255 0 0  0 255 0  0 0 255\n"
                             "10 20 30  192 192 192  0 0 0  0 0 0  255 255 255\n");
  writeText(t.file("m.pbm"), "P1\n5 3\n1 0 1 0 1\n0 1 0 1 0\n1 1 0 0 1\n");
  // Five pixels fill 1 of 4 bytes in a row at 1 bit, 5 of 8 at 8 bits and 15 of 16 at 24 bits, so
  // each depth has a different amount of padding to skip.
  struct Case {
    const char* source;
    int bits;
  } cases[] = {{"m.pbm", 1}, {"c.ppm", 8}, {"c.ppm", 24}};
  for (const Case& c : cases) {
    std::string bmp = t.file("out" + std::to_string(c.bits) + ".bmp");
    ASSERT_EQ(std::system(("ppmtobmp -bpp " + std::to_string(c.bits) + " " + t.file(c.source) + " > " + bmp +
                           " 2>/dev/null")
                              .c_str()),
              0);
    // The expected picture is read back from the BMP file, not from the source, so two readers of
    // the same bytes are compared.
    PnmPicture want = readThroughNetpbm("bmptopnm", bmp, t);
    ASSERT_EQ(want.w, 5) << c.bits;
    HBITMAP b;
    int32_t w = 0, h = 0;
    ASSERT_EQ(xlLoadBitmapFile(screen, bmp.c_str(), b, w, h), 1) << c.bits;
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(pixelOf(b, x, y), want.at(x, y)) << c.bits << ": " << x << "," << y;
    DeleteObject(b);
  }
}

TEST_F(Bitmaps, DamagedBmpHeadersAreRefusedWithoutABox) {
  TempDir t;
  // The cases carry their own expected status, so accepted files can stand beside refused ones.
  for (const bmpfixture::Case& c : bmpfixture::cases()) {
    std::string path = t.file("in.bmp");
    writeText(path, c.bytes);
    // Not initialised, so the handle check below also shows that the loader sets it to null on
    // refusal.
    HBITMAP b;
    int32_t w = 0, h = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(xlLoadBitmapFile(screen, path.c_str(), b, w, h), c.status) << c.name;
    // The host writes its error boxes to stderr; empty output means that the file was refused
    // without one.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
    EXPECT_EQ(bool(b), c.status == 1) << c.name;
    if (b) DeleteObject(b);
  }
  HBITMAP b;
  int32_t w = 0, h = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(xlLoadBitmapFile(screen, t.file("missing.bmp").c_str(), b, w, h), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(winGdiObjectCount(), 1);
}

TEST_F(Bitmaps, TheDisabledLookKeepsLightGreyAsBackground) {
  const COLORREF grey = RGB(192, 192, 192), shadow = GetSysColor(COLOR_BTNSHADOW),
                 highlight = GetSysColor(COLOR_BTNHIGHLIGHT), back = RGB(0, 0, 200);
  // An 8 x 8 light-grey picture with one red pixel at (3, 3).
  HDC pic = canvas(8, 8, grey);
  SetPixel(pic, 3, 3, RGB(255, 0, 0));
  // Selecting a 1 x 1 bitmap hands back the picture and frees it from this DC;
  // xlDrawDisabledBitmap has to select it into a DC of its own.
  HBITMAP picture(SelectObject(pic, CreateCompatibleBitmap(screen, 1, 1)));
  HDC target = canvas(20, 20, back);
  ASSERT_EQ(xlDrawDisabledBitmap(target, picture, RECT{4, 4, 12, 12}), 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      COLORREF want = back;
      // The red pixel (3, 3) in a rectangle starting at (4, 4) gives shadow at (7, 7) and
      // highlight one further at (8, 8). All other pixels, those under light grey included, keep
      // the old colour.
      if (x == 7 && y == 7) want = shadow;
      else if (x == 8 && y == 8) want = highlight;
      EXPECT_EQ(GetPixel(target, x, y), want) << x << "," << y;
    }
  EXPECT_EQ(xlDrawDisabledBitmap(target, HBITMAP{}, RECT{0, 0, 8, 8}), 0);
}

TEST_F(Bitmaps, ButtonFacesAndTheFocusRectangle) {
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), face = GetSysColor(COLOR_BTNFACE),
                 light = GetSysColor(COLOR_BTNHIGHLIGHT), frame = GetSysColor(COLOR_WINDOWFRAME);
  HDC d = canvas(12, 12, RGB(1, 2, 3));
  // Pressed: the frame, then the shadow along the inner left and top edges only.
  ASSERT_EQ(xlDraw3dFrame(d, RECT{0, 0, 10, 10}, 1), 1);
  // The rectangle covers pixels 0 to 9: the frame takes 0 and 9, which leaves 1 to 8 for the face
  // and its edges.
  EXPECT_EQ(GetPixel(d, 0, 5), frame);
  EXPECT_EQ(GetPixel(d, 9, 5), frame);
  EXPECT_EQ(GetPixel(d, 1, 5), shadow);
  EXPECT_EQ(GetPixel(d, 5, 1), shadow);
  EXPECT_EQ(GetPixel(d, 2, 5), face);
  EXPECT_EQ(GetPixel(d, 8, 5), face);
  EXPECT_EQ(GetPixel(d, 5, 8), face);
  EXPECT_EQ(GetPixel(d, 10, 10), RGB(1, 2, 3));
  // Raised: two highlight edges at the top left, two shadow edges at the bottom right.
  ASSERT_EQ(xlDraw3dFrame(d, RECT{0, 0, 10, 10}, 0), 1);
  // The second drawing needs no cleared canvas, because the frame and face fills cover the pressed
  // look first.
  EXPECT_EQ(GetPixel(d, 1, 5), light);
  EXPECT_EQ(GetPixel(d, 2, 5), light);
  EXPECT_EQ(GetPixel(d, 5, 1), light);
  EXPECT_EQ(GetPixel(d, 5, 2), light);
  EXPECT_EQ(GetPixel(d, 8, 5), shadow);
  EXPECT_EQ(GetPixel(d, 7, 5), shadow);
  EXPECT_EQ(GetPixel(d, 5, 8), shadow);
  EXPECT_EQ(GetPixel(d, 5, 7), shadow);
  EXPECT_EQ(GetPixel(d, 4, 4), face);
  EXPECT_EQ(GetPixel(d, 0, 0), frame);
  // The focus rectangle lies 5 pixels inside; under 10 pixels wide it is empty and draws nothing.
  HDC f = canvas(30, 30, RGB(0, 0, 0));
  ASSERT_TRUE(xlDrawFocusRect(f, RECT{0, 0, 30, 30}));
  // The inset rectangle runs from 5 to 24. Every other pixel is inverted, so on black (5, 5) turns
  // white while its neighbour (6, 5) stays black.
  EXPECT_EQ(GetPixel(f, 5, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(f, 4, 4), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(f, 6, 5), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(f, 24, 24), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(f, 25, 25), RGB(0, 0, 0));
  HDC n = canvas(30, 30, RGB(0, 0, 0));
  // At a width of 9 the inset edges are 5 and 4, so nothing is drawn, yet the call still succeeds.
  EXPECT_TRUE(xlDrawFocusRect(n, RECT{0, 0, 9, 30}));
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(GetPixel(n, x, y), RGB(0, 0, 0)) << x << "," << y;
}

TEST_F(Bitmaps, BlitsStretchesAndSizes) {
  HDC src = canvas(4, 2, RGB(0, 0, 0));
  SetPixel(src, 1, 0, RGB(255, 0, 0));
  SetPixel(src, 3, 1, RGB(0, 255, 0));
  // Takes the 4 x 2 picture out of its DC, so that the calls below can select it into theirs.
  HBITMAP b(SelectObject(src, CreateCompatibleBitmap(screen, 1, 1)));
  int16_t bh = 0, bw = 0;
  // Height comes before width in this call, unlike in the creating calls.
  EXPECT_EQ(xlGetBitmapSize(b, bh, bw), 1);
  EXPECT_EQ(bw, 4);
  EXPECT_EQ(bh, 2);
  EXPECT_EQ(xlGetBitmapSize(HBITMAP{}, bh, bw), 0);
  HDC d = canvas(10, 10, RGB(9, 9, 9));
  EXPECT_EQ(xlBlitBitmap(d, b, RECT{5, 5, 7, 6}), 1);
  // The 2 x 1 rectangle at (5, 5) takes pixels (0, 0) and (1, 0), so red lands at (6, 5) and
  // column 7 is outside.
  EXPECT_EQ(GetPixel(d, 6, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(d, 7, 5), RGB(9, 9, 9));
  EXPECT_EQ(xlBlitBitmapFrom(d, b, RECT{0, 0, 1, 1}, POINT{3, 1}), 1);
  EXPECT_EQ(GetPixel(d, 0, 0), RGB(0, 255, 0));
  HBITMAP big;
  EXPECT_EQ(xlStretchBitmap(d, 4, 2, RECT{0, 0, 8, 4}, b, big), 1);
  // Doubling spreads source pixel (1, 0) over columns 2 to 3 and rows 0 to 1, and (3, 1) over
  // columns 6 to 7 and rows 2 to 3.
  EXPECT_EQ(pixelOf(big, 2, 0), RGB(255, 0, 0));
  EXPECT_EQ(pixelOf(big, 3, 1), RGB(255, 0, 0));
  EXPECT_EQ(pixelOf(big, 7, 3), RGB(0, 255, 0));
  HBITMAP part;
  ASSERT_EQ(xlCreateCompatibleBitmap(2, 2, d, part), 1);
  EXPECT_EQ(xlCopyBitmapOut(d, b, part, RECT{2, 0, 4, 2}), 1);
  // Source pixel (3, 1) less the rectangle's corner (2, 0) is (1, 1); copied into the corner (6,
  // 2) below, it goes to (7, 3).
  EXPECT_EQ(pixelOf(part, 1, 1), RGB(0, 255, 0));
  EXPECT_EQ(xlCopyBitmapIn(d, part, big, RECT{6, 2, 8, 4}), 1);
  EXPECT_EQ(pixelOf(big, 7, 3), RGB(0, 255, 0));
  // Pixel (0, 0) of d is green since the single-pixel blit above.
  EXPECT_EQ(xlCopyDCToBitmap(d, part, RECT{0, 0, 1, 1}), 1);
  EXPECT_EQ(pixelOf(part, 0, 0), RGB(0, 255, 0));
  // One row of 16 pixels takes two bytes. The highest bit is the leftmost pixel, and a 1 shows as
  // white.
  const uint8_t bits[] = {0x80, 0x00};
  HBITMAP mono;
  ASSERT_EQ(xlCreateMonoBitmap(16, 1, bits, mono), 1);
  EXPECT_EQ(pixelOf(mono, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(pixelOf(mono, 1, 0), RGB(0, 0, 0));
}

// Returning true for WM_INITDIALOG leaves the initial focus to the dialog manager; false for other
// messages asks for their default handling.
intptr_t listDialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// A list that is out of room for more entries.
WNDPROC listProc = nullptr;
// Fails additions alone and passes other messages to listProc, which must hold the list's former
// procedure by then.
LRESULT fullList(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return msg == LB_ADDSTRING ? LB_ERRSPACE : CallWindowProc(listProc, h, msg, wp, lp);
}

TEST_F(Bitmaps, IconsOfIconFilesOnly) {
  TempDir t;
  writeText(t.file("not.ico"), "no icon here\n");
  HWND w = CreateWindowEx(0, "static", "w", WS_VISIBLE, 0, 0, 20, 20, HWND{}, HMENU{}, nullptr, nullptr);
  // Not initialised, so the checks below show that a failed extraction sets a null icon.
  HICON icon;
  EXPECT_EQ(iconExtract(w, t.file("not.ico").c_str(), icon), 0);
  EXPECT_FALSE(icon);
  EXPECT_EQ(iconExtract(w, t.file("missing.ico").c_str(), icon), 0);
  EXPECT_FALSE(icon);
}

TEST_F(Bitmaps, ListBoxAndCheckButtonCalls) {
  // The pop-up list dialog of the resources: list 1101.
  HWND d = CreateDialogParam(GetModuleHandle("gvres"), MAKEINTRESOURCE(1100), nullptr, listDialog, 0);
  ASSERT_TRUE(d);
  EXPECT_EQ(xlListAddString(d, 1101, "Alpha"), 1);
  EXPECT_EQ(xlListAddString(d, 1101, "abcdefghijklmnopqrstuvwxy"), 1);
  // The match ignores case but needs the whole text: "ALPHA" finds the entry and "Alph" does not.
  EXPECT_EQ(xlListSelectExact(d, 1101, "ALPHA"), 1);
  EXPECT_EQ(xlListGetSel(d, 1101), 0);
  EXPECT_EQ(xlListSelectExact(d, 1101, "Alph"), 0);
  SendDlgItemMessage(d, 1101, LB_SETCARETINDEX, 1, 0);
  // Ten characters and the terminator fill bytes 0 to 10; the '#' in byte 11 shows that nothing is
  // written past them.
  char buffer[12];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(xlListGetCaretText(d, 1101, buffer, 10), 0);
  EXPECT_STREQ(buffer, "abcdefghij");
  EXPECT_EQ(buffer[11], '#');
  xlListReset(d, 1101);
  // An emptied list has no caret entry: the result is -1 and the buffer keeps its earlier text.
  EXPECT_EQ(xlListGetCaretText(d, 1101, buffer, 10), -1);
  EXPECT_STREQ(buffer, "abcdefghij");
  EXPECT_EQ(xlListGetSel(d, 1101), LB_ERR);
  // A list that refuses the text: the "System Error" box.
  listProc = xlSetWindowProc(GetDlgItem(d, 1101), fullList);
  testing::internal::CaptureStderr();
  EXPECT_EQ(xlListAddString(d, 1101, "x"), 0);
  std::string refused = testing::internal::GetCapturedStderr();
  EXPECT_NE(refused.find("System Error"), std::string::npos) << refused;
  EXPECT_NE(refused.find("Error Putting String In List Box."), std::string::npos) << refused;
  // Check states through the dialog; a missing item is reported in the error box.
  HWND box = CreateWindowEx(0, "button", "Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, 40, 14, d,
                            HMENU(7), nullptr, nullptr);
  xlCheckDlgButton(d, 7, BST_CHECKED);
  EXPECT_EQ(xlIsDlgButtonChecked(d, 7), 1u);
  xlSetCheck(box, BST_INDETERMINATE);
  EXPECT_EQ(xlIsDlgButtonChecked(d, 7), 2u);
  testing::internal::CaptureStderr();
  // No control has id 8, so the call must fail and name itself in the box.
  xlCheckDlgButton(d, 8, BST_CHECKED);
  std::string error = testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("CheckDlgButton"), std::string::npos) << error;
  RECT out;
  EXPECT_TRUE(xlIntersectRect(RECT{0, 0, 10, 10}, RECT{5, 5, 20, 20}, out));
  EXPECT_EQ(out.left, 5);
  EXPECT_EQ(out.right, 10);
}

}  // namespace
