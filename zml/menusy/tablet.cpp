// Tablet and digitizer menus: a grid of cells, each a text and a code, laid on the tablet
// between two corners; a digitised point picks the cell under it.
#include <algorithm>
#include <string>
#include <vector>

#include "gavlib/dgsys/dgsys.h"
#include "platform/gvbase/chrsort.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/termecho.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/tokens.h"
#include "zml/menusy/menusy.h"
#include "zml/mnmenu/menufile.h"
#include "zml/smgsys/smgsys.h"

namespace {
// Keeps one static cell grid and uses it to turn digitised points into an input line. MENURD fills
// the cells from a file, after which MENUPO or MENUIN must set the corners, since MENUGT scales
// points by them. MENUGT then takes points through MENUXY, finds the cell under each one, and lets
// the cell's code decide whether its text is added, the line is edited, or the line is finished.
// The kind stored by MENURD decides which device MENUXY asks, unless a point source has been put
// in place.
MenuCells& cells() {
  static MenuCells m;
  return m;
}
void (*pointSource)(float&, float&, int32_t&) = nullptr;
void cellsReset() {
  cells().reset();
  pointSource = nullptr;
}
GAV_REGISTER_RESET("tablet menu", cellsReset);

// A record of 0 means the template has no number to fill; otherwise MESINT must come before NONFTL
// so that %1% has its value.
int32_t fail(int32_t status, const char* templ, int32_t record = 0) {
  if (record) MESINT(record);
  NONFTL(Field::of(templ));
  return status;
}
// A decimal integer of at most 10 characters.
bool number(const std::string& word, int32_t& value) {
  if (word.empty() || word.size() > 10) return false;
  int32_t st = 0;
  DECINT(Field::of(word), value, st);
  return st == 0;
}

// Expects the header line to be read already, which is why counter starts at 1 and the size line
// counts as record 2.
int32_t readCells(int32_t unit) {
  MenuCells& m = cells();
  int32_t counter = 1, error = 0, eof = 0, st = 0;
  Chars<256> line;
  MNREAD(unit, counter, error, eof, line);
  std::vector<LineToken> tokens;
  if (error || eof) return fail(-3, "Cannot read menu header");
  CHRTKN(line, 2, tokens, st);
  if (st != 0) return fail(-6, "Not enough fields, record %1%", counter);
  int32_t cols = 0, rows = 0;
  if (tokens.size() != 2 || !number(tokens[0].text, cols) || !number(tokens[1].text, rows))
    return fail(-3, "Cannot read menu header");
  if (cols < 1 || rows < 1) return fail(-3, "Cannot read menu header");
  // Widened before multiplying, because 100000 by 100000 would overflow 32 bits. A grid of 40 by
  // 40 is exactly 1600 and fits.
  if (static_cast<int64_t>(cols) * rows > MenuCells::kCells) return fail(-2, "Menu size too large (over 1600 cells)");
  m.columns = cols;
  m.rows = rows;
  for (int32_t k = 0; k < cols * rows; ++k) {
    m.code[static_cast<std::size_t>(k)] = 0;
    m.text[static_cast<std::size_t>(k)].set("");
    m.length[static_cast<std::size_t>(k)] = 0;
  }
  m.corners = {};
  for (;;) {
    MNREAD(unit, counter, error, eof, line);
    if (eof) return 0;
    if (error) return fail(-4, "Error while reading record %1% from menu file", counter);
    tokens.clear();
    CHRTKN(line, 6, tokens, st);
    if (st != 0) return fail(-6, "Not enough fields, record %1%", counter);
    std::size_t n = tokens.size();
    if (n < 3) continue;
    // Three fields are column, row and text; four add a code before the text; five add an end
    // column and end row; six have both. For 1 2 4 2 'LINE ' on a 4 by 2 grid, columns 1 to 4 of
    // row 2 are filled with code 3, the default.
    int32_t c = 0, r = 0, c2 = 0, r2 = 0, code = 3;
    if (!number(tokens[0].text, c) || c < 1 || c > cols) return fail(-7, "Invalid column, record %1%", counter);
    if (!number(tokens[1].text, r) || r < 1 || r > rows) return fail(-8, "Invalid row, record %1%", counter);
    c2 = c;
    r2 = r;
    if (n >= 5) {
      if (!number(tokens[2].text, c2) || c2 < c || c2 > cols) return fail(-10, "Invalid end column, record %1%", counter);
      if (!number(tokens[3].text, r2) || r2 < r || r2 > rows) return fail(-11, "Invalid end row, record %1%", counter);
    }
    if (n == 4 || n == 6) {
      const std::string& w = tokens[n - 2].text;
      if (!number(w, code) || code < 0 || code > 8) return fail(-9, "Invalid code, record %1%", counter);
    }
    Chars<256> text;
    int32_t tl = 0;
    CHRUNQ(Field::of(tokens[n - 1].text), text, tl);
    // A cell holds 80 characters, and a longer length would make MENUGT read past the text.
    tl = std::clamp(tl, 0, 80);
    for (int32_t rr = r; rr <= r2; ++rr) {
      for (int32_t cc = c; cc <= c2; ++cc) {
        // Cells run row by row from index 0; a later record covering the same cell replaces the
        // earlier one.
        auto k = static_cast<std::size_t>((rr - 1) * cols + cc - 1);
        m.code[k] = code;
        m.text[k].set(std::string_view(text.data(), static_cast<std::size_t>(tl)));
        m.length[k] = tl;
      }
    }
  }
}

void orderCorners(float x1, float y1, float x2, float y2) {
  cells().corners = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}
}  // namespace

