// Sliders: a horizontal scroll bar with a value scale (integer positions, or 0 to N steps of a
// real range) and two labels that show the range's ends. Every change of position is posted to
// the dialog as a command of the slider's number. Real scales are worked in single precision,
// as the values are kept.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/registry.h"
#include "graphics/win32/widgets/fitform.h"
#include "graphics/win32/widgets/internal.h"
#include "graphics/win32/widgets/picbtn.h"
#include "graphics/win32/xlib/xlib.h"

namespace {
// Turns a scroll bar control into a slider by keeping a record that maps its integer positions to
// values. sliderCreate needs the control to exist already; it computes the position range, stores
// the record in the registry list and sets up the bar. User scrolling arrives in sliderScroll,
// which finds the record by window, updates the position and posts a command, after which the
// dialog can read the value or its text. sliderLayoutWithLabels is a separate step after creation
// that places the bar between two labels and notes their numbers in the record.
constexpr int kTextClass = 6;
constexpr int16_t kScrollEnds = 7;

int32_t halfUp(float v) { return static_cast<int32_t>(v + 0.5f); }
// Halves away from zero.
int32_t nearest(float v) { return static_cast<int32_t>(std::lround(v)); }

void setBar(const Slider& s) {
  // The range has to be set before the position, because SetScrollPos confines the thumb to the
  // range in force at that moment.
  SetScrollRange(s.bar, SB_CTL, s.minPosition, s.maxPosition, TRUE);
  SetScrollPos(s.bar, SB_CTL, s.position, TRUE);
}

// The two label texts: the range's ends as positions or values.
void labelTexts(const Slider& s, char (&low)[32], char (&high)[32]) {
  if (s.integer) {
    std::snprintf(low, sizeof low, "%d", s.minPosition);
    std::snprintf(high, sizeof high, "%d", s.maxPosition);
  } else {
    std::snprintf(low, sizeof low, "%.3f", static_cast<double>(s.minimum));
    std::snprintf(high, sizeof high, "%.3f", static_cast<double>(s.maximum));
  }
}

// Creates a label as a text control and places it on the grid; recorded in the layout table.
Status16 makeLabel(int32_t dialog, int16_t number, const char* text, int16_t cw, int16_t ch, int32_t row,
                   int32_t column, int32_t kind, int16_t first, int16_t slider) {
  // The control is created without a real place; fitTextControl positions it below, once its
  // window is known.
  Status16 s = ctlCreate(kTextClass, dialog, number, text, 0, -1, -1, -1, -1);
  if (s != 1) return s;
  HWND label;
  if ((s = ctlWindow(dialog, number, label)) != 1) return s;
  if ((s = fitTextControl(label, cw, ch, row, column, static_cast<int32_t>(std::strlen(text)), text)) != 1) return s;
  return ctlTableAdd(label, kind, first, slider);
}

template <class Match>
Status16 anySlider(Match match) {
  // Before the first slider is created the list does not exist, and that simply counts as no
  // match. Any other lookup status is also reduced to 0, so callers get a plain yes or no.
  if (!objListFind(kSliderList)) return 0;
  Slider* s = nullptr;
  return objFindRecord<Slider>(kSliderList, kSliderMarker, match, s) == 1 ? 1 : 0;
}
}  // namespace

// On a real scale the position counts steps from the minimum: with minimum 2 and step 0.5 the
// value 3.5 gives (3.5 - 2) / 0.5 = 3. An integer scale uses the rounded value itself as the
// position.
int32_t sliderPositionOf(const Slider& s, float value) {
  if (s.integer) return halfUp(value);
  if (s.step == 0.0f) return nearest(value);
  return nearest((value - s.minimum) / s.step);
}

// The reverse of sliderPositionOf: position 3 with minimum 2 and step 0.5 gives 3 * 0.5 + 2 = 3.5.
// A real value therefore lands on a whole step, whatever was set before.
float sliderValueOf(const Slider& s, int32_t position) {
  if (s.integer) return static_cast<float>(position);
  return static_cast<float>(position) * s.step + s.minimum;
}

