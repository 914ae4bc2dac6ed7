// The entry calls of grprobe's call files. A line is an entry's name and its arguments: numbers,
// a colour as "iN" (colour index N) or "kC/M/Y/K" (ink amounts 0 to 32000), and for the point
// entries a count followed by that many x y pairs. The probe's own lines are lower case:
// "pattern N FILE" reads a pattern file into slot N of the pattern table, "state" prints the
// current canvas's drawing attributes, "snapshot FILE" writes the frame as a PNG, "pump" handles
// the pending window messages. Each line prints "NAME = RESULT" with what it wrote back; a
// colour's words follow in brackets as the call left them.
#include "tests/win32/grcalls.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "gavlib/dgintf/dgintf.h"
#include "graphics/win32/driver/bmscrl.h"
#include "graphics/win32/driver/canvas.h"
#include "graphics/win32/driver/canvasdraw.h"
#include "graphics/win32/driver/canvasinput.h"
#include "graphics/win32/driver/entries.h"
#include "graphics/win32/driver/frames.h"
#include "graphics/win32/driver/overlays.h"
#include "graphics/win32/driver/patterns.h"
#include "graphics/win32/driver/sysstate.h"
#include "graphics/win32/widgets/grstart.h"
#include "graphics/win32/xlib/xlib.h"
#include "platform/win32/winhost.h"

namespace {
// One line of the call file, split into words, with a cursor that the readers below advance. Word
// 0 is the entry's name, so reading starts at 1. A missing or malformed word sets bad, which stays
// set for the rest of the line; the readers still return something, so a handler can read all its
// arguments first and test bad once.
struct Call {
  std::vector<std::string> words;
  size_t next = 1;
  bool bad = false;
  std::string text() {
    if (next >= words.size()) {
      bad = true;
      return "";
    }
    return words[next++];
  }
  // Base 0 lets a line write numbers in decimal, hex or octal: 0x10 is 16, and 010 is 8, not 10.
  // The whole word must be used up, so "12x" sets bad although strtol returns 12.
  int32_t i() {
    std::string t = text();
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 0);
    if (t.empty() || *end) bad = true;
    return static_cast<int32_t>(v);
  }
  double d() {
    std::string t = text();
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (t.empty() || *end) bad = true;
    return v;
  }
  // A double beyond the floats becomes an infinity, as the hardware's conversion gives it.
  float f() {
    // The range test has to come before the cast, because C++ leaves the conversion of an out of
    // range double to float undefined. 1e39 becomes plus infinity and -1e39 minus infinity; an
    // infinity or NaN in the line skips the test and is cast as it is.
    double v = d();
    if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
      return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(v > 0 ? 1 : -1));
    return static_cast<float>(v);
  }
  // Packs a colour into three words of two 16 bit halves. An index goes in the high half of the
  // first word: i5 gives 327680, 0, 0. Inks put -1 in that half as the mark, then C, M, Y and K in
  // the next four halves: k32000/16000/0/32000 gives -33536, 1048576000, 2097152000.
  std::array<int32_t, 3> colour() {
    std::string t = text();
    // The shift is done unsigned and the low half is masked, so a negative low value can't spread
    // its sign bits over the high half.
    auto half = [](int32_t high, int32_t low) {
      return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF));
    };
    if (t.size() > 1 && t[0] == 'i') return {half(std::atoi(t.c_str() + 1), 0), 0, 0};
    int c = 0, m = 0, y = 0, k = 0;
    if (t.size() > 1 && t[0] == 'k' && std::sscanf(t.c_str() + 1, "%d/%d/%d/%d", &c, &m, &y, &k) == 4)
      return {half(-1, c), half(m, y), half(k, 0)};
    bad = true;
    return {0, 0, 0};
  }
  // A count and that many pairs.
  std::vector<float> pairs(int32_t& n) {
    // The count is handed back as read, and the entry gets it beside the floats. "3 0 0 10 0 10
    // 10" gives 3 and six floats; zero or a negative count gives no floats.
    n = i();
    std::vector<float> p;
    // Stopping at the first bad word keeps a count larger than the line from filling the vector
    // with zeros.
    for (int32_t j = 0; j < 2 * n && !bad; ++j) p.push_back(f());
    return p;
  }
};