MenuCells& mencmn() { return cells(); }
void menuSetPointSource(void (*source)(float& x, float& y, int32_t& status)) { pointSource = source; }

void MENURD(CText file, const int32_t& kind, const int32_t& unit, const int32_t&, int32_t& status) {
  if (kind == 1 && VALDG(1) == 0) {
    status = fail(-99, "Digitizer type has not been specified");
    if (unit != 0) MNCLOS(unit);
    return;
  }
  int32_t u = unit;
  if (u == 0) {
    int32_t st = 0;
    MNOPEN(file, u, st);
    if (st != 0) {
      status = fail(-1, "Cannot open menu file");
      return;
    }
    int32_t expected = 7 - kind, result = 0;
    MNVLID(u, file, expected, result);
    if (result != 0) {
      status = result;
      return;
    }
  }
  cells().kind = kind;
  cells().misses = 0;
  status = readCells(u);
  MNCLOS(u);
}

void MENUPO(int32_t& status) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  MENUXY(x1, y1, status);
  if (status != 0) return;
  MENUXY(x2, y2, status);
  if (status != 0) return;
  // Points sharing an x or a y would give a span of 0, by which MENUGT divides.
  if (x1 == x2 || y1 == y2) {
    status = fail(-1, "Invalid point locations!");
    return;
  }
  orderCorners(x1, y1, x2, y2);
}

void MENUIN(const float& x1, const float& y1, const float& x2, const float& y2) { orderCorners(x1, y1, x2, y2); }

void MENUOT(float& xlow, float& ylow, float& xhigh, float& yhigh) {
  const auto& c = cells().corners;
  xlow = c[0];
  ylow = c[1];
  xhigh = c[2];
  yhigh = c[3];
}

void MENUXY(float& x, float& y, int32_t& status) {
  if (pointSource) {
    pointSource(x, y, status);
    return;
  }
  switch (cells().kind) {
    case 1: {
      double dx = 0, dy = 0;
      int32_t key = 0, one = 1;
      DGCOR(dx, dy, key);
      DGFLSH(one);
      x = static_cast<float>(dx);
      y = static_cast<float>(dy);
      status = 0;
      return;
    }
    case 2: {
      // Without windows the locator leaves its status as it is: no tablet then.
      int32_t code = 2, ix = 0, iy = 0, st = -1;
      SMGLOC(code, ix, iy, st);
      if (st == 0) {
        x = static_cast<float>(ix);
        y = static_cast<float>(iy);
        status = 0;
        return;
      }
      NONFTL(Field::of("Tablet not configured"));
      break;
    }
    default:
      NONFTL(Field::of(" Unknown location of menu (MENUXY)"));
      break;
  }
  x = y = 0;
  status = -1;
}

