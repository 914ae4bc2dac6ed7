// Raster images on canvases of substitute windows, on a true-colour display and on the 256-entry
// palette device: DIB headers, masks and their rows, what a masked image leaves alone, the image
// colours, failures that give back what they took, and blits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/win32/driver/canvastesting.h"
#include "graphics/win32/driver/colortable.h"
#include "graphics/win32/driver/image.h"
#include "graphics/win32/driver/palette.h"

namespace {
// Checks raster images by reading back what they leave behind: header fields, mask bytes, canvas
// pixels and the number of live GDI objects. The display differs from test to test, so the canvas
// is set up by a helper that takes the display configuration and not by the fixture's own set-up
// step. That helper also selects the canvas, which image creation depends on. Tests that loop over
// displays end the canvas after each pass before starting the next.
LRESULT ownProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

class Image : public ::testing::Test {
 protected:
  // Tests that loop have already ended their last canvas, so for them canvasTestEnd runs a second
  // time here.
  void TearDown() override {
    palReset();
    colorTableReset();
    canvasTestEnd();
  }
  // A 64 x 48 canvas on the display of the configuration, the palette set up for it.
  void start(const char* config) {
    palReset();
    colorTableReset();
    canvasTestStart(config, "ImgCanvas", ownProc);
    // The helper gives a black canvas; the test that needs a white one does its own set-up.
    sysSetCanvasBlack(1);
    frame = CreateWindowEx(0, "ImgCanvas", "Frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
    ASSERT_EQ(palInit(frame), 1);
    canvas = CreateWindowEx(0, "ImgCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, 64, 48, frame, nullptr, nullptr,
                            nullptr);
    ASSERT_EQ(canvasCreate(canvas, 1, kCanvasOrdinary, 0), 1);
    // imageCreate takes the window of the current canvas, so the canvas has to be selected before
    // any image is made.
    ASSERT_EQ(canvasSelect(1), 1);
  }
  void paintClient(COLORREF colour) {
    HDC dc = GetDC(canvas);
    RECT all{0, 0, 64, 48};
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &all, b);
    DeleteObject(b);
    ReleaseDC(canvas, dc);
  }
  // Pixels are stored row by row, so (x, y) is found at y * 64 + x.
  std::vector<COLORREF> client() {
    std::vector<COLORREF> out;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) out.push_back(clientPixel(canvas, x, y));
    return out;
  }
  HWND frame{}, canvas{};
};

TEST_F(Image, HeadersFollowTheDisplay) {
  struct Case {
    const char* config;
    int32_t bytes;
    WORD bits;
    DWORD used;
    LONG perMetre;
  };
  // The 552 bytes are the 40 of the header plus 256 indices of two bytes. The last column is the
  // resolution per metre with the fraction cut off: 120 times 39.37 gives 4724.
  const Case cases[] = {
      {"palette on\n", 552, 8, 256, 3779},
      {"", 40, 24, 0, 3779},
      {"dpi 120\n", 40, 24, 0, 4724},
  };
  for (const Case& c : cases) {
    start(c.config);
    // Counted before the image is made and compared after it is destroyed, so a device context or
    // bitmap that is kept back shows up as a difference.
    int objects = winGdiObjectCount();
    ImageRecord* img = nullptr;
    ASSERT_EQ(imageCreate(17, 5, img), 1) << c.config;
    EXPECT_EQ(img->headerBytes, c.bytes);
    const BITMAPINFOHEADER& h = img->header->bmiHeader;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 17);
    EXPECT_EQ(h.biHeight, -5);
    EXPECT_EQ(h.biBitCount, c.bits);
    EXPECT_EQ(h.biClrUsed, c.used);
    EXPECT_EQ(h.biClrImportant, c.used);
    EXPECT_EQ(h.biXPelsPerMeter, c.perMetre);
    EXPECT_EQ(h.biYPelsPerMeter, c.perMetre);
    EXPECT_EQ(h.biSizeImage, static_cast<DWORD>(5 * imageRowBytes(17, c.bits)));
    if (c.bytes == 552) {
      // The index table starts right behind the 40 header bytes, and each entry must hold its own
      // number.
      const auto* idx = reinterpret_cast<const uint8_t*>(img->header) + 40;
      for (uint16_t i = 0; i < 256; ++i) {
        uint16_t v = 0;
        std::memcpy(&v, idx + 2 * i, 2);
        ASSERT_EQ(v, i);
      }
    }
    EXPECT_EQ(imageDestroy(img), 1);
    EXPECT_EQ(winGdiObjectCount(), objects) << c.config;
    canvasTestEnd();
  }
}

