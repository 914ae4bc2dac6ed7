// picprobe: a windowed command for the end-to-end tests of sliders and picture buttons. It makes
// the form "Picture form" (dialog 7) with five sliders laid out with their labels and a picture
// button showing a bitmap text file it writes itself, prints what it set up, then prints every
// event as "event DIALOG VALUE ACTION" (and "slider N TEXT" for a slider's number) until the
// window input ends.
#include <cstdio>
#include <fstream>

#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "graphics/win32/widgets/picbtn.h"
#include "graphics/win32/widgets/widgets.h"
#include "process/argsys/argsys.h"

namespace {
constexpr int32_t kForm = 7;
constexpr int16_t kButton = 11;

struct SliderSpec {
  int16_t number;
  int32_t integer;
  float minimum, maximum, step, value;
  int32_t length;
  bool disabled;
};

constexpr SliderSpec kSliders[] = {
    {5, 0, 0.0f, 1.0f, 0.1f, 0.35f, 30, false},
    {6, 0, -5.0f, 5.0f, 1.0f, -1.0f, 30, false},
    {8, 1, 1.0f, 10.0f, 2.0f, 9.0f, 30, false},
    {9, 1, 0.0f, 100.0f, 1.0f, 50.0f, 3, false},
    {10, 1, 1.0f, 10.0f, 1.0f, 3.0f, 30, true},
};

void printSlider(int16_t number) {
  char text[64] = "";
  sliderGetText(kForm, number, text, sizeof text);
  std::printf("slider %d %s\n", number, text);
}

void makeSlider(const SliderSpec& s, int32_t row) {
  if (ctlCreate(10, kForm, s.number, "", 0, -1, -1, -1, -1) != 1 ||
      sliderCreate(kForm, s.number, s.integer, s.minimum, s.maximum, s.step, s.minimum) != 1) {
    std::printf("slider %d not made\n", s.number);
    return;
  }
  int16_t low = dlgIdMapAdd(kForm, s.number, 2), high = dlgIdMapAdd(kForm, s.number, 3);
  if (sliderLayoutWithLabels(kForm, low, high, s.number, row, 1, s.length) != 1) std::printf("slider %d not laid out\n", s.number);
  if (s.disabled) {
    sliderSetValue(kForm, s.number, s.value);
    ctlEnable(kForm, s.number, 0);
    sliderSetValue(kForm, s.number, s.maximum);
  } else {
    sliderSetValue(kForm, s.number, s.value);
  }
  HWND lowWindow, highWindow, bar;
  char a[32] = "", b[32] = "";
  ctlWindow(kForm, low, lowWindow);
  ctlWindow(kForm, high, highWindow);
  ctlWindow(kForm, s.number, bar);
  GetWindowText(lowWindow, a, sizeof a);
  GetWindowText(highWindow, b, sizeof b);
  RECT r;
  GetClientRect(bar, &r);
  HFONT font;
  int16_t cw = 0, ch = 0;
  dlgGetFont(kForm, font, cw, ch);
  float value = 0;
  sliderGetValue(kForm, s.number, value);
  std::printf("labels %d %s %s bar %d cw %d value %g\n", s.number, a, b, static_cast<int>(r.right), cw,
              static_cast<double>(value));
  printSlider(s.number);
}

// A 16 x 8 picture all of ink.
void writeFace(const char* path) {
  std::ofstream f(path);
  f << "#define face_width 16\n#define face_height 8\nstatic char face_bits[] = {\n";
  for (int i = 0; i < 16; ++i) f << " 0xff,";
  f << "\n};\n";
}
}  // namespace

int main() {
  AENTER(databaseLinkSteps());
  ARGRCV();
  ARGEND();
  dlgCreate(kForm, "Picture form", "MS Sans Serif", 10, WS_VISIBLE, RECT{0, 0, 250, 140});
  int32_t row = 1;
  for (const SliderSpec& s : kSliders) makeSlider(s, row++);
  writeFace("face.xbm");
  ctlCreate(5, kForm, kButton, "", 0, 200, 100, 240, 120);
  if (picBtnCreate(kForm, kButton, "face.xbm", 1) != 1) std::printf("button not made\n");
  HWND dialog, button;
  dlgWindow(kForm, dialog);
  ctlWindow(kForm, kButton, button);
  RECT d, b;
  GetWindowRect(dialog, &d);
  GetWindowRect(button, &b);
  std::printf("button at %d %d size %d %d\n", static_cast<int>(b.left - d.left), static_cast<int>(b.top - d.top),
              static_cast<int>(b.right - b.left), static_cast<int>(b.bottom - b.top));
  std::fflush(stdout);
  for (;;) {
    int32_t id = 0;
    int16_t value = 0, action = 0;
    dlgWaitEvent(id, value, action);
    std::printf("event %d %d %d\n", id, value, action);
    Slider* s = nullptr;
    if (sliderFind(kForm, value, s) == 1) printSlider(value);
    std::fflush(stdout);
  }
}
