// Forms bridge fields: each field of a form becomes a control by its kind, and values are set
// and read by the class of the control that shows them. Texts that a field shows are first
// translated in message domain 3.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gavlib/mapsys/mapsys.h"
#include "graphics/win32/widgets/bridge.h"
#include "graphics/win32/widgets/ctlkinds.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/widgets/picbtn.h"
#include "graphics/win32/widgets/statline.h"
#include "platform/gvbase/field.h"
#include "platform/gvbase/i18n.h"

namespace {
// Field kinds of the form engine.
enum FormFieldKind : int32_t {
  // A value absent from this list makes frmCreateField answer kFrmFailed; kNone is no error, but
  // it makes no control either and leaves the status as it was.
  kInput = 1, kDisplay = 2, kDisplay2 = 3, kButton = 4, kNoEcho = 5, kSlider = 6, kRadio = 7, kOwnerDraw = 8,
  kNone = 9, kList = 10, kIconList = 12, kCheckBox = 13, kMessageLine = 15, kSymbolList = 20, kSymbolRow = 30
};
// Field control classes: class-table rows, the status line and symbol lists.
enum FieldClass : int32_t {
  // kBitmapListRow and kStatusClass share the value 11. frmFieldClass keeps them apart by turning
  // a table row of 11 into kSymbolClass, so an 11 that comes out of it means the status line.
  kCheckClass = 2, kRadioClass = 3, kOwnerDrawClass = 5, kTextClass = 6, kEditClass = 7, kListClass = 8,
  kSliderClass = 10, kBitmapListRow = 11, kStatusClass = 11, kSymbolClass = 20
};
constexpr int32_t kTextLimit = 2047;
constexpr int32_t kSymbolSetOf20 = 1, kSymbolSetOf30 = 2;

// The text in message domain 3, as the field shows it.
std::string translated(const char* text) {
  std::string t = text ? text : "";
  // The cut must come before the copy below, since the buffer has room for exactly kTextLimit
  // characters.
  if (t.size() > static_cast<size_t>(kTextLimit)) t.resize(static_cast<size_t>(kTextLimit));
  I18NDOM(3);
  // The whole blank-filled buffer is handed over, not just the used part, so a translation may be
  // longer than its source.
  std::string buffer(static_cast<size_t>(kTextLimit), ' ');
  std::copy(t.begin(), t.end(), buffer.begin());
  auto n = static_cast<int32_t>(t.size());
  I18NSUB(Text(buffer.data(), buffer.size()), n);
  // The length is clamped because a negative n, cast to size_t, would ask resize for an enormous
  // string.
  buffer.resize(static_cast<size_t>(std::clamp<int32_t>(n, 0, kTextLimit)));
  return buffer;
}

// Saturates instead of wrapping: 70000 becomes 32767, where a plain cast would give 4464 and could
// hit another control's number.
int16_t number16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }
int32_t truncated(float v) {
  // Written as a negation so that NaN, which fails both comparisons, also gives 0. Converting a
  // float beyond the int32_t range is undefined, hence the limits; within them 7.9 gives 7 and
  // -7.9 gives -7.
  if (!(v > -2.0e9f && v < 2.0e9f)) return 0;
  return static_cast<int32_t>(v);
}

