// FMRDCL: a form as read, rewritten for the display class it is shown in. Class 1 (no
// windows) shows every field as text: sliders become a value field between two bound labels,
// CHOICE fields a row of SETBUTTONs, and the columns are shifted so that what grew does not
// overlap what follows. Class 2 puts a typing box over a scrolling list and a value box in
// front of a slider's scale.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gvbase/numtext.h"
#include "zml/fmmenu/fmread.h"
#include "zml/zml/strpool.h"

namespace {
enum : int32_t {
  kBitInitial = 2, kBitQuery = 3, kBitHelp = 4, kBitReturn = 5, kBitKeep = 6, kBitRange = 11, kBitTypein = 12,
  kBitScroll = 13, kBitIcon = 14, kBitSymbol = 16, kBitGlue = 17, kBitFromSlider = 19,
};

bool hasBit(int32_t i, int32_t bit) {
  int32_t o = fmmenu().OPTION[i];
  return o != -99 && FLDQFL(bit, o);
}
void setBit(int32_t i, int32_t bit, bool value = true) { FLDFLG(bit, value, fmmenu().OPTION[i]); }
void release(int32_t& h) {
  if (h > 0) strrel(h);
  h = 0;
}
int32_t copyOf(int32_t h) {
  if (h <= 0) return 0;
  int32_t n = 0;
  strnew(n);
  strcph(h, n);
  return n;
}
int32_t emptyHandle() {
  int32_t h = 0;
  strnew(h);
  return h;
}
Name32 starred(const Name32& name) { return Name32(name.str() + "*"); }

int32_t issue(int32_t code, std::string arg = {}) {
  fmread().arg = std::move(arg);
  FMRERR(code);
  return code;
}

// A bound as the text of its whole part (a REAL bound may lie beyond the integers).
std::string boundText(double v) {
  double whole = std::trunc(v);
  if (whole >= -2147483648.0 && whole <= 2147483647.0) {
    Chars<16> t;
    int32_t length = 0;
    CHRINT(int32_t(whole), t, length);
    return t.str();
  }
  char t[400];
  std::snprintf(t, sizeof t, "%.0f", whole);
  return t;
}

// Class 1: a slider at p becomes value field, low label, scale, high label.
int32_t expandSlider(int32_t p) {
  FmMenu& f = fmmenu();
  if (f.NFIELD + 3 > kFmFields) return issue(9015);
  FLDINS(p, 3);
  f.NFIELD += 3;
  FLDCPY(p, p + 2);
  std::string a = boundText(f.FLDLOW[p]), b = boundText(f.FLDHIH[p]);
  int32_t m = int32_t(a.size()), n = int32_t(b.size()), w = std::max(m, n);
  int32_t row = f.FLDROW[p], col = f.FLDCOL[p], wide = f.FLDWID[p];
  bool typein = hasBit(p, kBitTypein);
  // The value field keeps the slider's INITIAL handle; the scale holds copies of the rest.
  f.OPTION[p] = 0;
  if (typein) {
    f.FLDTYP[p] = kFldInput;
    setBit(p, kBitRange);
    setBit(p, kBitFromSlider);
  } else {
    f.FLDTYP[p] = kFldDisplay;
  }
  release(f.FLDVAL[p]);
  f.FLDVAL[p] = emptyHandle();
  f.FLDWID[p] = w;
  f.FLDNAM[p] = Name32();
  auto label = [&](int32_t i, const std::string& bound, int32_t column) {
    f.FLDTYP[i] = kFldLabel;
    f.FLDROW[i] = row;
    f.FLDCOL[i] = column;
    f.FLDWID[i] = int32_t(bound.size()) + 3;  // the blank before the next field included
    f.FLDVAL[i] = strcre(Field::of("(" + bound + ")"));
    f.OPTION[i] = 0;
    setBit(i, kBitGlue);
    f.FLDNAM[i] = Name32();
  };
  label(p + 1, a, col + w + 1);
  label(p + 3, b, col + wide - (n + 3));
  setBit(p + 2, kBitGlue);
  f.FLDWID[p + 2] = wide - w - (m + 3) - (n + 3);
  if (f.FLDWID[p + 2] < 1) return issue(9035, f.FLDNAM[p + 2].str());
  return 0;
}

// Class 1: a CHOICE at p becomes one SETBUTTON per choice, glued after the first.
int32_t expandChoice(int32_t p, int32_t& last) {
  FmMenu& f = fmmenu();
  int32_t k = f.CHCCNT[p];
  last = p;
  if (k < 1) return 0;
  if (f.NFIELD + k > kFmFields) return issue(9015);
  bool initial = hasBit(p, kBitInitial);
  std::string initialText = f.INIVAL[p] > 0 ? strtext(f.INIVAL[p]) : std::string();
  int32_t first = f.CHCFST[p], option = f.OPTION[p];
  FLDINS(p, k - 1);
  f.NFIELD += k - 1;
  release(f.FLDVAL[p]);
  release(f.INIVAL[p]);
  for (int32_t c = 0; c < k; ++c) {
    int32_t i = p + c, s = first + 1 + c;
    if (c > 0) {
      f.FLDNAM[i] = f.FLDNAM[p];
      f.FLDVAR[i] = f.FLDVAR[p];
      f.NXTNAM[i] = f.NXTNAM[p];
      f.FLDROW[i] = f.FLDROW[p];
      f.HLPTXT[i] = copyOf(f.HLPTXT[p]);
      f.QRYTXT[i] = copyOf(f.QRYTXT[p]);
      f.RETTXT[i] = copyOf(f.RETTXT[p]);
    }
    f.OPTION[i] = 0;
    for (int32_t bit : {kBitQuery, kBitHelp, kBitReturn, kBitKeep})
      if (option != -99 && FLDQFL(bit, option)) setBit(i, bit);
    f.FLDTYP[i] = kFldSetButton;
    f.FLDTY2[i] = 0;
    f.CHCFST[i] = f.CHCCNT[i] = 0;
    f.FLDVAL[i] = f.CHCLAB[s];
    f.INIVAL[i] = f.CHCVAL[s];
    f.CHCLAB[s] = f.CHCVAL[s] = 0;
    f.FLDWID[i] = strlng(f.FLDVAL[i]);
    if (c == 0) {
      if (!initial || Field::equal(Field::of(strtext(f.INIVAL[i])), Field::of(initialText))) setBit(i, kBitInitial);
    } else {
      setBit(i, kBitGlue);
      f.FLDCOL[i] = f.FLDCOL[i - 1] + f.FLDWID[i - 1] + 1;
    }
  }
  last = p + k - 1;
  // What follows on the row moves right by as much as the buttons now cover it.
  int32_t q = last + 1;
  if (q <= f.NFIELD && f.FLDROW[q] == f.FLDROW[last]) {
    int32_t end = f.FLDCOL[last] + f.FLDWID[last];
    if (f.FLDCOL[q] < end) {
      int32_t by = end - f.FLDCOL[q];
      for (int32_t j = q; j <= f.NFIELD && f.FLDROW[j] == f.FLDROW[last]; ++j) f.FLDCOL[j] += by;
    }
  }
  return 0;
}

// Class 1: groups of glued fields push later columns right; the shift table has one entry per
// column in use, however far right the fields lie.
void relayout() {
  FmMenu& f = fmmenu();
  int32_t widest = 0;
  for (int i = 1; i <= f.NFIELD; ++i) widest = std::max(widest, f.FLDCOL[i]);
  std::vector<int32_t> shift(std::size_t(std::max(widest, 0)) + 1, 0);
  for (int32_t r = 1; r <= f.FRMLIN; ++r) {
    int32_t groupCol = 0, groupWidth = 0;
    bool any = false;
    for (int i = 1; i <= f.NFIELD; ++i) {
      if (f.FLDROW[i] != r) continue;
      if (any && hasBit(i, kBitGlue)) {
        groupWidth += f.FLDWID[i] + 1;
        continue;
      }
      if (any) {
        int32_t e = groupCol + groupWidth + 1, c = f.FLDCOL[i];
        if (c >= 1 && c < e) shift[std::size_t(c)] = std::max(shift[std::size_t(c)], e - c);
      }
      any = true;
      groupCol = f.FLDCOL[i];
      groupWidth = f.FLDWID[i];
    }
  }
  for (std::size_t c = 1; c < shift.size(); ++c) shift[c] += shift[c - 1];
  for (int i = 1; i <= f.NFIELD; ++i) {
    if (i > 1 && hasBit(i, kBitGlue)) {
      f.FLDCOL[i] = f.FLDCOL[i - 1] + f.FLDWID[i - 1] + 1;
    } else if (f.FLDCOL[i] >= 1) {
      f.FLDCOL[i] += shift[std::size_t(f.FLDCOL[i])];
    }
  }
}

int32_t classOne() {
  FmMenu& f = fmmenu();
  for (int32_t p = 1; p <= f.NFIELD; ++p) {
    switch (f.FLDTYP[p]) {
      case kFldDisplay:
        if (f.FLDTY2[p] != 0) {
          f.FLDTY2[p] = 0;
          release(f.ICONAM[p]);
          setBit(p, kBitSymbol, false);
          release(f.LSTLIN[p]);
        }
        break;
      case kFldInput:
        setBit(p, kBitTypein);
        setBit(p, kBitScroll, false);
        break;
      case kFldButton:
      case kFldSetButton:
        setBit(p, kBitIcon, false);
        release(f.ICONAM[p]);
        break;
      case kFldSlider:
        if (int32_t st = expandSlider(p)) return st;
        p += 3;
        break;
      case kFldChoice: {
        int32_t last = p;
        if (int32_t st = expandChoice(p, last)) return st;
        p = last;
        break;
      }
      default: break;
    }
  }
  relayout();
  return 0;
}

int32_t classTwo() {
  FmMenu& f = fmmenu();
  for (int32_t p = 1; p <= f.NFIELD; ++p) {
    if (f.FLDTYP[p] == kFldInput && hasBit(p, kBitTypein) && hasBit(p, kBitScroll)) {
      if (f.NFIELD >= kFmFields - 1) return issue(9016);
      int32_t j = f.NFIELD + 1;
      for (int32_t q = p + 1; q <= f.NFIELD; ++q)
        if (f.FLDROW[q] != f.FLDROW[p] && f.FLDCOL[q] >= f.FLDCOL[p]) {
          j = q;
          FLDINS(q - 1, 1);
          break;
        }
      ++f.NFIELD;
      FLDCPY(p, j);
      setBit(p, kBitScroll, false);
      setBit(j, kBitTypein, false);
      f.FLDNAM[j] = starred(f.FLDNAM[p]);
      f.FLDROW[j] = f.FLDROW[p] + 1;
    } else if (f.FLDTYP[p] == kFldSlider) {
      if (f.NFIELD >= kFmFields - 1) return issue(9017);
      FLDINS(p, 1);
      ++f.NFIELD;
      FLDCPY(p, p + 1);
      Name32 name = f.FLDNAM[p];
      if (hasBit(p, kBitTypein)) {
        f.FLDTYP[p] = kFldInput;
        setBit(p, kBitFromSlider);
      } else {
        f.FLDTYP[p] = kFldDisplay;
      }
      f.FLDWID[p] = 5;
      f.FLDNAM[p + 1] = starred(name);
      f.FLDCOL[p + 1] += 6;
      f.FLDWID[p + 1] -= 6;
      if (f.FLDWID[p + 1] < 0) return issue(9038, name.str());
      ++p;
    }
  }
  return 0;
}
}  // namespace

void FMRDCL(const int32_t& dclass, int32_t& status) {
  FmMenu& f = fmmenu();
  status = 0;
  if (f.HASFLD) {
    if (dclass == 1) status = classOne();
    else if (dclass == 2) status = classTwo();
    if (status) return;
  }
  int32_t wide = 0;
  for (int i = 1; i <= f.NFIELD; ++i) wide = std::max(wide, f.FLDCOL[i] + f.FLDWID[i] - 1);
  f.FRMWID = wide;
  if (dclass == 2)
    for (int i = 1; i <= f.NFIELD; ++i) f.FRMLIN = std::max(f.FRMLIN, f.FLDROW[i] + f.FLDNRW[i] - 1);
}
