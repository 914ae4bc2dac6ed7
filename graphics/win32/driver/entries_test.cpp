// The drawing entries on a canvas of a substitute window: colour words left as the caller gave
// them, caps, joins and widths as the canvas keeps them, tile patterns from the pattern table
// (numbers, modes, row repacking, the remembered triple), the recording channel and the key
// stroke call-back.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasdraw.h"
#include "graphics/win32/driver/canvastesting.h"
#include "graphics/win32/driver/entries.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/overlays.h"
#include "graphics/win32/driver/patterns.h"
#include "graphics/win32/driver/sysstate.h"

namespace {
LRESULT ownProc(HWND h, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProc(h, m, wp, lp); }

// A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red and 0x00FF00 pure green. Pixels
// are compared for equality, so a blended shade counts as neither.
constexpr COLORREF kBlack = 0, kRed = 0x0000FF, kGreen = 0x00FF00;
constexpr int kW = 64, kH = 48;

// The words of an index colour: the index in the high half of the first word.
std::array<int32_t, 3> indexColour(int32_t index) { return {index << 16, 0, 0}; }

// Each test gets its own black 64 by 48 client with canvas 1 selected, tile one bits red and tile
// zero bits green. The entries keep the tile triple, tile mode and recording channel in one static
// state, so it is reset on both sides of a test; otherwise a remembered triple could make a later
// SETTILEPAT return 0 without building anything.
class Entries : public ::testing::Test {
 protected:
  void SetUp() override {
    canvasTestStart("", "EntryCanvas", ownProc);
    grEntriesReset();
    sysSetCanvasBlack(1);
    sysSetPen(1);
    patTableInit(12);
    HWND frame = CreateWindowEx(0, "EntryCanvas", "Frame", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                nullptr, nullptr);
    // A child without border or caption has a client area equal to its window size, so the pixel
    // loops over kW and kH cover exactly the drawing area.
    win = CreateWindowEx(0, "EntryCanvas", "", WS_CHILD | WS_VISIBLE, 0, 0, kW, kH, frame, nullptr, nullptr, nullptr);
    // A fatal failure here keeps the test body from running, while TearDown still runs.
    ASSERT_EQ(canvasCreate(win, 1, kCanvasOrdinary, 0), 1);
    ASSERT_EQ(canvasSelect(1), 1);
    clear();
    auto red = indexColour(2), green = indexColour(3);
    // The first argument colours the one bits and the second the zero bits; tiled() depends on
    // this order when it turns red into '1' and green into '0'.
    SETTILEFILLLCOLOR(red, green);
  }
  void TearDown() override {
    patTableFree();
    grEntriesReset();
    canvasTestEnd();
  }
  // Paints with GDI directly, bypassing the entries, so neither the canvas attributes nor the
  // recording channel is touched.
  void clear() {
    HDC dc = GetDC(win);
    RECT all{0, 0, kW, kH};
    FillRect(dc, &all, HBRUSH(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(win, dc);
  }
  // A pattern of rows given as '1' and '.' characters.
  static void store(int32_t index, const std::vector<std::string>& rows) {
    // The first row sets the width for all, so there must be at least one row and no row may be
    // longer than the first.
    int32_t width = static_cast<int32_t>(rows[0].size());
    // Rows are filled to 4 bytes, the layout SETTILEPAT expects from the table: width 9 gives (9 +
    // 31) / 32 * 4 = 4 bytes, width 33 gives 8.
    size_t stride = (static_cast<size_t>(width) + 31) / 32 * 4;
    std::vector<uint8_t> bits(stride * rows.size(), 0);
    // The leftmost pixel is the top bit of its byte. In "100000001" column 0 sets 0x80 in byte 0
    // and column 8 sets 0x80 in byte 1.
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < rows[r].size(); ++c)
        if (rows[r][c] == '1') bits[r * stride + c / 8] = static_cast<uint8_t>(bits[r * stride + c / 8] | (0x80 >> (c % 8)));
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(patStore(index, width, static_cast<int32_t>(rows.size()), bits), 0);
  }
  // Tiles the whole client and gives its pixels as text: '1' tile one colour (red), '0' tile zero
  // colour (green), '.' untouched (black), '?' anything else.
  std::vector<std::string> tiled() {
    // Black must be restored first, or pixels left by an earlier tiling would pass for ones drawn
    // now in transparent mode.
    clear();
    int32_t n = 4;
    const std::vector<float> all = {0, 0, kW, 0, kW, kH, 0, kH};
    // EXPECT, because ASSERT returns without a value and cannot be used in a function that returns
    // one.
    EXPECT_EQ(TILEPOLYGON(n, all), 1);
    std::vector<std::string> out;
    for (int y = 0; y < kH; ++y) {
      std::string row;
      for (int x = 0; x < kW; ++x) {
        COLORREF c = clientPixel(win, x, y);
        row += c == kRed ? '1' : c == kGreen ? '0' : c == kBlack ? '.' : '?';
      }
      out.push_back(row);
    }
    return out;
  }
  HWND win{};
};

TEST_F(Entries, ColourWordsAreUnchangedAndGiveTheirColourValue) {
  // The two halves of each word differ, so a swap that was not undone in the caller's words would
  // show: 0x00021234 would come back as 0x12340002.
  const std::array<int32_t, 3> given = {2 << 16 | 0x1234, 0x7FFF0001, -2};
  struct Case {
    const char* entry;
    int32_t (*call)(ColourWords);
  } cases[] = {{"SETLINECOLOR", SETLINECOLOR}, {"SETFILLCOLOR", SETFILLCOLOR}, {"SETBRUSHCOLOR", SETBRUSHCOLOR}};
  for (const Case& c : cases) {
    std::array<int32_t, 3> words = given;
    c.call(words);
    EXPECT_EQ(words, given) << c.entry;
  }
  std::array<int32_t, 3> words = given, other = given;
  int32_t x = 5, y = 5, size = 3, index = 20;
  DRAWDOT(x, y, size, words);
  SETTILEFILLLCOLOR(words, other);
  // The swapped first half is 2, not negative, so RESETCMAP returns before assigning any entry, as
  // it also does in true colour; only the words matter here.
  RESETCMAP(index, words);
  EXPECT_EQ(words, given);
  EXPECT_EQ(other, given);
  // Index 2 (red) in the high half of the first word.
  COLORREF line = 0, fill = 0;
  canvasGetLineColour(1, line);
  // The high byte 0x02 is the PALETTERGB mark of Win32 and the low byte is full red. DRAWDOT sets
  // the line colour too, so this value comes from the last of the two calls.
  EXPECT_EQ(line, 0x020000FFu);
  canvasGetFillColour(1, fill);
  EXPECT_EQ(fill, 0x020000FFu);
  uint32_t brush = 0, remembered = 0;
  sysGetBrushColour(brush);
  sysGetFillPixel(remembered);
  EXPECT_EQ(brush, 0x020000FFu);
  EXPECT_EQ(remembered, 0x020000FFu);
  // SETFILLPAT reads the words as they stand in memory: its index is the low half of n.
  int32_t n = 3;
  SETFILLPAT(n);
  canvasGetFillColour(1, fill);
  EXPECT_EQ(fill, 0x0200FF00u);
  // SETFILLPIXEL changes only the canvas colour, while SETFILLCOLOR also stores its value for
  // RESETFILLPIXEL. The reset therefore brings back red, not the green of SETFILLPAT, which stores
  // nothing either.
  SETFILLPIXEL(0x123456);
  RESETFILLPIXEL();
  canvasGetFillColour(1, fill);
  EXPECT_EQ(fill, 0x020000FFu);
}

// Kinds 1 and 2 have their own values and every other kind, zero and negative included, falls to
// the last one.
TEST_F(Entries, CapsJoinsAndWidthsAsTheCanvasKeepsThem) {
  struct Case {
    int32_t kind, cap, join;
  } cases[] = {{1, 0, 0}, {2, 256, 4096}, {0, 512, 8192}, {3, 512, 8192}, {7, 512, 8192}, {-1, 512, 8192}};
  for (const Case& c : cases) {
    // No cap or join is -1, so a getter that left its output alone would be noticed.
    int32_t k = c.kind, cap = -1, join = -1;
    SETGVLINECAP(k);
    SETGVLINEJOIN(k);
    canvasGetLineCap(1, cap);
    canvasGetLineJoin(1, join);
    EXPECT_EQ(cap, c.cap) << c.kind;
    EXPECT_EQ(join, c.join) << c.kind;
  }
  for (auto [given, kept] : {std::pair{0, 1}, std::pair{5, 5}, std::pair{1, 1}}) {
    int32_t w = given;
    int16_t width = -1;
    SETLINEWIDTH(w);
    canvasGetLineWidth(1, width);
    EXPECT_EQ(width, kept) << given;
  }
  // Width 0 draws a line one pixel wide.
  auto red = indexColour(2);
  SETLINECOLOR(red);
  int32_t zero = 0, x1 = 10, y1 = 20, x2 = 50, y2 = 20;
  SETLINEWIDTH(zero);
  DRAWLINE(x1, y1, x2, y2);
  int lit = 0;
  // The line is horizontal and spans x 10 to 50, so the red pixels in column 30 count its
  // thickness.
  for (int y = 0; y < kH; ++y) lit += clientPixel(win, 30, y) == kRed;
  EXPECT_EQ(lit, 1);
}

TEST_F(Entries, TilePatternNumbersAndModes) {
  store(5, {"11110000", "11110000", "00001111", "00001111", "11110000", "11110000", "00001111", "00001111"});
  // 10005: pattern 5 drawn in both tile colours (mode 1).
  int32_t number = 10005, zero = 0;
  // The number exceeds 10000, so 10000 is taken off to give pattern 5. The mode follows only the
  // sign: positive gives 0, which TILEPOLYGON passes to the canvas as fill mode 1. Zero rows and
  // columns ask for the pattern's own size.
  ASSERT_EQ(SETTILEPAT(number, zero, zero), 0);
  EXPECT_EQ(grTileMode(), 0);
  std::vector<std::string> opaque = tiled();
  EXPECT_EQ(opaque[0].substr(0, 16), "1111000011110000");
  EXPECT_EQ(opaque[2].substr(0, 16), "0000111100001111");
  // -5: the same pattern, transparent (mode 2): zero bits leave the canvas as it was.
  number = -5;
  ASSERT_EQ(SETTILEPAT(number, zero, zero), 0);
  EXPECT_EQ(grTileMode(), 1);
  std::vector<std::string> clear = tiled();
  EXPECT_EQ(clear[0].substr(0, 16), "1111....1111....");
  EXPECT_EQ(clear[2].substr(0, 16), "....1111....1111");
  // 5 at 16 x 16: every pixel doubled, opaque again.
  number = 5;
  int32_t sixteen = 16;
  ASSERT_EQ(SETTILEPAT(number, sixteen, sixteen), 0);
  EXPECT_EQ(grTileMode(), 0);
  std::vector<std::string> doubled = tiled();
  EXPECT_EQ(doubled[0].substr(0, 16), "1111111100000000");
  // Row 4 of the doubled tile comes from pattern row 2, the first of the shifted rows.
  EXPECT_EQ(doubled[4].substr(0, 16), "0000000011111111");
}

// Nine pixels take 2 bytes, stored in rows of 4, while CreateBitmap reads rows of 2. SETTILEPAT
// moves row 1 from byte 4 to byte 2 and row 2 from byte 8 to byte 4; without that, row 1 of the
// tile would be read from the padding of row 0.
TEST_F(Entries, NinePixelRowsAreRepackedToTwoBytes) {
  store(1, {"100000001", "010000010", "001000100"});
  int32_t number = 1, zero = 0;
  ASSERT_EQ(SETTILEPAT(number, zero, zero), 0);
  std::vector<std::string> t = tiled();
  EXPECT_EQ(t[0].substr(0, 18), "100000001100000001");
  EXPECT_EQ(t[1].substr(0, 18), "010000010010000010");
  EXPECT_EQ(t[2].substr(0, 18), "001000100001000100");
  // The pattern is three rows high, so row 3 starts the next tile with row 0 again.
  EXPECT_EQ(t[3].substr(0, 9), "100000001");
}

TEST_F(Entries, TheSameTripleBuildsOnceUntilTheContextIsReset) {
  store(2, {"11111111"});
  int32_t number = 2, zero = 0;
  ASSERT_EQ(SETTILEPAT(number, zero, zero), 0);
  // A new pattern under the same number: the same call keeps the tile it built.
  store(2, {"10101010"});
  // The triple (2, 0, 0) matches the remembered one, so 0 is returned before the table is read.
  ASSERT_EQ(SETTILEPAT(number, zero, zero), 0);
  EXPECT_EQ(tiled()[0].substr(0, 8), "11111111");
  // Forgets the triple but leaves the tile mode as it is.
  GRACONTEXTRESET();
  ASSERT_EQ(SETTILEPAT(number, zero, zero), 0);
  EXPECT_EQ(tiled()[0].substr(0, 8), "10101010");
}

TEST_F(Entries, AFailedTileCallGivesItsAnswerAgainAndKeepsTheTile) {
  store(2, {"11111111"});
  int32_t two = 2, zero = 0;
  ASSERT_EQ(SETTILEPAT(two, zero, zero), 0);
  struct Case {
    // Failures appear twice in a row because a failed call must not be remembered: a repeat that
    // matched the cache would return 0. The cases with number 2 differ from the remembered (2, 0,
    // 0) in rows or columns, so they do reach the table.
    int32_t number, rows, columns, status;
  } cases[] = {{7, 0, 0, 2}, {7, 0, 0, 2}, {2, 0, 16, 3}, {2, 0, 16, 3}, {99, 0, 0, 2}, {2, -4, -4, 4}};
  for (Case c : cases) EXPECT_EQ(SETTILEPAT(c.number, c.rows, c.columns), c.status) << c.number << " " << c.rows;
  // The canvas gets a new tile only after its bitmap is built, so the failures above leave the
  // first one in use.
  EXPECT_EQ(tiled()[0].substr(0, 8), "11111111");
  // Once the pattern exists the same call builds it.
  store(7, {"10000001"});
  int32_t seven = 7;
  ASSERT_EQ(SETTILEPAT(seven, zero, zero), 0);
  EXPECT_EQ(tiled()[0].substr(0, 8), "10000001");
  // With no table at all: 1.
  patTableFree();
  // The number must differ from the remembered 7, since the cache is checked before the table and
  // would answer 0 even with the table gone.
  int32_t three = 3;
  EXPECT_EQ(SETTILEPAT(three, zero, zero), 1);
}

TEST_F(Entries, APatternAboveTheBufferAtItsOwnSizeIsRefused) {
  // A 300 pixel row takes (300 + 31) / 32 * 4 = 40 bytes, so the full pattern needs 12000 bytes;
  // cut to 256 by 256 it needs 32 * 256 = 8192.
  std::vector<uint8_t> big(static_cast<size_t>(40) * 300, 0xFF);
  ASSERT_EQ(patStore(4, 300, 300, big), 0);
  int32_t number = 4, zero = 0, side = 300;
  EXPECT_EQ(SETTILEPAT(number, zero, zero), 5);
  // Asked for a size, the sides stop at 256 and it fits.
  EXPECT_EQ(SETTILEPAT(number, side, side), 0);
  EXPECT_EQ(tiled()[0].substr(0, 8), "11111111");
}

// The list outlives a single test, so a test using it has to clear it first.
std::vector<std::vector<int32_t>>& recorded() {
  static std::vector<std::vector<int32_t>> r;
  return r;
}
int32_t recordingSink(int32_t command, std::span<const int32_t> operands) {
  std::vector<int32_t> row{command};
  // The operands are copied because the span may point at a local of the sending call, as it does
  // for single values.
  row.insert(row.end(), operands.begin(), operands.end());
  recorded().push_back(row);
  return command == 10 ? 0 : 1;  // the polygon turns the channel off
}

TEST_F(Entries, TheRecordingChannelTakesShapesInsteadOfTheCanvas) {
  recorded().clear();
  auto red = indexColour(2);
  // Sent while the channel is still off, so it is not recorded; it gives the last polygon a
  // visible fill.
  SETFILLCOLOR(red);
  grCaptureSetSink(recordingSink);
  grCaptureEnable(1);
  grCaptureSetScale(300, 200);
  // The cap and width calls below send their own commands without using up the pending mark. The
  // first shape, DRAWLINE, sends colour, width, cap and join and clears it, so the polygon sends
  // no fill colour.
  grCaptureAttributesPending();
  int32_t one = 1, width = 3;
  SETGVLINECAP(one);
  SETLINEWIDTH(width);
  int32_t x1 = 1, y1 = 2, x2 = 30, y2 = 40;
  DRAWLINE(x1, y1, x2, y2);
  int32_t n = 2;
  const std::vector<float> line = {10.7f, 20.2f, 5, 6};
  DRAWLINES(n, line);
  int32_t three = 3;
  const std::vector<float> tri = {1.9f, 1, 10, 1, 5, 8};
  FILLPOLYGON(three, tri);
  FILLPOLYGON(three, tri);  // the channel is off: drawn on the canvas
  // The first two rows are the direct cap and width calls, the next four the pending attributes.
  // The polyline is scaled by min(300, 200) / 100 = 2 and truncated: 10.7 becomes 21 and 20.2
  // becomes 40. The polygon is unscaled, so 1.9 becomes 1.
  const std::vector<std::vector<int32_t>> expect = {
      {8, 0}, {4, 3}, {1, 0}, {4, 3}, {8, 0}, {9, 8192}, {6, 1, 2, 30, 40}, {7, 2, 21, 40, 10, 12}, {10, 3, 1, 1, 10, 1, 5, 8}};
  EXPECT_EQ(recorded(), expect);
  // Nothing reached the canvas but the last polygon.
  int lit = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) lit += clientPixel(win, x, y) != kBlack;
  EXPECT_GT(lit, 0);
  EXPECT_EQ(clientPixel(win, 30, kH - 40), kBlack);
}

// Each count is one above its limit. The assertion is only reported, and the entry still draws all
// the points, since the list really holds that many pairs.
TEST_F(Entries, PointCountsAboveTheLimitsReportAnAssertionAndTheCallGoesOn) {
  auto red = indexColour(2);
  SETLINECOLOR(red);
  SETFILLCOLOR(red);
  struct Case {
    const char* entry;
    int32_t (*call)(int32_t&, std::span<const float>);
    int32_t count;
    const char* line;
  } cases[] = {{"DRAWLINES", DRAWLINES, 511, "line 100"},
               {"FILLPOLYGON", FILLPOLYGON, 5011, "line 119"},
               {"TILEPOLYGON", TILEPOLYGON, 5011, "line 140"}};
  for (const Case& c : cases) {
    // A zigzag over the client: every point inside it.
    std::vector<float> points;
    // Points alternate between y 43 and y 5 while x wraps at 64: (0, 43), (1, 5), (2, 43).
    for (int32_t i = 0; i < c.count; ++i) {
      points.push_back(static_cast<float>(i % kW));
      points.push_back(static_cast<float>(i % 2 ? 5 : kH - 5));
    }
    int32_t n = c.count;
    clear();
    ::testing::internal::CaptureStderr();
    c.call(n, points);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("Assertion failed:  graphics\\win32\\driver\\igl_for, ") + c.line), std::string::npos)
        << c.entry << ": " << err;
    if (c.call == TILEPOLYGON) continue;  // no tile pattern is set
    int lit = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) lit += clientPixel(win, x, y) == kRed;
    EXPECT_GT(lit, kW) << c.entry;
  }
  // At the limit nothing is reported.
  int32_t n = 510;
  // 1020 floats are 510 pairs, so the count is not cut down to the list.
  std::vector<float> points(1020, 1.0f);
  ::testing::internal::CaptureStderr();
  DRAWLINES(n, points);
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find("igl_for"), std::string::npos);
}