// The reals change meaning with the kind: a slider takes all three, a radio group only a, an
// owner-drawn field and an icon list only b, a list both a and b. Note that column comes before
// row here, while the ctlCreate functions take row first.
Status16 createByKind(int32_t dialog, int16_t n, int32_t kind, const std::string& text, int32_t limit, int32_t length,
                      float a, float b, float c, int32_t column, int32_t row, int32_t flag) {
  const char* t = text.c_str();
  switch (kind) {
    case kInput: return ctlCreateEdit(dialog, n, t, number16(limit), row, column, length);
    case kDisplay:
    case kDisplay2: return ctlCreateText(dialog, n, t, row, column, length);
    case kButton: return ctlCreateButton(dialog, n, t, row, column, length);
    case kNoEcho: return ctlCreatePassword(dialog, n, t, number16(limit), row, column, length);
    case kSlider: return ctlCreateSlider(dialog, n, a, b, c, flag == 1 ? 1 : 0, length, row, column);
    case kRadio: return ctlCreateRadioGroup(dialog, n, truncated(a), row, column);
    case kOwnerDraw: return ctlCreateOwnerDraw(dialog, n, t, row, column, length, truncated(b));
    case kList: {
      // b goes into the creation and a into the filling, which runs only once the list exists;
      // either failing status is returned.
      Status16 s = ctlCreateList(dialog, n, t, row, column, length, truncated(b));
      if (s != 1) return s;
      return ctlFillList(dialog, n, number16(truncated(a)));
    }
    case kIconList: return ctlCreateIconList(dialog, n, t, row, column, length, truncated(b));
    case kCheckBox: return ctlCreateCheckBox(dialog, n, row, column);
    case kMessageLine: return ctlCreateStatusText(dialog, n, t);
    case kSymbolList: return ctlCreateSymbolList(dialog, n, t, flag, row, column, length, limit);
    case kSymbolRow: return ctlCreateSymbolRow(dialog, n, t, flag, row, column, length);
    default: return 0;
  }
}

// Must name the same kinds as createByKind. The caller ignores that function's result, so this
// test alone turns an unknown kind into kFrmFailed.
bool handledKind(int32_t kind) {
  switch (kind) {
    case kInput: case kDisplay: case kDisplay2: case kButton: case kNoEcho: case kSlider: case kRadio:
    case kOwnerDraw: case kList: case kIconList: case kCheckBox: case kMessageLine: case kSymbolList:
    case kSymbolRow:
      return true;
    default:
      return false;
  }
}

// A decimal integer from the start of the text, within 32 bits; 0 when it does not start with one.
int32_t leadingInteger(const char* text) {
  // Parsing in 64 bits leaves room to clamp: "99999999999" gives 2147483647, and "12abc" gives 12.
  long long v = text ? std::strtoll(text, nullptr, 10) : 0;
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// A real number from the start of the text; 0 when it does not start with one.
float leadingReal(const char* text) {
  float v = 0;
  // sscanf answers 0 for text that is no number and EOF for empty text, so only a result of 1
  // counts.
  if (!text || std::sscanf(text, "%f", &v) != 1) return 0;
  return v;
}
}  // namespace

// Tries the control records first, then the dialog's status line, then its symbol lists. Callers
// may use cls only when the result is true.
bool frmFieldClass(int32_t dialog, int32_t control, int32_t& cls) {
  int16_t n = number16(control);
  if (ctlGetClass(dialog, n, cls) == 1) {
    if (cls == kBitmapListRow) cls = kSymbolClass;
    return true;
  }
  int16_t line = -1;
  // Compares with the full control number, not the clamped n, so a number outside 16 bits cannot
  // match the status line by saturation.
  if (statusLineControlId(dialog, line) == 1 && line == control) {
    cls = kStatusClass;
    return true;
  }
  int16_t id = 0;
  if (ctlSymbolListId(dialog, n, id) == 1) {
    cls = kSymbolClass;
    return true;
  }
  return false;
}

void frmCreateField(const int32_t* dialog, const char* text, const int32_t*, const char*, const int32_t*,
                    const int32_t* limit, const int32_t* length, const float* a, const float* b, const float* c,
                    const int32_t* column, const int32_t* row, const int32_t* kind, const int32_t* flag,
                    const int32_t* control, int32_t* status) {
  if (*kind == kNone) return;
  if (!handledKind(*kind)) {
    *status = kFrmFailed;
    return;
  }
  std::string t = translated(text);
  // A control that cannot be made is not reported: the form goes on with its other fields, and
  // later value calls on this one answer 10.
  createByKind(*dialog, number16(*control), *kind, t, *limit, *length, *a, *b, *c, *column, *row, *flag);
}

