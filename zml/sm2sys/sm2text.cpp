// The windowed text pages: long output of display class 2 goes line by line into the paging
// window of the forms bridge, which stops for the user when a page is full.
#include <algorithm>
#include <string>

#include "base/afile/afile.h"
#include "graphics/win32/widgets/fmentry.h"
#include "platform/gvbase/display.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/units.h"
#include "zml/sm2sys/sm2sys.h"

namespace {
// The longest line the window is sent.
constexpr std::size_t kPageLine = 130;

// 0 when the window took the line, else its code (the user quit).
int32_t sendLine(std::string_view text) {
  std::string line(text.substr(0, std::min(text.size(), kPageLine)));
  while (!line.empty() && line.back() == ' ') line.pop_back();
  int32_t status = 0;
  fmPageLine(static_cast<int32_t>(line.size()), Field::of(line), status);
  return status;
}
}  // namespace

void SM2CHK(int32_t& rows, int32_t& columns, int32_t& firstRow, int32_t& firstColumn, int32_t& status) {
  auto& s = sm2cmn();
  const int32_t r = s.word(kSm2Rows), c = s.word(kSm2Columns);
  if (rows < 0 || columns < 0 || firstRow < 0 || firstColumn < 0) {
    status = -11;
    return;
  }
  if (rows != 0) {
    if (rows < 4) {
      status = -1;
      return;
    }
    if (static_cast<int64_t>(firstRow) + rows > r - 2) {
      status = -3;
      return;
    }
  } else if (columns != 0) {
    status = -10;
    return;
  }
  if (columns == 0 && firstColumn != 0) {
    status = -6;
    return;
  }
  if (static_cast<int64_t>(firstColumn) + columns - 1 > c) {
    status = -7;
    return;
  }
  if (columns != 0) {
    if (columns < 13) {
      status = -8;
      return;
    }
    int64_t first = firstColumn != 0 ? firstColumn : (c - columns) / 2 + 1;
    int64_t last = first + columns - 1;
    if (first < 1 || last > c) {
      status = -9;
      return;
    }
  }
  status = 0;
}

void SM2TXI() {
  int32_t zero = 0;
  fmPageOpen(zero);
}

void SM2TXT(CText line, int32_t& status) {
  CMCLOS();
  status = sendLine(Field::view(line)) != 0 ? 1 : 0;
}

void SM2TXE(int32_t& status) {
  fmPageWait();
  status = 0;
}

void SM2FIL(CText file, const int32_t& unit, int32_t& status) {
  int32_t u = unit;
  bool opened = false;
  if (u != 0) {
    gvUnitRewind(u);
  } else {
    int32_t st = 0;
    AOPEN(u, file, st);
    if (st != 0) {
      status = st;
      return;
    }
    opened = true;
  }
  SM2TXI();
  int32_t result = 0;
  for (;;) {
    Chars<kPageLine> record;
    int32_t r = gvFormatRead(u, "(A)", {Text(record)});
    if (r == kFmtEnd) break;
    if (r != kFmtOk) {
      sendLine("********** ERROR READING FILE *********");
      result = -4;
      break;
    }
    if (sendLine(record.view()) != 0) break;
  }
  fmPageWait();
  status = result;
  if (opened) ACLOSE(u);
}
