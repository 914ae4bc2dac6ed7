// symprobe: a windowed command for the end-to-end tests of symbol lists. Through the forms
// bridge's entries it makes the form "Symbol form" (dialog 7) with a scrolling symbol list
// (kind 20, control 1) and a one-row list (kind 30, control 2) and prints what the set-up
// answered and each list's scrolled canvas ("canvas CONTROL scrolling MAX width WIDTH height
// HEIGHT id ID window W hidden W", the widths of the visible and the hidden window). The first ScrollWindowEx call after that fails, so that it shows its error box
// on standard error. It prints every pick as "event DIALOG VALUE ACTION"; command 99 prints each
// list's offset as "offset CONTROL Y".
#include <cstdio>
#include <cstring>

#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/widgets/fmentry.h"
#include "graphics/win32/widgets/widgets.h"
#include "platform/win32/winhost.h"
#include "process/argsys/argsys.h"

namespace {
constexpr int32_t kForm = 7;

void create(int32_t control, int32_t kind, int32_t limit, int32_t row) {
  int32_t status = 0;
  fmCreateField(kForm, CText("symbols", 7), 7, CText("", 0), 0, limit, 20, 0, 0, 0, 1, row, kind, 0, control, status);
  std::printf("create %d kind %d status %d\n", control, kind, status);
}

ScrollCanvasRecord* record(int16_t control) {
  HWND w{};
  dlgWindow(kForm, w);
  ScrollCanvasRecord* r = nullptr;
  return bmscrlFind(w, control, r) == 1 ? r : nullptr;
}

void printCanvas(int16_t control) {
  ScrollCanvasRecord* r = record(control);
  if (!r) {
    std::printf("canvas %d none\n", control);
    return;
  }
  RECT visible{}, canvas{};
  GetWindowRect(r->visible, &visible);
  GetWindowRect(r->canvas, &canvas);
  std::printf("canvas %d scrolling %d max %d width %d height %d id %d window %d hidden %d\n", control, r->scrolling,
              r->maximum, r->width, r->height, r->id, static_cast<int>(visible.right - visible.left),
              static_cast<int>(canvas.right - canvas.left));
}

void printOffsets() {
  for (int16_t control : {int16_t{1}, int16_t{2}}) {
    ScrollCanvasRecord* r = record(control);
    std::printf("offset %d %d\n", control, r ? r->yOffset : -1);
  }
}
}  // namespace

int main() {
  AENTER(databaseLinkSteps());
  ARGRCV();
  ARGEND();
  const int32_t placement[7] = {0, 0, 0, 0, 0, 0, 0}, size[3] = {0, 0, 0};
  int32_t status = 0, rows = 10, columns = 30, menu = 0, titleLength = 11;
  fmCreateDialog(rows, columns, kForm, CText("Symbol form", 11), titleLength, placement, size, status, menu);
  std::printf("dialog status %d\n", status);
  create(1, 20, 4, 1);
  create(2, 30, 0, 7);
  for (int32_t control : {1, 2}) {
    char text[11];
    std::memset(text, ' ', sizeof text);
    int32_t length = 10, got = 0;
    fmGetFieldValue(Text(text, 10), length, control, kForm, got);
    std::printf("value %d %d %d %.*s\n", control, got, length, got == 0 && length >= 0 && length <= 10 ? length : 0,
                text);
  }
  printCanvas(1);
  printCanvas(2);
  std::fflush(stdout);
  fmShow();
  winFailNext("ScrollWindowEx", 5);
  for (;;) {
    int32_t value = 0, dialog = 0, action = 0;
    fmWaitPick(value, dialog, action);
    std::printf("event %d %d %d\n", dialog, value, action);
    if (dialog == kForm && value == 99) printOffsets();
    std::fflush(stdout);
  }
}