// Checks and radio groups take their value from number, the other classes from text. Besides
// failures, only the list case writes *status; the other setters leave it as the caller passed it.
void frmSetFieldValue(const char* text, const int32_t* number, const int32_t* control, const int32_t* dialog,
                      int32_t* status) {
  std::string t = translated(text);
  int16_t n = number16(*control);
  int32_t cls = 0;
  if (!frmFieldClass(*dialog, *control, cls)) {
    int32_t cell = 0;
    // A number without a class may still be an icon cell. Both the call's status and the cell flag
    // must be 1; the text then goes the way of an owner-drawn control.
    if (iconCellExists(*dialog, n, cell) != 1 || cell != 1) {
      *status = kFrmFailed;
      return;
    }
    cls = kOwnerDrawClass;
  }
  switch (cls) {
    case kCheckClass: ctlSetCheck(*dialog, n, *number != 0 ? 1 : 0); break;
    case kRadioClass: ctlSetRadio(*dialog, n, number16(*number)); break;
    case kOwnerDrawClass: ctlSetIconText(*dialog, n, t.c_str()); break;
    case kTextClass:
    case kEditClass: ctlSetText(*dialog, n, t.c_str()); break;
    case kListClass:
      *status = kFrmDone;
      if (ctlListSelectText(*dialog, n, t.c_str()) != 1) *status = kFrmNotList;
      break;
    // Reads the field's own text, not the translated copy.
    case kSliderClass: ctlSetSliderValue(*dialog, n, leadingReal(text)); break;
    case kStatusClass: ctlSetStatusText(*dialog, t.c_str()); break;
    // The map display takes a symbol list's selection and shows nothing of it here.
    case kSymbolClass: ctlSetSymbolList(*dialog, n, number16(leadingInteger(t.c_str()))); break;
    default: *status = kFrmFailed; return;
  }
  // Reached also when a list lacks the text; only the kFrmFailed paths return before it.
  frmPumpMessages();
}

// Checks and radio groups answer with their number in *length and leave the buffer alone. The
// other readable classes fill the buffer, and *length is then the text's length.
void frmGetFieldValue(char* buffer, int32_t* length, const int32_t* control, const int32_t* dialog, int32_t* status,
                      const int32_t* capacity) {
  int16_t n = number16(*control);
  int32_t cls = 0;
  if (!frmFieldClass(*dialog, *control, cls)) {
    *status = kFrmFailed;
    return;
  }
  // One more than the capacity, for the terminator, so the caller's buffer must have that extra
  // byte: 80 gives 81, a negative capacity 1, and 2047 or more 2048.
  auto size = static_cast<int16_t>(std::clamp<int32_t>(*capacity + 1, 1, kTextLimit + 1));
  switch (cls) {
    case kCheckClass: {
      int32_t state = 0;
      ctlIsChecked(*dialog, n, state);
      *length = state;
      *status = kFrmDone;
      return;
    }
    case kRadioClass: {
      int16_t choice = 0;
      ctlGetRadio(*dialog, n, choice);
      *length = choice;
      *status = kFrmDone;
      return;
    }
    case kTextClass:
    case kEditClass: {
      int32_t copied = 0;
      // Emptied first, so that a read which writes nothing yields length 0 instead of measuring
      // old content.
      buffer[0] = '\0';
      ctlGetText(*dialog, n, buffer, size, copied);
      break;
    }
    case kListClass: ctlListGetText(*dialog, n, buffer, size); break;
    case kSliderClass:
      buffer[0] = '\0';
      ctlGetSliderText(*dialog, n, buffer, static_cast<size_t>(size));
      break;
    // The map display's number of the list's graphics id.
    case kSymbolClass: ctlGetSymbolText(*dialog, n, buffer, number16(size)); break;
    // Owner-drawn controls and the status line can be set but not read, so they end here.
    default: *status = kFrmFailed; return;
  }
  *length = static_cast<int32_t>(std::strlen(buffer));
  *status = kFrmDone;
}

void frmFillList(const int32_t* dialog, const int32_t* control, const char*, const int32_t*, const int32_t* count,
                 int32_t* status) {
  int32_t cls = 0;
  if (!frmFieldClass(*dialog, *control, cls)) {
    *status = kFrmFailed;
    return;
  }
  if (cls != kListClass) {
    *status = kFrmNotList;
    return;
  }
  ctlFillList(*dialog, number16(*control), number16(*count));
  *status = kFrmDone;
}

