// dlgprobe: a windowed command for the end-to-end tests of the dialogs. It makes the form
// "Probe form" (dialog 7) with a control of every class-table row, and the plain dialogs
// "Second" (8) and "Third" (9), then prints every event that the modal wait returns as
// "event DIALOG VALUE ACTION" until the window input ends.
#include <cstdio>

#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "graphics/win32/widgets/widgets.h"
#include "process/argsys/argsys.h"

namespace {
constexpr int32_t kForm = 7;

struct FormField {
  int cls;
  int16_t number;
  const char* text;
  uint32_t style;
  RECT rect;  // dialog units; -1 for the row's default size
};

// Radio group 4 has its further members under automatic ids 601 and 602, made in between.
constexpr FormField kFields[] = {
    {0, 1, "Push", 0, {4, 4, -1, -1}},
    {1, 2, "OK", 0, {90, 4, -1, -1}},
    {2, 3, "Check", 0, {4, 24, -1, -1}},
    {3, 4, "One", WS_GROUP, {4, 42, 40, 56}},
    {4, 5, "Group", 0, {130, 24, 178, 64}},
    {5, 6, "", 0, {180, 24, -1, -1}},
    {6, 7, "Label", 0, {4, 60, -1, -1}},
    {7, 8, "", 0, {4, 78, 80, 94}},
    {8, 9, "", 0, {90, 78, -1, -1}},
    {9, 10, "", 0, {140, 78, 148, 118}},
    {10, 11, "", 0, {4, 100, 80, 108}},
    {11, 12, "", 0, {160, 78, 200, 118}},
    {12, 13, "", 0, {204, 78, 236, 118}},
};

void make(const FormField& f) {
  Status16 s = ctlCreate(f.cls, kForm, f.number, f.text, f.style, f.rect.left, f.rect.top, f.rect.right, f.rect.bottom);
  if (s != 1) std::printf("control %d not made: %d\n", f.number, s);
}
}  // namespace

int main() {
  AENTER(databaseLinkSteps());
  ARGRCV();
  ARGEND();
  dlgCreate(8, "Second", nullptr, 0, WS_VISIBLE, RECT{300, 10, 400, 60});
  dlgCreate(9, "Third", nullptr, 0, WS_VISIBLE, RECT{300, 70, 400, 120});
  dlgCreate(kForm, "Probe form", "MS Sans Serif", 10, WS_VISIBLE, RECT{0, 0, 250, 140});
  for (const FormField& f : kFields) {
    make(f);
    if (f.number == 4) {
      make(FormField{3, dlgIdMapAdd(kForm, 4, 2), "Two", 0, {44, 42, 84, 56}});
      make(FormField{3, dlgIdMapAdd(kForm, 4, 3), "Three", 0, {84, 42, 124, 56}});
    }
  }
  HWND list;
  ctlWindow(kForm, 9, list);
  for (const char* e : {"alpha", "beta"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
  for (;;) {
    int32_t dialog = 0;
    int16_t value = 0, action = 0;
    dlgWaitEvent(dialog, value, action);
    std::printf("event %d %d %d\n", dialog, value, action);
    std::fflush(stdout);
  }
}
