// fldprobe: a windowed command for the end-to-end tests of form fields. Through the forms
// bridge's entries it makes the form "Field form" (dialog 5) with a field of every kind, the
// radio and list choices taken from the interpreter's list buffer, and the plain dialog "Tool
// form" (6) with a toolbar; it prints what the set-up calls answered, shows the form, then
// prints every pick as "event DIALOG VALUE ACTION". Command 99 prints every field's value as
// "value CONTROL STATUS NUMBER [TEXT]", 98 sets the message line to "Saved", 97 disables it.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "dbms/dbms.h"
#include "gavlib/aexit/aexit.h"
#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/fmentry.h"
#include "graphics/win32/widgets/statline.h"
#include "graphics/win32/widgets/toolbar.h"
#include "graphics/win32/widgets/widgets.h"
#include "process/argsys/argsys.h"
#include "zml/funsys/funsys.h"
#include "zml/zml/callset.h"

namespace {
constexpr int32_t kForm = 5, kTools = 6;

struct FieldRow {
  int32_t kind, control;
  const char* text;
  float a, b, c;
  int32_t limit, length, row, column, flag;
};

// Control numbers 1 to 15; 12 and 13 are the kinds that make nothing.
constexpr FieldRow kFields[] = {
    {1, 1, "start", 0, 0, 0, 30, 20, 1, 1, 0},
    {2, 2, "Label", 0, 0, 0, 0, 8, 1, 30, 0},
    {4, 3, "Go", 0, 0, 0, 0, 6, 2, 1, 0},
    {5, 4, "", 0, 0, 0, 20, 10, 2, 12, 0},
    {6, 5, "", 0, 10, 1, 0, 20, 3, 1, 1},
    {7, 6, "", 3, 0, 0, 0, 0, 4, 1, 0},
    {8, 7, "face.xbm", 0, 2, 0, 0, 4, 5, 1, 0},
    {10, 8, "", 3, 4, 0, 0, 12, 7, 1, 0},
    {12, 9, "face.xbm", 0, 2, 0, 0, 4, 5, 20, 0},
    {13, 10, "", 0, 0, 0, 0, 0, 3, 30, 0},
    {15, 11, "Ready", 0, 0, 0, 0, 0, 0, 0, 0},
    {9, 12, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {11, 13, "", 0, 0, 0, 0, 0, 0, 0, 0},
    {10, 14, "", 0, 3, 0, 0, 12, 7, 20, 0},
    {7, 15, "", 2.9f, 0, 0, 0, 0, 12, 1, 0},
};

void putList(std::initializer_list<const char*> texts) {
  LSTCLR();
  int32_t n = 1;
  for (const char* t : texts) lstputC(t, n++, 128);
}

void create(const FieldRow& f) {
  if (f.control == 6) putList({"Alpha", "Beta", "Gamma"});
  if (f.control == 8) putList({"north", "south", "east"});
  if (f.control == 15) putList({"Yes", "No", "Maybe"});
  auto len = static_cast<int32_t>(std::strlen(f.text));
  // The form engine sets the status to 0 first; 5 shows what a kind leaves alone.
  int32_t status = f.kind == 9 ? 5 : 0;
  fmCreateField(kForm, CText(f.text, static_cast<size_t>(len)), len, CText("", 0), 0, f.limit, f.length, f.a, f.b,
                f.c, f.column, f.row, f.kind, f.flag, f.control, status);
  std::printf("create %d kind %d status %d\n", f.control, f.kind, status);
}

void set(int32_t control, const char* text, int32_t number) {
  int32_t status = 0;
  fmSetFieldValue(CText(text, std::strlen(text)), number, control, kForm, status);
  std::printf("set %d %s status %d\n", control, text, status);
}

void printValues() {
  for (const FieldRow& f : kFields) {
    char text[41];
    std::memset(text, ' ', sizeof text);
    int32_t length = 40, status = 0;
    fmGetFieldValue(Text(text, 40), length, f.control, kForm, status);
    std::string shown = status == 0 && length >= 0 && length <= 40 ? std::string(text, static_cast<size_t>(length)) : "";
    if (f.kind == 7 || f.kind == 13) shown.clear();
    std::printf("value %d %d %d %s\n", f.control, status, length, shown.c_str());
  }
  for (int32_t control : {1, 8, 14}) {
    int32_t position = 55, status = 0;
    fmGetListSelection(position, control, kForm, status);
    std::printf("selection %d %d %d\n", control, status, position);
  }
}

// A 16 x 8 picture all of ink.
void writeFace(const char* path) {
  std::ofstream f(path);
  f << "#define face_width 16\n#define face_height 8\nstatic char face_bits[] = {\n";
  for (int i = 0; i < 16; ++i) f << " 0xff,";
  f << "\n};\n";
}

void printPlacement(int32_t dialog, const char* name, HWND child) {
  HWND w;
  dlgWindow(dialog, w);
  RECT wr, cr, sr{};
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  if (child) xlGetChildRect(child, sr);
  std::printf("%s client %d %d size %d %d child %d %d %d %d\n", name, static_cast<int>(origin.x - wr.left),
              static_cast<int>(origin.y - wr.top), static_cast<int>(cr.right), static_cast<int>(cr.bottom),
              static_cast<int>(sr.left), static_cast<int>(sr.top), static_cast<int>(sr.right),
              static_cast<int>(sr.bottom));
}

HWND statusWindow() {
  StatusLine* s = nullptr;
  return statusLineFind(kForm, s) == 1 ? s->window : HWND{};
}
}  // namespace

int main() {
  AENTER(databaseLinkSteps());
  ARGRCV();
  ARGEND();
  ZMLREG();
  writeFace("face.xbm");
  const int32_t placement[7] = {0, 0, 0, 0, 0, 0, 0}, size[3] = {0, 0, 0};
  int32_t status = 0, rows = 12, columns = 40, menu = 0, titleLength = 10;
  fmCreateDialog(rows, columns, kForm, CText("Field form", 10), titleLength, placement, size, status, menu);
  std::printf("dialog status %d\n", status);
  for (const FieldRow& f : kFields) create(f);
  int16_t member = 0;
  Status16 second = dlgIdMapFind(kForm, 15, 2, member);
  Status16 third = dlgIdMapFind(kForm, 15, 3, member);
  std::printf("radio 15 members %d %d\n", second, third);
  int16_t radioThird = 0;
  dlgIdMapFind(kForm, 6, 3, radioThird);
  std::printf("radio 6 third %d\n", radioThird);
  // The list has north selected: a text it lacks keeps that.
  set(10, "", 5);
  set(5, "abc", 3);
  set(8, "nowhere", 7);
  set(4, "pa ss word", 10);
  std::printf("status line again %d\n", statusLineCreate(kForm, 40, nullptr, -1, "second"));
  statusLineSetFont(kForm, "MS Sans Serif", 8);
  int16_t height = 0, id = 0;
  statusLineHeight(kForm, height);
  statusLineControlId(kForm, id);
  std::printf("status line height %d id %d\n", height, id);
  printValues();
  std::fflush(stdout);
  fmShow();

  dlgCreate(kTools, "Tool form", "MS Sans Serif", 8, WS_VISIBLE, RECT{0, 0, 120, 80});
  Status16 first = toolbarCreate(kTools, 70, 30);
  Status16 again = toolbarCreate(kTools, 71, 20);
  std::printf("toolbar %d again %d\n", first, again);
  height = 5;
  id = 5;
  Status16 heightStatus = statusLineHeight(kTools, height);
  Status16 idStatus = statusLineControlId(kTools, id);
  std::printf("tool form status line %d %d height %d id %d\n", heightStatus, idStatus, height, id);
  HWND bar{};
  toolbarWindow(kTools, bar);
  printPlacement(kForm, "form", statusWindow());
  printPlacement(kTools, "tools", bar);
  std::fflush(stdout);
  for (;;) {
    int32_t value = 0, dialog = 0, action = 0;
    fmWaitPick(value, dialog, action);
    std::printf("event %d %d %d\n", dialog, value, action);
    if (dialog == kForm && value == 99) printValues();
    if (dialog == kForm && value == 98) set(11, "Saved", 5);
    if (dialog == kForm && value == 97) EnableWindow(statusWindow(), FALSE);
    if (dialog == kTools) printPlacement(kTools, "tools", bar);
    std::fflush(stdout);
  }
}