void frmFillBitmapList(const int32_t* dialog, const char*, const int32_t* textLength, const int32_t* a,
                       const int32_t* b, const int32_t* kind, const int32_t* control, int32_t* status) {
  // These are the values of kSymbolList and kSymbolRow. Other kinds must be stopped here, because
  // the choice of symbol set below takes whatever is not 20 for 30.
  if (*kind != 20 && *kind != 30) {
    *status = kFrmFailed;
    return;
  }
  int16_t id = 0;
  ctlSymbolListId(*dialog, number16(*control), id);
  dumscmC(*a, *textLength, *kind == 20 ? kSymbolSetOf20 : kSymbolSetOf30, *b, id, *status, 0);
}

// Writes *position only on success; the three failures have separate statuses: no control, not a
// list, nothing selected.
void frmGetListSelection(int32_t* position, const int32_t* control, const int32_t* dialog, int32_t* status) {
  int32_t cls = 0;
  if (!frmFieldClass(*dialog, *control, cls)) {
    *status = kFrmNoControl;
    return;
  }
  if (cls != kListClass) {
    *status = kFrmNotList;
    return;
  }
  int16_t index = 0;
  if (ctlListGetSel(*dialog, number16(*control), index) != 1) {
    *status = kFrmNoSelection;
    return;
  }
  *position = index;
  *status = kFrmDone;
}

// Lowers the caller's own variable before the checks, so it comes back changed even on failure: 5
// returns as 4.
void frmSetListSelection(int32_t* position, const int32_t* control, const int32_t* dialog, int32_t* status) {
  *position -= 1;
  int32_t cls = 0;
  if (!frmFieldClass(*dialog, *control, cls)) {
    *status = kFrmNoControl;
    return;
  }
  if (cls != kListClass) {
    *status = kFrmNotList;
    return;
  }
  int16_t n = number16(*control), index = 0;
  // The setter's result is not used; success is judged by reading the selection back.
  ctlListSetSel(*dialog, n, number16(*position));
  *status = ctlListGetSel(*dialog, n, index) == 1 ? kFrmDone : kFrmNoSelection;
}

void frmFocusField(const int32_t* control, const int32_t* dialog, const int32_t* mode) {
  if (!(*mode > 0 || *mode == -2)) return;
  int32_t cls = 0;
  // Only edit controls and lists take the focus here; for other classes the call does nothing.
  if (!frmFieldClass(*dialog, *control, cls) || (cls != kEditClass && cls != kListClass)) return;
  int16_t n = number16(*control);
  HWND window, active{};
  DialogRecord* r = nullptr;
  if (dlgWindow(*dialog, window) != 1 || dlgFind(*dialog, r) != 1 || !r->geometry) return;
  xlGetActiveWindow(active);
  // While another window is active the number is only handed to dlgSetFocusControl, and ctlFocus
  // is not called.
  if (active != window) {
    dlgSetFocusControl(*dialog, n);
    return;
  }
  // Windows gives no keyboard focus to a control whose parent is disabled, so the dialog is
  // enabled just for the call. The state is read beforehand so that an enabled dialog is not
  // disabled afterwards.
  bool disabled = r->geometry->enabled == 0;
  if (disabled) dlgEnable(*dialog, 1);
  ctlFocus(*dialog, n);
  if (disabled) dlgEnable(*dialog, 0);
}

// Gives the control's lower left corner in screen coordinates, or 0, 0 when its rectangle cannot
// be read.
void frmFieldAnchor(const int32_t* control, const int32_t* dialog, int32_t* x, int32_t* y) {
  HWND w{};
  ctlWindow(*dialog, number16(*control), w);
  RECT r{};
  if (xlGetWindowRect(w, r) != 1) {
    *x = 0;
    *y = 0;
    return;
  }
  *x = r.left;
  *y = r.bottom;
}