TEST_F(Image, MaskRowsAreWholeWordsAndFollowTheRowPadding) {
  // 8 bits a pixel: rows of 17 bytes padded to 20; pixel (16, 1) and (0, 2) are set.
  for (const char* config : {"palette on\n", ""}) {
    start(config);
    ImageRecord* img = nullptr;
    ASSERT_EQ(imageCreate(17, 3, img), 1);
    // A row is 20 bytes at 8 bits and 52 at 24, so a mask that skipped the padding would read the
    // second and third rows from the wrong place.
    int32_t bytesPerPixel = img->bitsPerPixel / 8, row = imageRowBytes(17, img->bitsPerPixel);
    std::vector<uint8_t> rows(static_cast<size_t>(3 * row), 0);
    // The first byte of pixel (16, 1) is set here and the last byte of pixel (0, 2) below. At 24
    // bits this shows that one non-zero byte anywhere in a pixel is enough.
    rows[static_cast<size_t>(row + 16 * bytesPerPixel)] = 9;
    rows[static_cast<size_t>(2 * row + bytesPerPixel - 1)] = 9;
    imageSetBits(img, rows.data());
    ASSERT_EQ(imageSetMask(img, RECT{0, 0, 17, 3}, 1, 0), 1);
    // 17 pixels take two 16-bit words: rows of 32 bits.
    EXPECT_EQ(img->maskBits[4 + 2], 0x80);
    // Mask rows are 4 bytes long, so row 2 starts at byte 8, and its first pixel is the top bit.
    EXPECT_EQ(img->maskBits[8], 0x80);
    // Together with bytes 6 and 8 these are all 12 bytes of the three rows, so no other bit may be
    // set.
    for (int i : {0, 1, 2, 3, 4, 5, 7, 9, 10, 11}) EXPECT_EQ(img->maskBits[i], 0) << config << i;
    EXPECT_EQ(bitmapPixelOf(img->maskBitmap, 16, 1), RGB(255, 255, 255));
    EXPECT_EQ(bitmapPixelOf(img->maskBitmap, 0, 2), RGB(255, 255, 255));
    EXPECT_EQ(bitmapPixelOf(img->maskBitmap, 15, 1), RGB(0, 0, 0));
    EXPECT_EQ(imageDestroy(img), 1);
    canvasTestEnd();
  }
}

TEST_F(Image, AMaskedImageLeavesPixelsOfValueZeroAlone) {
  start("");
  paintClient(RGB(10, 200, 30));
  ImageRecord* img = nullptr;
  ASSERT_EQ(imageCreate(8, 4, img), 1);
  int32_t row = imageRowBytes(8, 24);
  std::vector<uint8_t> rows(static_cast<size_t>(4 * row), 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x)
      if ((x + y) % 3 == 0) rows[static_cast<size_t>(y * row + 3 * x + 2)] = 255;  // red, stored BGR
  imageSetBits(img, rows.data());
  ASSERT_EQ(imageSetMask(img, RECT{0, 0, 8, 4}, 1, 0), 1);
  // Taken after the mask is made and before the image is shown, so that differences come from the
  // showing alone.
  std::vector<COLORREF> before = client();
  ASSERT_EQ(imageShow(img, RECT{5, 6, 13, 10}, 1), 1);
  std::vector<COLORREF> after = client();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      size_t at = static_cast<size_t>(y * 64 + x);
      bool inside = x >= 5 && x < 13 && y >= 6 && y < 10;
      // The pattern is counted from the image's corner, so the canvas position is first moved back
      // by (5, 6).
      bool set = inside && (x - 5 + y - 6) % 3 == 0;
      EXPECT_EQ(after[at], set ? RGB(255, 0, 0) : before[at]) << x << "," << y;
    }
  // Another mode shows the mask colour where the image has pixels.
  ASSERT_EQ(imageSetMask(img, RECT{0, 0, 8, 4}, 0, RGB(0, 0, 255)), 1);
  ASSERT_EQ(imageShow(img, RECT{20, 20, 28, 24}, 1), 1);
  // Canvas point (20, 20) is image pixel (0, 0), which has a value and takes the mask colour. Its
  // neighbour (21, 20) is pixel (1, 0) with value zero and keeps the paint.
  EXPECT_EQ(clientPixel(canvas, 20, 20), RGB(0, 0, 255));
  EXPECT_EQ(clientPixel(canvas, 21, 20), before[20 * 64 + 21]);
  // Unmasked, every pixel is the image's.
  ASSERT_EQ(imageShow(img, RECT{40, 30, 48, 34}, 0), 1);
  // This is image pixel (1, 0) again: unmasked, its zero value covers the paint with black.
  EXPECT_EQ(clientPixel(canvas, 41, 30), RGB(0, 0, 0));
  EXPECT_EQ(imageDestroy(img), 1);
}