void MENUGT(Text line) {
  MenuCells& m = cells();
  const auto n = static_cast<int32_t>(line.size());
  Field::blank(line);
  int32_t L = 0;
  std::string echo;
  auto show = [&]() { MESSTR(Field::of(echo), static_cast<int32_t>(echo.size())); };
  // Copies what still fits, mirrors it in echo, and returns the count copied so that the caller
  // can ring the bell when text was cut.
  auto append = [&](std::string_view t) {
    int32_t m2 = std::min(static_cast<int32_t>(t.size()), n - L);
    for (int32_t k = 0; k < m2; ++k) line[static_cast<std::size_t>(L + k)] = t[static_cast<std::size_t>(k)];
    L += m2;
    echo.append(t.substr(0, static_cast<std::size_t>(m2)));
    show();
    return m2;
  };
  for (;;) {
    int32_t col = 0, row = 0;
    const auto& c = m.corners;
    // When both spans are too small no point is read: col and row stay 0, the pass counts as a
    // miss, and the fifth miss in a row ends the loop.
    if (c[2] - c[0] >= 0.00005f || c[3] - c[1] >= 0.00005f) {
      float x = 0, y = 0;
      int32_t st = 0;
      MENUXY(x, y, st);
      if (st != 0) break;
      // Adding 1 before truncating keeps points just below the low corner out of column 1. With
      // corners 0,0 and 4,2 on a 4 by 2 grid, x -0.5 gives 0.5 and so column 0, while (0.5, 1.5)
      // gives column 1, row 2.
      col = static_cast<int32_t>((x - c[0]) / (c[2] - c[0]) * static_cast<float>(m.columns) + 1.0f);
      row = static_cast<int32_t>((y - c[1]) / (c[3] - c[1]) * static_cast<float>(m.rows) + 1.0f);
    }
    int32_t code = 0;
    std::string_view text;
    if (col >= 1 && col <= m.columns && row >= 1 && row <= m.rows) {
      auto k = static_cast<std::size_t>((row - 1) * m.columns + col - 1);
      code = m.code[k];
      text = std::string_view(m.text[k].data(), static_cast<std::size_t>(m.length[k]));
    }
    bool miss = false;
    bool blankText = text.find_first_not_of(' ') == std::string_view::npos;
    // Codes 1, 2, 3, 7 and 8 add the cell's text; 2 and 8 then add a blank; 3 ends the line; 4, 7
    // and 8 finish it with typed input. A text of blanks only is not added, yet its code still
    // acts.
    if ((code == 1 || code == 2 || code == 3 || code == 7 || code == 8) && !blankText) {
      if (append(text) < static_cast<int32_t>(text.size())) MESBEL();
    }
    if ((code == 2 || code == 8) && L < n) append(" ");
    if (code == 3) {
      MESLIN(Field::of(" "), 0);
      m.misses = 0;
      return;
    }
    if (code == 4 || code == 7 || code == 8) {
      // The console shows the line so far and the colon as a line of their own before the read.
      MESLIN(Field::of(":"), 1);
      Chars<128> typed;
      int32_t tl = 0, st = 0;
      TTRLIN(typed, tl, st);
      // The typed line goes after the line so far, cut to the caller's field.
      for (int32_t k = 0; k < tl && L < n; ++k) line[static_cast<std::size_t>(L++)] = typed.c[static_cast<std::size_t>(k)];
      m.misses = 0;
      return;
    }
    if (code == 5) {
      MESLIN(Field::of("**KILLED**"), 0);
      Field::blank(line);
      L = 0;
      echo.clear();
    } else if (code == 6) {
      if (L == 0) {
        MESBEL();
      } else {
        // Writing the blank back keeps the field padded; echo shrinks with it so that the line
        // shown matches.
        line[static_cast<std::size_t>(--L)] = ' ';
        if (!echo.empty()) echo.pop_back();
        show();
        int32_t one = 1;
        MESBAK(one);
      }
    } else if (code < 1 || code > 8) {
      MESBEL();
      miss = true;
    }
    // Only misses in a row count: a pick on a cell with code 1 to 8 sets the count back to 0, even
    // if it added nothing.
    m.misses = miss ? m.misses + 1 : 0;
    if (m.misses >= 5) break;
  }
  // Reached by a failed point read or by five misses; whatever was collected is dropped for
  // &RETURN.
  MESSTR(Field::of(""), 0);
  NONFTL(Field::of("Control of this program is now being returned..."));
  Field::blank(line);
  Field::set(line, "&RETURN");
  m.misses = 0;
}