std::string words(const std::array<int32_t, 3>& w) {
  return " [" + std::to_string(w[0]) + " " + std::to_string(w[1]) + " " + std::to_string(w[2]) + "]";
}
std::string hex(uint32_t v) {
  char b[16];
  // Eight digits, the 0x and the closing null take 11 of the 16 bytes.
  std::snprintf(b, sizeof b, "0x%08x", v);
  return b;
}

// Collects the attributes from two places: the line and fill settings are asked for by the current
// canvas's id, while tile mode, xor mode and brush come from getters that take no id. Line and
// fill are COLORREFs, so red is the lowest byte and pure red prints as 0x000000ff.
std::string state() {
  int16_t id = 0;
  if (canvasGetCurrentId(id) != 1) return "no canvas";
  COLORREF line = 0, fill = 0;
  int16_t width = 0;
  int32_t cap = 0, join = 0;
  canvasGetLineColour(id, line);
  canvasGetFillColour(id, fill);
  canvasGetLineWidth(id, width);
  canvasGetLineCap(id, cap);
  canvasGetLineJoin(id, join);
  uint32_t brush = 0;
  int16_t brushWidth = 0;
  sysGetBrushColour(brush);
  sysGetBrushWidth(brushWidth);
  return "line " + hex(line) + " fill " + hex(fill) + " width " + std::to_string(width) + " cap " +
         std::to_string(cap) + " join " + std::to_string(join) + " tile mode " + std::to_string(grTileMode()) +
         " xor " + std::to_string(sysGetXorMode()) + " brush " + hex(brush) + " " + std::to_string(brushWidth);
}

// PeekMessage returns at once when the queue is empty, so this ends there, where GetMessage would
// wait. The null window takes messages for all windows of this thread, and dispatching them runs
// their window procedures before the next line of the call file.
void pump() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
}

// The tablet of the digitizer lines: records "(A4,2F8.0)" of a key code and coordinates in
// thousandths of a unit; "TRK" is a tracking report, "K1" button 1.
DigitizerConfig probeTablet(const std::string& port) {
  DigitizerConfig c;
  c.deviceType = 1;
  c.inputFormat.set("(A4,2F8.0)");
  c.port.set(port);
  const char* codes[] = {"K1", "TRK"};
  const int32_t values[] = {1, 99};
  c.keyCount = 2;
  for (size_t i = 0; i < 2; ++i) {
    c.keyCodes[i].set(codes[i]);
    // The codes count from 0 but their values from 1: K1 is keyCodes[0] with keyValues[1] = 1, and
    // TRK is keyCodes[1] with keyValues[2] = 99.
    c.keyValues[i + 1] = values[i];
  }
  const char* strings[] = {"INIT", "BYE", "TRACK", "POINT", "P", ""};
  for (size_t i = 0; i < 6; ++i) {
    c.strings[i].set(strings[i]);
    c.stringLength[i] = static_cast<int32_t>(std::string(strings[i]).size());
  }
  c.xMax = c.yMax = 200;
  // A record's 12500 divided by 1000 is 12.5 units, to be held against the maximum of 200.
  c.xDivisor = c.yDivisor = 1000;
  return c;
}

// Without a line break find returns npos, and substr then gives the whole text.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

using Handler = std::function<std::string(Call&)>;
std::string n(int32_t v) { return std::to_string(v); }