TEST_F(Image, OnAWhiteIndexedCanvasPixelsOfValueZeroStayTransparent) {
  // Entry 0 of the palette is the background: white here.
  palReset();
  colorTableReset();
  canvasTestStart("palette on\n", "ImgCanvas", ownProc);
  sysSetCanvasBlack(0);
  // Set before palInit and the canvas creation, so that both run with the white background in
  // force.
  setenv("CANVASCOLOR", "white", 1);
  frame = CreateWindowEx(0, "ImgCanvas", "Frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                         nullptr);
  ASSERT_EQ(palInit(frame), 1);
  canvas = CreateWindowEx(0, "ImgCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, 64, 48, frame, nullptr, nullptr, nullptr);
  ASSERT_EQ(canvasCreate(canvas, 1, kCanvasOrdinary, 0), 1);
  ASSERT_EQ(canvasSelect(1), 1);
  // Blue differs from both the white of entry 0 and the red of entry 2. If value 0 were ORed in as
  // white, the pixels meant to stay blue would turn white.
  paintClient(RGB(0, 0, 255));
  ImageRecord* img = nullptr;
  ASSERT_EQ(imageCreate(4, 1, img), 1);
  const uint8_t rows[4] = {0, 2, 0, 2};  // entry 2 is red
  imageSetBits(img, rows);
  ASSERT_EQ(imageSetMask(img, RECT{0, 0, 4, 1}, 1, 0), 1);
  ASSERT_EQ(imageShow(img, RECT{10, 10, 14, 11}, 1), 1);
  EXPECT_EQ(clientPixel(canvas, 10, 10), RGB(0, 0, 255));
  EXPECT_EQ(clientPixel(canvas, 11, 10), RGB(255, 0, 0));
  EXPECT_EQ(clientPixel(canvas, 12, 10), RGB(0, 0, 255));
  EXPECT_EQ(imageDestroy(img), 1);
  // The environment outlives the test, so the colour is removed for those that follow.
  unsetenv("CANVASCOLOR");
}

TEST_F(Image, SixteenImageColoursOnBothDisplays) {
  uint8_t r[16], g[16], b[16];
  for (int i = 0; i < 16; ++i) {
    r[i] = static_cast<uint8_t>(i * 17);
    g[i] = static_cast<uint8_t>(255 - i * 13);
    // The factor 71 runs past 255 from i = 4 on, where 284 wraps to 28, so blue does not rise in
    // step with red.
    b[i] = static_cast<uint8_t>((i * 71) % 256);
  }
  // True colour: plain RGB values.
  start("");
  int32_t colours[16];
  allocate_9999_image_colors(16, colours, r, g, b);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(colours[i], static_cast<int32_t>(RGB(r[i], g[i], b[i]))) << i;
  canvasTestEnd();
  // Palette device: the entries colorNearest finds, and shown as those entries' colours.
  start("palette on\n");
  allocate_9999_image_colors(16, colours, r, g, b);
  ImageRecord* img = nullptr;
  ASSERT_EQ(imageCreate(16, 1, img), 1);
  std::vector<uint8_t> rows(16);
  for (int i = 0; i < 16; ++i) {
    float d = 0;
    int32_t nearest = colorNearest(r[i], g[i], b[i], d);
    ASSERT_GE(nearest, 0);
    // The added value is the flag that PALETTEINDEX sets in a COLORREF; the low byte is the entry
    // number.
    EXPECT_EQ(colours[i], nearest + 0x01000000) << i;
    // The low byte alone goes into the row, since a pixel of an 8-bit image is the number of its
    // palette entry.
    rows[static_cast<size_t>(i)] = static_cast<uint8_t>(colours[i] & 0xFF);
  }
  imageSetBits(img, rows.data());
  ASSERT_EQ(imageShow(img, RECT{0, 0, 16, 1}, 0), 1);
  PALETTEENTRY e[256];
  ASSERT_EQ(GetPaletteEntries(palHandle(), 0, 256, e), 256u);
  for (int i = 0; i < 16; ++i) {
    const PALETTEENTRY& p = e[colours[i] & 0xFF];
    // Matches only if the image's index table maps each value to the entry of the same number.
    EXPECT_EQ(clientPixel(canvas, i, 0), RGB(p.peRed, p.peGreen, p.peBlue)) << i;
  }
  EXPECT_EQ(imageDestroy(img), 1);
}

TEST_F(Image, FailuresGiveBackWhatTheyTook) {
  for (const char* config : {"", "palette on\n"}) {
    for (const char* api : {"CreateCompatibleDC", "CreateCompatibleBitmap", "GetDC"}) {
      start(config);
      int before = winGdiObjectCount();
      // The three calls fail at different depths: GetDC before anything is taken,
      // CreateCompatibleDC with the window's context held, and CreateCompatibleBitmap with memory
      // contexts held as well.
      winFailNext(api, ERROR_NOT_ENOUGH_MEMORY);
      ImageRecord* img = nullptr;
      EXPECT_EQ(imageCreate(8, 8, img), 0) << api;
      EXPECT_EQ(img, nullptr);
      EXPECT_EQ(winGdiObjectCount(), before) << config << api;
      // The list was made for this one image, so it has to disappear with the failed attempt.
      EXPECT_EQ(objListFind(kImageList), nullptr);
      canvasTestEnd();
    }
  }
  start("");
  ImageRecord* img = nullptr;
  ASSERT_EQ(imageCreate(4, 4, img), 1);
  // No rows: nothing is shown.
  EXPECT_EQ(imageShow(img, RECT{0, 0, 4, 4}, 0), 0);
  EXPECT_EQ(imageDestroy(nullptr), 0);
  EXPECT_EQ(imageShow(nullptr, RECT{0, 0, 4, 4}, 0), 0);
  EXPECT_EQ(imageDestroy(img), 1);
}

TEST_F(Image, BlitsReachTheWindowAndTheBacking) {
  start("");
  HBITMAP backing{};
  ASSERT_EQ(canvasGetBitmap(canvas, backing), 1);
  ASSERT_TRUE(backing);
  HDC dc = GetDC(canvas);
  HBITMAP source = CreateCompatibleBitmap(dc, 4, 4);
  ReleaseDC(canvas, dc);
  HDC m = CreateCompatibleDC(HDC{});
  HGDIOBJ old = SelectObject(m, source);
  SetPixel(m, 1, 1, RGB(1, 2, 3));
  // A bitmap can be selected into one device context at a time, so it is taken out here before
  // imageBlit selects it into its own.
  SelectObject(m, old);
  DeleteDC(m);
  int before = winGdiObjectCount();
  // Source point (1, 1) lands on (10, 10), and the 3 x 3 area just fits into the 4 x 4 bitmap.
  EXPECT_EQ(imageBlit(canvas, source, 10, 10, 3, 3, 1, 1, SRCCOPY, 1, backing), 1);
  EXPECT_EQ(clientPixel(canvas, 10, 10), RGB(1, 2, 3));
  // The backing shows the pixel at the same coordinates as the window, so no client-size shift is
  // applied here.
  EXPECT_EQ(bitmapPixelOf(backing, 10, 10), RGB(1, 2, 3));
  // The device contexts that the blit made for the source and the backing must be gone again.
  EXPECT_EQ(winGdiObjectCount(), before);
  DeleteObject(source);
}
}  // namespace
