// Fuzz harness of the display's bitmap readers. The first byte picks the reader: 0 a BMP file
// (xlLoadBitmapFile, then the bitmap blitted), 1 a bitmap text file of either form
// (bitmapTextRead); the rest is the file. The seeds are the damaged BMP headers of the reader's
// tests and small bitmap text files.
#include "graphics/win32/xlib/xlib.h"
#include "platform/win32/winhost.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/bmpfixture.h"

namespace {
struct Ended {};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    fuzz::start();
    for (const bmpfixture::Case& c : bmpfixture::cases()) {
      std::string name = std::string("bmp-") + c.name;
      for (char& ch : name)
        if (ch == ' ') ch = '-';
      fuzz::seed(name, std::string("\0", 1) + c.bytes);
    }
    fuzz::seed("xbm", std::string("\x01", 1) +
                          "#define b_width 16\n#define b_height 2\nstatic char b_bits[] = {\n 0x01, 0x80, 0xff, 0x00};\n");
    fuzz::seed("xbm-tall", std::string("\x01", 1) +
                               "#define b_width 16\n#define b_height 30000\nstatic char b_bits[] = {\n 0x01};\n");
    fuzz::seed("words", std::string("\x01", 1) + "/* Format_version=1, Width=16, Height=2, Depth=1\n */\n\t0xFF00,0x  01\n");
    fuzz::seed("words-huge", std::string("\x01", 1) + "/* Width=32767, Height=32767\n */\n\t0xFF00\n");
    return true;
  }();
  (void)started;
  if (size == 0) return 0;
  winReset();
  winSetEndHook([](const std::string&) { throw Ended{}; });
  winSetConfigText("");
  winSetScriptText("");
  fuzz::writeFile("in.bin", data + 1, size - 1);
  HDC screen = GetDC(HWND{});
  try {
    HBITMAP b;
    int32_t w = 0, h = 0;
    if (data[0] % 2 == 0) {
      if (xlLoadBitmapFile(screen, "in.bin", b, w, h) == 1 && b) xlBlitBitmap(screen, b, RECT{0, 0, 8, 8});
    } else {
      bitmapTextRead("in.bin", b, w, h);
    }
    if (b) DeleteObject(b);
  } catch (const Ended&) {
  } catch (const ProcessEnd&) {
  }
  ReleaseDC(HWND{}, screen);
  return 0;
}