// Both the dialog and the number must match, since two dialogs may use the same control number.
// The record returned is the stored one, so changes made through it last.
Status16 sliderFind(int32_t dialog, int16_t number, Slider*& record) {
  return objFindRecord<Slider>(kSliderList, kSliderMarker,
                               [&](const Slider& s) { return s.dialog == dialog && s.number == number; }, record);
}

Status16 sliderFindByWindow(HWND bar, Slider*& record) {
  return objFindRecord<Slider>(kSliderList, kSliderMarker, [&](const Slider& s) { return s.bar == bar; }, record);
}

Status16 sliderCreate(int32_t dialog, int16_t number, int32_t integer, float minimum, float maximum, float step,
                      float initial) {
  if (!objListFind(kSliderList)) {
    Status16 s = objListCreate(kSliderList);
    if (s != 1) return s;
  }
  HWND bar;
  Status16 st = ctlWindow(dialog, number, bar);
  if (st != 1) return st;
  // Zeroed first, so the label numbers stay 0 until a layout gives the slider labels, and an
  // integer slider's real-scale fields stay 0.
  Slider s{};
  s.number = number;
  s.dialog = dialog;
  s.bar = bar;
  s.integer = integer ? 1 : 0;
  if (s.integer) {
    s.minPosition = halfUp(minimum);
    s.maxPosition = halfUp(maximum);
    s.positionStep = halfUp(step);
  } else {
    s.initial = initial;
    s.minimum = minimum;
    s.maximum = maximum;
    s.step = step;
    s.minPosition = 0;
    // A real range from 0 to 10 in steps of 2.5 gets positions 0 to 4. A zero step would divide by
    // zero, so the rounded width of the range is used instead.
    s.maxPosition = step == 0.0f ? halfUp(maximum - minimum) : halfUp((maximum - minimum) / step);
    s.positionStep = 1;
  }
  // Needs the integer flag, minimum and step filled in above, because the conversion reads them
  // from the record.
  s.position = sliderPositionOf(s, initial);
  s.marker = kSliderMarker;
  Slider* r = nullptr;
  if (xlAllocT(&r, sizeof *r) != 1) return kObjNoMemory;
  *r = s;
  if ((st = objListAdd(kSliderList, 1, r)) != 1) {
    // The list did not take the record, so it is still ours to free.
    xlFree(r);
    return st;
  }
  setBar(*r);
  return 1;
}

Status16 sliderScroll(HWND bar, int16_t code, int16_t position) {
  Slider* s = nullptr;
  Status16 st = sliderFindByWindow(bar, s);
  if (st != 1) return st;
  // Codes above SB_BOTTOM, such as the SB_ENDSCROLL that follows a scroll action, change nothing
  // and post no command.
  if (code < 0 || code > kScrollEnds) return 0;
  switch (code) {
    case SB_LINEUP:
    // Line and page moves both go by one positionStep and stop at the range's ends: from 9 with
    // step 3 and maximum 10, a move down gives 10, not 12.
    case SB_PAGEUP: s->position = std::max(s->position - s->positionStep, s->minPosition); break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: s->position = std::min(s->position + s->positionStep, s->maxPosition); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: s->position = position; break;
    case SB_TOP: s->position = s->minPosition; break;
    // After the range check above, SB_BOTTOM is the only code left for this case.
    default: s->position = s->maxPosition; break;
  }
  // A scroll bar control does not keep a new thumb position by itself. The record is updated
  // before the command is posted, so a handler that asks for the value gets the new one.
  SetScrollPos(bar, SB_CTL, s->position, TRUE);
  dlgPostCommand(GetParent(bar), s->number);
  return 1;
}