// Builds the table from name to handler on the first call and returns the same one afterwards. The
// snapshot handler keeps a reference to the frame passed on that first call, so that variable must
// live as long as the table. Names match by exact case, and a second assignment to a name replaces
// the first.
const std::map<std::string, Handler>& handlers(HWND& frame) {
  static std::map<std::string, Handler> h;
  if (!h.empty()) return h;
  // Takes twelve numbers, the page transform's six and then the inverse's six. The entry is
  // skipped if one of them failed, so a half read transform is not set. "-" is the result printed
  // for entries that return nothing.
  h["IGLTRANS"] = [](Call& c) {
    std::array<float, 6> page{}, inverse{};
    for (float& v : page) v = c.f();
    for (float& v : inverse) v = c.f();
    if (!c.bad) IGLTRANS(page, inverse);
    return std::string("-");
  };
  h["MAPTRANS"] = [](Call& c) {
    std::array<double, 12> m{};
    for (double& v : m) v = c.d();
    if (!c.bad) MAPTRANS(m);
    return std::string("-");
  };
  h["DRAWLINE"] = [](Call& c) {
    // Declarators are initialised from left to right, so the words are read in line order. Calling
    // c.i() inside the argument list would leave that order to the compiler.
    int32_t a = c.i(), b = c.i(), x = c.i(), y = c.i();
    return n(DRAWLINE(a, b, x, y));
  };
  // Wraps a point entry as a handler. The inner lambda copies the entry pointer, since this
  // helper's locals are gone when the handler runs. The empty string for a bad line isn't printed,
  // because grRunCalls reports bad arguments in its place.
  auto points = [](int32_t (*entry)(int32_t&, std::span<const float>)) {
    return [entry](Call& c) {
      int32_t count = 0;
      std::vector<float> p = c.pairs(count);
      return c.bad ? std::string() : n(entry(count, p));
    };
  };
  h["DRAWLINES"] = points(DRAWLINES);
  h["FILLPOLYGON"] = points(FILLPOLYGON);
  h["TILEPOLYGON"] = points(TILEPOLYGON);
  h["DRAWBOX"] = [](Call& c) {
    int32_t a = c.i(), b = c.i(), x = c.i(), y = c.i();
    return n(DRAWBOX(a, b, x, y));
  };
  h["DRAWDOT"] = [](Call& c) {
    int32_t x = c.i(), y = c.i(), size = c.i();
    auto w = c.colour();
    // The call has its own statement because the operands of + have no fixed order: in one
    // expression words(w) could be formatted before the entry has changed the colour.
    int32_t r = DRAWDOT(x, y, size, w);
    return n(r) + words(w);
  };
  h["CLEARVIEW"] = [](Call&) { return n(CLEARVIEW()); };
  auto colourEntry = [](int32_t (*entry)(ColourWords)) {
    return [entry](Call& c) {
      auto w = c.colour();
      int32_t r = entry(w);
      return n(r) + words(w);
    };
  };
  h["SETLINECOLOR"] = colourEntry(SETLINECOLOR);
  h["SETFILLCOLOR"] = colourEntry(SETFILLCOLOR);
  h["SETBRUSHCOLOR"] = colourEntry(SETBRUSHCOLOR);
  // i() returns a signed 32 bit number, so a pixel value with the top bit set is written as a
  // negative one: -1 passes 0xffffffff.
  h["SETFILLPIXEL"] = [](Call& c) { return n(SETFILLPIXEL(static_cast<uint32_t>(c.i()))); };
  h["RESETFILLPIXEL"] = [](Call&) { return n(RESETFILLPIXEL()); };
  // These entries take their argument by reference, so it needs a variable of its own. Only the
  // return value is printed, not what the entry leaves in that variable.
  auto oneArg = [](int32_t (*entry)(int32_t&)) {
    return [entry](Call& c) {
      int32_t v = c.i();
      return n(entry(v));
    };
  };
  h["SETFILLPAT"] = oneArg(SETFILLPAT);
  h["SETLINEWIDTH"] = oneArg(SETLINEWIDTH);
  h["SETGVLINECAP"] = oneArg(SETGVLINECAP);
  h["SETGVLINEJOIN"] = oneArg(SETGVLINEJOIN);
  h["DRAGMODE"] = oneArg(DRAGMODE);
  h["DRAWBATCHING"] = oneArg(DRAWBATCHING);
  h["RASINI"] = oneArg(RASINI);
  h["WINDOWWAIT"] = [](Call& c) { return n(WINDOWWAIT(c.i())); };
  h["GETDRAGMODE"] = [](Call&) {
    // Starts at -1 so that an entry which leaves the flag alone can be told from one which writes
    // 0. The -5 and -7 starting values further down work the same way.
    int32_t flag = -1;
    int32_t r = GETDRAGMODE(flag);
    return n(r) + " " + n(flag);
  };
  h["GETDYNPAN"] = [](Call&) {
    int32_t flag = -1;
    int32_t r = GETDYNPAN(flag);
    return n(r) + " " + n(flag);
  };
  h["PANMODE"] = [](Call& c) {
    int32_t v = c.i();
    PANMODE(v);
    return std::string("-");
  };
  h["GETBWID"] = [](Call& c) {
    double w = c.d();
    int32_t status = -1;
    GETBWID(w, status);
    return n(status);
  };
  h["SETCLIPEDGE"] = [](Call& c) {
    int32_t a = c.i(), b = c.i(), x = c.i(), y = c.i();
    return n(SETCLIPEDGE(a, b, x, y));
  };
  h["setxorline"] = [](Call& c) {
    int32_t mode = c.i(), width = c.i();
    return n(setxorline(mode, width));
  };
  h["SETTILEFILLLCOLOR"] = [](Call& c) {
    auto a = c.colour(), b = c.colour();
    int32_t r = SETTILEFILLLCOLOR(a, b);
    return n(r) + words(a) + words(b);
  };
  h["RESETCMAP"] = [](Call& c) {
    int32_t index = c.i();
    auto w = c.colour();
    int32_t r = RESETCMAP(index, w);
    return n(r) + words(w);
  };
  h["SETTILEPAT"] = [](Call& c) {
    int32_t p = c.i(), r = c.i(), col = c.i();
    int32_t s = SETTILEPAT(p, r, col);
    // The tile mode is read after the entry has run, so the line shows the mode the call left
    // behind.
    return n(s) + " mode " + n(grTileMode());
  };
  h["GRACONTEXTRESET"] = [](Call&) {
    GRACONTEXTRESET();
    return std::string("-");
  };
  h["GetXKeyStroke"] = [](Call&) {
    char key = 0;
    int32_t second = -1;
    int32_t r = GetXKeyStroke(&key, &second);
    // Going through unsigned char prints key bytes above 127 as positive numbers: 0xE9 comes out
    // as 233, not -23.
    return n(r) + " " + n(static_cast<unsigned char>(key)) + " " + n(second);
  };
  h["grBackgroundColour"] = [](Call&) { return hex(static_cast<uint32_t>(grBackgroundColour())); };
  // Window, position and query entries.
  h["grSelectWindow"] = [](Call& c) {
    grSelectWindow(c.i());
    return std::string("-");
  };
  h["GEVTHN"] = [](Call&) {
    int32_t id = -7;
    int32_t r = GEVTHN(id);
    return n(r) + " " + n(id);
  };
  // The title is all the remaining words joined by single spaces, since the split of the line has
  // already dropped the original spacing. No words give an empty title, not a bad line.
  h["GETFRAME4LABEL"] = [](Call& c) {
    std::string title;
    while (c.next < c.words.size()) title += (title.empty() ? "" : " ") + c.text();
    Chars<40> field;
    field.set(title);
    int32_t ignored = 0, id = -7;
    int32_t r = GETFRAME4LABEL(field, ignored, id);
    return n(r) + " " + n(id);
  };
  h["GETZRAST"] = [](Call& c) {
    int32_t id = c.i();
    float size = -1;
    int32_t r = GETZRAST(id, size);
    return n(r) + " " + std::to_string(static_cast<int>(size));
  };
  h["GETTITLEBAR"] = [](Call&) {
    int32_t v = -1;
    GETTITLEBAR(v);
    return n(v);
  };
  h["GETBORDERWIDTH"] = [](Call&) {
    int32_t v = -1;
    GETBORDERWIDTH(v);
    return n(v);
  };
  auto heightEntry = [](void (*entry)(int32_t&, float&)) {
    return [entry](Call& c) {
      int32_t id = c.i();
      float height = c.f();
      if (!c.bad) entry(id, height);
      return std::string("-");
    };
  };
  h["SETWINDOWHEIGHT"] = heightEntry(SETWINDOWHEIGHT);
  h["SETCANVASHEIGHT"] = heightEntry(SETCANVASHEIGHT);
  h["WINDOWCURSOR"] = [](Call& c) {
    int32_t kind = c.i();
    WINDOWCURSOR(kind);
    return std::string("-");
  };
  h["TRACKAE"] = [](Call& c) {
    int32_t flag = c.i();
    TRACKAE(flag);
    return std::string("-");
  };
  using NoArgs = void (*)();
  const std::pair<const char*, NoArgs> noArgs[] = {{"DRAGAE", DRAGAE},         {"PANAE", PANAE},
                                                   {"SETBRUSH", SETBRUSH},     {"WINDOWDONE", WINDOWDONE},
                                                   {"ENDPOSITION", ENDPOSITION}, {"DISPLAYSYNC", DISPLAYSYNC}};
  for (auto [name, entry] : noArgs) {
    h[name] = [entry](Call&) {
      entry();
      return std::string("-");
    };
  }
  auto pointEntry = [](void (*entry)(double&, double&)) {
    return [entry](Call& c) {
      double x = c.d(), y = c.d();
      if (!c.bad) entry(x, y);
      return std::string("-");
    };
  };
  h["STARTPOSITION"] = pointEntry(STARTPOSITION);
  h["UPDATEPOSITION"] = pointEntry(UPDATEPOSITION);
  h["WINDOWBEGIN"] = pointEntry(WINDOWBEGIN);
  h["modes"] = [](Call&) {
    int32_t mask = 0;
    double parameter = 0;
    // Fills both mask and parameter, but only the mask is printed.
    canvasOverlayState(grCurrentWindow(), mask, parameter);
    return "cursor " + n(grCursorMode()) + " tracking " + n(sysGetTracking()) + " drag " + n(sysGetDragMode()) +
           " pan " + n(sysGetPanMode()) + " brush " + n(sysGetBrushMode()) + " overlays " + n(mask);
  };
  // A serial tablet on the port: opened, then one tracking read up to its first button.
  h["digitize"] = [](Call& c) {
    std::string port = c.text();
    if (c.bad) return std::string();
    dgConfigure(probeTablet(port));
    double x = 0, y = 0;
    int32_t key = 0, status = 0;
    DGINTF(kDgOpen, x, y, key, status);
    if (status != 0) return "open " + n(status);
    DGINTF(kDgTrack, x, y, key, status);
    char point[64];
    // Formatted before the close, because that call gets the same variables and could overwrite
    // the point and status being reported.
    std::snprintf(point, sizeof point, "%d key %d at %.2f %.2f", status, key, x, y);
    DGINTF(kDgClose, x, y, key, status);
    return std::string(point);
  };
  // Graphics windows over the frames.
  h["GVWININIT"] = [](Call& c) {
    int32_t flag = c.i(), status = -5;
    GVWININIT(flag, status);
    return n(status) + " current " + n(grCurrentWindow());
  };
  h["GVWINCLOSE"] = [](Call& c) {
    int32_t flag = c.i();
    GVWINCLOSE(flag);
    return "current " + n(grCurrentWindow());
  };
  h["set_visible_display"] = [](Call& c) {
    set_visible_display(c.i());
    return std::string("-");
  };
  // CREATECANVAS KIND UNITS WIDTH HEIGHT TITLE...: at the screen's top left corner.
  h["CREATECANVAS"] = [](Call& c) {
    // The four numbers must come before the title, which takes the rest of the line.
    int32_t kind = c.i(), units = c.i(), width = c.i(), height = c.i();
    std::string title;
    while (c.next < c.words.size()) title += (title.empty() ? "" : " ") + c.text();
    Chars<40> field;
    field.set(title);
    std::array<int32_t, 7> place = {0, 0, 0, 0, 0, 0, 0};
    std::array<int32_t, 3> size = {2, width, height};
    int32_t ignored = 0, id = -7, status = -7;
    CREATECANVAS(field, ignored, place, size, kind, units, nullptr, id, status);
    return n(status) + " " + n(id);
  };
  h["DESTROYCANVAS"] = [](Call& c) {
    int32_t id = c.i(), status = -7;
    DESTROYCANVAS(id, status);
    return n(status);
  };
  h["GETWINLABEL"] = [](Call& c) {
    int32_t id = c.i();
    Chars<12> title;
    // The text stays in the output if the entry returns without writing a title.
    title.set("untouched");
    int32_t r = GETWINLABEL(id, title);
    return n(r) + " \"" + title.str() + "\"";
  };
  h["GETWINSIZE"] = [](Call& c) {
    int32_t id = c.i(), w = -1, ht = -1;
    int32_t r = GETWINSIZE(id, w, ht);
    return n(r) + " " + n(w) + "x" + n(ht);
  };
  h["GETWINPOS"] = [](Call& c) {
    int32_t id = c.i(), x = -1, y = -1;
    int32_t r = GETWINPOS(id, x, y);
    return n(r) + " " + n(x) + "," + n(y);
  };
  h["GETPICKLOCATION"] = [](Call&) {
    int32_t code = -1, window = -1;
    float x = -1, y = -1;
    int32_t r = GETPICKLOCATION(code, x, y, window);
    return n(r) + " code " + n(code) + " at " + n(static_cast<int32_t>(x)) + "," + n(static_cast<int32_t>(y)) +
           " window " + n(window);
  };
  h["GETXWINID"] = [](Call& c) {
    int32_t id = c.i();
    Chars<16> text;
    text.set("untouched");
    int32_t r = GETXWINID(id, text);
    // Only the form of the id is printed: text starting with 0x comes out as "hex", so its digits,
    // which may differ between runs, don't reach the output.
    return n(r) + " " + (text.str().rfind("0x", 0) == 0 ? "hex" : text.str());
  };
  // DOBRUSH MAX: the points brushed until the brush mode ends, the first of them in page units.
  h["DOBRUSH"] = [](Call& c) {
    int32_t maximum = c.i(), count = -1, code = -1;
    // At least one element is allocated, so a maximum of 0 or -3 neither makes an empty array nor
    // turns into a huge size through the cast. The entry still gets the maximum as written.
    std::vector<double> xs(static_cast<size_t>(std::max(maximum, 1))), ys(xs.size());
    int32_t r = DOBRUSH(maximum, count, xs.data(), ys.data(), code);
    char first[48] = "";
    // The coordinates are looked at only when a point was counted; otherwise first stays empty and
    // adds nothing to the line.
    if (count > 0) std::snprintf(first, sizeof first, " first %.1f,%.1f", xs[0], ys[0]);
    return n(r) + " count " + n(count) + " code " + n(code) + first;
  };
  h["FLUSHPOINTSBUFFER"] = [](Call&) {
    FLUSHPOINTSBUFFER();
    return std::string("-");
  };
  h["MAKECURRENT"] = [](Call&) {
    MAKECURRENT();
    return std::string("-");
  };
  h["SCRSIZ"] = [](Call&) {
    int32_t w = 0, ht = 0;
    SCRSIZ(w, ht);
    return n(w) + " " + n(ht);
  };
  // frame ID: the graphics frame's title, visibility, &Quit item and Close box.
  h["frame"] = [](Call& c) {
    HWND f{};
    // The id in the file goes through grInternalId before the lookup, and a result other than 1
    // means there is no frame to describe.
    if (grFrameHandle(grInternalId(c.i()), f) != 1) return std::string("none");
    char title[128] = {};
    GetWindowText(f, title, static_cast<int>(sizeof title));
    UINT quit = GetMenuState(GetMenu(f), kFrameCmdQuit, MF_BYCOMMAND);
    UINT close = GetMenuState(GetSystemMenu(f, FALSE), SC_CLOSE, MF_BYCOMMAND);
    // Only the first line of the window dump is searched, so a " hidden" further down doesn't
    // count for the frame.
    std::string out = std::string("\"") + title + "\"" + (firstLine(winDumpWindow(f)).find(" hidden") == std::string::npos ? " shown" : " hidden");
    out += quit == static_cast<UINT>(-1) ? " no quit" : " quit";
    // GetMenuState returns -1 for an item that doesn't exist. That value has all bits set,
    // MF_GRAYED among them, so without the first test a missing item would read as greyed.
    out += (close != static_cast<UINT>(-1) && (close & MF_GRAYED)) ? " close greyed" : " close";
    return out;
  };
  // The probe's own lines.
  h["pattern"] = [](Call& c) {
    int32_t slot = c.i();
    std::string file = c.text();
    std::vector<uint8_t> bits(kPatternBytes);
    int32_t height = 0, width = 0, count = 0;
    int32_t s = patReadFile(file.c_str(), height, width, count, bits);
    // The pattern is stored only if the file was read, so the status printed is the read's when
    // that fails and the store's otherwise. The read hands back height before width, while the
    // store takes width first.
    if (s == 0) s = patStore(slot, width, height, bits);
    return n(s) + " " + n(width) + "x" + n(height) + " " + n(count);
  };
  h["state"] = [](Call&) { return state(); };
  h["pump"] = [](Call&) {
    pump();
    return std::string("-");
  };
  h["snapshot"] = [&frame](Call& c) {
    std::string file = c.text();
    // The probe's own frame is used if there is one, otherwise the frame of the current graphics
    // window. As frame is a reference, a later run's frame is seen although the table was built
    // earlier.
    HWND target = frame;
    if (!target) grFrameHandle(grCurrentWindow(), target);
    return std::string(winSnapshot(target, file) ? "1" : "0");
  };
  return h;
}
}  // namespace