TEST_F(Entries, KeyStrokeWithoutAButtonLeavesItsOutputs) {
  // A taken button would overwrite both values, the key with code + 48 and the second with 0, so
  // unchanged values show the early return.
  char key = 'q';
  int32_t second = 7;
  EXPECT_EQ(GetXKeyStroke(&key, &second), 0);
  EXPECT_EQ(key, 'q');
  EXPECT_EQ(second, 7);
}

}  // namespace

namespace {
// Adds a current window and a page transform to the canvas of the base fixture, for the entries
// that work on the current window.
class WindowEntries : public Entries {
 protected:
  void SetUp() override {
    Entries::SetUp();
    grSetCurrentWindow(1);
    // Column by column, as the canvas stores it. The identity is its own inverse, so the same list
    // serves as both arguments.
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    canvasSetPageTransform(identity, identity);
  }
  void TearDown() override {
    // Undone in reverse order: the current window is dropped while canvas 1 still exists, before
    // the base ends the canvas test.
    grSetCurrentWindow(-1);
    grWindowEntriesReset();
    Entries::TearDown();
  }
  static int32_t mask() {
    int32_t m = 0;
    double parameter = 0;
    canvasOverlayState(1, m, parameter);
    return m;
  }
};

TEST_F(WindowEntries, EachFeedbackEntrySwitchesItsOverlay) {
  double x1 = 10, y1 = 10, x2 = 20, y2 = 15, ratio = 0.5, radius = 4;
  int32_t one = 1, zero = 0;
  struct Case {
    const char* entry;
    // std::function rather than a plain pointer, since several calls capture the coordinates.
    std::function<void()> call;
    int32_t mask;
  } cases[] = {
      {"WINDOWCIRCLE", [] { WINDOWCIRCLE(); }, 1},
      {"WINDOWBOXES", [] { WINDOWBOXES(); }, 4},
      {"WINDOWLINES", [] { WINDOWLINES(); }, 8},
      {"WINDOWPOLY", [&] { WINDOWPOLY(x1, y1, x2, y2); }, 16},
      {"WINDOWPARA", [&] { WINDOWPARA(x1, y1, x2, y2); }, 256},
      {"WINDOWRATIO", [&] { WINDOWRATIO(x1, y1, ratio); }, 4 | 32},
      {"CURSORCIRCLE 1", [&] { CURSORCIRCLE(one, radius); }, 64},
      {"STARTPOSITION", [&] { STARTPOSITION(x1, y1); }, 2},
  };
  for (const Case& c : cases) {
    // Clears the overlays of the previous case, so each mask shows one entry alone; WINDOWRATIO
    // alone sets two bits, 4 + 32 = 36.
    WINDOWDONE();
    ASSERT_EQ(mask(), 0) << c.entry;
    c.call();
    EXPECT_EQ(mask(), c.mask) << c.entry;
  }
  CURSORCIRCLE(one, radius);
  CURSORCIRCLE(zero, radius);
  // Only bit 64 is tested, because the overlay of STARTPOSITION, the last case, has not been ended
  // yet; ENDPOSITION below removes it.
  EXPECT_EQ(mask() & 64, 0);
  ENDPOSITION();
  EXPECT_EQ(mask(), 0);
  EXPECT_EQ(grCursorMode(), 0);
}

TEST_F(WindowEntries, KindsUnitsAndCursorKindsTranslate) {
  // User kinds 1 and 2 become 0 and 1, and the other values tried pass unchanged; both directions
  // are checked so that a kind survives the round trip.
  for (auto [user, driver] : {std::pair{1, 0}, std::pair{2, 1}, std::pair{9, 9}, std::pair{5, 5}}) {
    EXPECT_EQ(grKindFromUser(user), driver) << user;
    EXPECT_EQ(grKindToUser(driver), user) << user;
  }
  for (auto [user, units] : {std::pair{1, 0}, std::pair{2, 1}, std::pair{7, 7}}) EXPECT_EQ(grUnitsFromUser(user), units);
  // Indexed by the cursor kind: kind 2 gives mode 5 and kind 3 gives mode 2, while kinds 9 and 10
  // fall back to 0.
  const int32_t modes[] = {0, 1, 5, 2, 6, 7, 13, 3, 4, 0, 0};
  for (int32_t kind = 0; kind <= 10; ++kind) {
    int32_t k = kind;
    WINDOWCURSOR(k);
    EXPECT_EQ(grCursorMode(), modes[kind]) << kind;
  }
  int32_t minus = -3;
  WINDOWCURSOR(minus);
  EXPECT_EQ(grCursorMode(), 0);
  // WINDOWUNITS gives every canvas of the kind its units.
  int32_t ordinary = 1, map = 2;
  // User kind 1 is driver kind 0 and user units 2 are driver units 1, so canvas 1, created as an
  // ordinary one, must end up with units 1.
  WINDOWUNITS(ordinary, map);
  CanvasRecord* r = nullptr;
  ASSERT_EQ(canvasFind(1, r), 1);
  EXPECT_EQ(r->transform.units, 1);
}
}  // namespace