Status16 sliderLayoutWithLabels(int32_t dialog, int16_t minLabel, int16_t maxLabel, int16_t number, int32_t row,
                                int32_t column, int32_t length) {
  Slider* s = nullptr;
  Status16 st = sliderFind(dialog, number, s);
  if (st != 1) return st;
  HFONT font;
  int16_t cw = 0, ch = 0;
  if ((st = dlgGetFont(dialog, font, cw, ch)) != 1) return st;
  char low[32], high[32];
  labelTexts(*s, low, high);
  auto lowLength = static_cast<int32_t>(std::strlen(low)), highLength = static_cast<int32_t>(std::strlen(high));
  // The length covers both labels and the bar, in characters. For 0 to 100 at column 5 with length
  // 30, the labels take 1 and 3, leaving a bar of 26: "0" at column 5, the bar at 6 and "100" at
  // 32. The bar keeps at least one character even when the labels use up the length.
  int32_t barLength = std::max(length - lowLength - highLength, 1);
  if ((st = makeLabel(dialog, minLabel, low, cw, ch, row, column, 4, minLabel, number)) != 1) return st;
  if ((st = fitSliderBar(s->bar, cw, ch, row, column + lowLength, barLength)) != 1) return st;
  if ((st = ctlTableAdd(s->bar, 3, number, number)) != 1) return st;
  // The maximum label's own number comes first, as for the minimum label: a group member.
  if ((st = makeLabel(dialog, maxLabel, high, cw, ch, row, column + lowLength + barLength, 5, maxLabel, number)) != 1)
    return st;
  // The labels made the list walk elsewhere: find the record again.
  if ((st = sliderFind(dialog, number, s)) != 1) return st;
  // The label numbers are recorded only after every control is in place, so a layout that failed
  // midway does not claim them.
  s->minLabel = minLabel;
  s->maxLabel = maxLabel;
  return 1;
}

Status16 sliderSetValue(int32_t dialog, int16_t number, float value) {
  Slider* s = nullptr;
  Status16 st = sliderFind(dialog, number, s);
  if (st != 1) return st;
  int32_t enabled = 0;
  if ((st = ctlIsEnabled(dialog, number, enabled)) != 1) return st;
  // A disabled slider keeps its position, and the caller still gets 1.
  if (!enabled) return 1;
  s->position = sliderPositionOf(*s, value);
  // Unlike sliderScroll, setting the value from the program posts no command to the dialog.
  SetScrollPos(s->bar, SB_CTL, s->position, TRUE);
  return 1;
}

Status16 sliderGetValue(int32_t dialog, int16_t number, float& value) {
  Slider* s = nullptr;
  Status16 st = sliderFind(dialog, number, s);
  if (st != 1) return st;
  value = sliderValueOf(*s, s->position);
  return 1;
}

Status16 sliderGetText(int32_t dialog, int16_t number, char* text, size_t size) {
  Slider* s = nullptr;
  Status16 st = sliderFind(dialog, number, s);
  if (st != 1) return st;
  if (!text || size == 0) return 0;
  // snprintf cuts a text that does not fit and still terminates it within size.
  if (s->integer) std::snprintf(text, size, "%d", s->position);
  else std::snprintf(text, size, "%.3f", static_cast<double>(sliderValueOf(*s, s->position)));
  return 1;
}

Status16 sliderFreeDialog(int32_t dialog) {
  // Frees the dialog's slider records only; the bar and label windows are not touched here.
  return freeDialogRecords<Slider>(kSliderList, kSliderMarker, dialog, [](Slider* s) { xlFree(s); });
}

Status16 sliderOwnsNumber(int16_t number) {
  return anySlider([&](const Slider& s) {
    // Sliders without labels hold 0 in both label fields, so a number of 0 must not be compared
    // with them. The search covers the sliders of all dialogs.
    return s.number == number || (number != 0 && (s.minLabel == number || s.maxLabel == number));
  });
}

Status16 sliderIsMinLabel(int16_t number) {
  return anySlider([&](const Slider& s) { return number != 0 && s.minLabel == number; });
}