// Runs the call file line by line and passes each result to say. It returns false only when the
// file can't be opened; unknown names and bad arguments are reported through say, and the run goes
// on with the next line.
bool grRunCalls(const std::string& path, HWND probeFrame, const std::function<void(const std::string&)>& say) {
  std::ifstream in(path);
  if (!in) return false;
  // Static because the handler table outlives this call and refers to it. It is assigned anew on
  // each run, which is how the table gets the current frame.
  static HWND frame{};
  frame = probeFrame;
  // Comes before the first line is read, since "pattern" lines store into this table.
  patTableInit(20);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Call c;
    std::istringstream words(line);
    for (std::string w; words >> w;) c.words.push_back(w);
    // The test for no words comes first, so that words[0][0] exists. Leading blanks are already
    // gone, so an indented # line is skipped too.
    if (c.words.empty() || c.words[0][0] == '#') continue;
    auto it = handlers(frame).find(c.words[0]);
    if (it == handlers(frame).end()) {
      say(c.words[0] + " unknown");
      continue;
    }
    std::string result = it->second(c);
    // bad is looked at after the handler has run, since only the handler knows how many words it
    // needs. "MAPTRANS 1 2" prints "MAPTRANS bad arguments", because the third read finds no word.
    // Words left over at the end of a line are not reported.
    say(c.bad ? c.words[0] + " bad arguments" : c.words[0] + " = " + result);
  }
  return true;
}
