// The configuration of the headless screen: size, metrics, system colours, the version that
// the system reports, the clock's start and the default window. Read from the file named by
// GAV_WIN32_CONFIG (docs/win32.md) at the first call that needs it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/win32/internal.h"

namespace win32 {
namespace {

// One key of the configuration file and the number that the window system uses for it. Several
// such tables share the search in lookup.
struct Named {
  const char* name;
  int index;
};

constexpr Named kMetricNames[] = {
    {"SM_CXSCREEN", SM_CXSCREEN},     {"SM_CYSCREEN", SM_CYSCREEN},
    {"SM_CXVSCROLL", SM_CXVSCROLL},   {"SM_CYHSCROLL", SM_CYHSCROLL},
    {"SM_CYCAPTION", SM_CYCAPTION},   {"SM_CXBORDER", SM_CXBORDER},
    {"SM_CYBORDER", SM_CYBORDER},     {"SM_CXDLGFRAME", SM_CXDLGFRAME},
    {"SM_CYDLGFRAME", SM_CYDLGFRAME}, {"SM_CYVTHUMB", SM_CYVTHUMB},
    {"SM_CXHTHUMB", SM_CXHTHUMB},     {"SM_CXICON", SM_CXICON},
    {"SM_CYICON", SM_CYICON},         {"SM_CXCURSOR", SM_CXCURSOR},
    {"SM_CYCURSOR", SM_CYCURSOR},     {"SM_CYMENU", SM_CYMENU},
    {"SM_CXFULLSCREEN", SM_CXFULLSCREEN}, {"SM_CYFULLSCREEN", SM_CYFULLSCREEN},
    {"SM_CYVSCROLL", SM_CYVSCROLL},   {"SM_CXHSCROLL", SM_CXHSCROLL},
    {"SM_CXMIN", SM_CXMIN},           {"SM_CYMIN", SM_CYMIN},
    {"SM_CXSIZE", SM_CXSIZE},         {"SM_CYSIZE", SM_CYSIZE},
    {"SM_CXFRAME", SM_CXFRAME},       {"SM_CYFRAME", SM_CYFRAME},
    {"SM_CXDOUBLECLK", SM_CXDOUBLECLK}, {"SM_CYDOUBLECLK", SM_CYDOUBLECLK},
};

constexpr Named kColorNames[] = {
    {"COLOR_SCROLLBAR", COLOR_SCROLLBAR},
    {"COLOR_BACKGROUND", COLOR_BACKGROUND},
    {"COLOR_ACTIVECAPTION", COLOR_ACTIVECAPTION},
    {"COLOR_INACTIVECAPTION", COLOR_INACTIVECAPTION},
    {"COLOR_MENU", COLOR_MENU},
    {"COLOR_WINDOW", COLOR_WINDOW},
    {"COLOR_WINDOWFRAME", COLOR_WINDOWFRAME},
    {"COLOR_MENUTEXT", COLOR_MENUTEXT},
    {"COLOR_WINDOWTEXT", COLOR_WINDOWTEXT},
    {"COLOR_CAPTIONTEXT", COLOR_CAPTIONTEXT},
    {"COLOR_ACTIVEBORDER", COLOR_ACTIVEBORDER},
    {"COLOR_INACTIVEBORDER", COLOR_INACTIVEBORDER},
    {"COLOR_APPWORKSPACE", COLOR_APPWORKSPACE},
    {"COLOR_HIGHLIGHT", COLOR_HIGHLIGHT},
    {"COLOR_HIGHLIGHTTEXT", COLOR_HIGHLIGHTTEXT},
    {"COLOR_BTNFACE", COLOR_BTNFACE},
    {"COLOR_BTNSHADOW", COLOR_BTNSHADOW},
    {"COLOR_GRAYTEXT", COLOR_GRAYTEXT},
    {"COLOR_BTNTEXT", COLOR_BTNTEXT},
    {"COLOR_INACTIVECAPTIONTEXT", COLOR_INACTIVECAPTIONTEXT},
    {"COLOR_BTNHIGHLIGHT", COLOR_BTNHIGHLIGHT},
};

// The classic grey scheme of a 1024 x 768 screen with small fonts.
void defaults(Config& c) {
  // This also clears the loaded flag and the configured metrics, so config() has to set the flag
  // after this call.
  c = Config{};
  // The position in this list is the colour's index: the second entry is COLOR_BACKGROUND and the
  // sixth is COLOR_WINDOW. There are 21 entries, ending with COLOR_BTNHIGHLIGHT, so inserting one
  // in the middle would shift all that follow.
  const COLORREF colors[] = {
      RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128),
      RGB(192, 192, 192), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(0, 0, 0),       RGB(255, 255, 255), RGB(192, 192, 192), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
      RGB(255, 255, 255)};
  for (size_t i = 0; i < std::size(colors); ++i) c.colors[i] = colors[i];
  // GetVersionEx copies the whole structure over the caller's, so the size field must hold the
  // same value that it demands from the caller.
  c.version.dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
  c.version.dwMajorVersion = 4;
  c.version.dwMinorVersion = 0;
  c.version.dwBuildNumber = 1381;
  c.version.dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::snprintf(c.version.szCSDVersion, sizeof c.version.szCSDVersion, "%s", "Service Pack 6");
}

// The comparison is exact, including case. A miss gives -1 and not 0, because 0 is a real index
// (SM_CXSCREEN, COLOR_SCROLLBAR).
int lookup(const Named* table, size_t n, const std::string& name) {
  for (size_t i = 0; i < n; ++i)
    if (name == table[i].name) return table[i].index;
  return -1;
}

// Positions, sizes and metrics are 16-bit values of the window system: a larger one would
// overflow the rectangles made from it.
bool fits16(long v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Reads "KEY VALUE..." lines; a wrong line ends the run with its number.
void parse(Config& c, const std::string& text) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank lines and comments are counted too, so the number in the message matches the line in
    // an editor.
    ++number;
    // A file with CRLF line ends leaves the carriage return in the line; it would otherwise end up
    // in the version text or in the error message.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#') continue;
    bool ok = true;
    if (key == "screen") {
      // The values go straight into the configuration and are checked afterwards. That is enough
      // because a failed check ends the run below.
      ok = static_cast<bool>(words >> c.screenW >> c.screenH) && c.screenW > 0 && c.screenH > 0 &&
           fits16(c.screenW) && fits16(c.screenH);
    } else if (key == "clock") {
      ok = static_cast<bool>(words >> c.clockStart);
    } else if (key == "window") {
      // The line gives position and size, while the rectangle holds edges: "window 10 20 300 200"
      // becomes left 10, top 20, right 310, bottom 220.
      RECT& r = c.defaultWindow;
      int w = 0, h = 0;
      ok = static_cast<bool>(words >> r.left >> r.top >> w >> h) && w > 0 && h > 0 && fits16(r.left) &&
           fits16(r.top) && fits16(w) && fits16(h);
      r.right = r.left + w;
      r.bottom = r.top + h;
    } else if (key == "version") {
      OSVERSIONINFO& v = c.version;
      ok = static_cast<bool>(words >> v.dwMajorVersion >> v.dwMinorVersion >> v.dwBuildNumber >>
                             v.dwPlatformId);
      // The service pack text may contain spaces, so it is the whole rest of the line after
      // leading blanks. Without such a rest the default text is replaced by an empty one, and a
      // long text is cut to the size of the array.
      std::string rest;
      std::getline(words >> std::ws, rest);
      std::snprintf(v.szCSDVersion, sizeof v.szCSDVersion, "%s", rest.c_str());
    } else if (key == "dpi") {
      ok = static_cast<bool>(words >> c.dpi) && c.dpi > 0;
    } else if (key == "palette") {
      std::string v;
      ok = static_cast<bool>(words >> v) && (v == "on" || v == "off");
      c.palette = v == "on";
    } else if (key == "snapshots") {
      ok = static_cast<bool>(words >> c.snapshotDir);
    } else if (key == "dumps") {
      ok = static_cast<bool>(words >> c.dumpDir);
    } else if (int m = lookup(kMetricNames, std::size(kMetricNames), key); m >= 0) {
      // A value stored here takes precedence in metric(). A line "SM_CXSCREEN 800" therefore
      // changes what metric() reports for that index but leaves screenW itself as it was.
      int v = 0;
      ok = static_cast<bool>(words >> v) && fits16(v);
      c.metrics[m] = v;
    } else if (int k = lookup(kColorNames, std::size(kColorNames), key); k >= 0) {
      int r = 0, g = 0, b = 0;
      ok = static_cast<bool>(words >> r >> g >> b);
      c.colors[static_cast<size_t>(k)] = RGB(r, g, b);
    } else {
      ok = false;
    }
    // A surplus word makes the line wrong, so "dpi 96 120" is refused. The version line is exempt
    // because its free text has already taken the rest.
    std::string extra;
    if (ok && key != "version" && (words >> extra)) ok = false;
    if (!ok)
      endInput("Bad window configuration line " + std::to_string(number) + ": " + line);
  }
}

}  // namespace

Config& config() {
  State& s = st();
  if (!s.config.loaded) {
    // The defaults come first, so a configuration needs to name only what differs from them.
    defaults(s.config);
    // Set before the text is read: a call of config() made in the meantime returns the defaults
    // instead of starting the load again.
    s.config.loaded = true;
    std::string text;
    // A text handed over in the state wins over the environment variable, even when it is empty.
    // With neither of them the text stays empty and the defaults remain.
    if (s.configGiven) {
      text = s.configText;
    } else if (const char* path = std::getenv(kWinConfigVar); path && *path) {
      std::ifstream f(path);
      if (!f) endInput(std::string("Cannot open the window configuration ") + path);
      std::ostringstream all;
      all << f.rdbuf();
      text = all.str();
    }
    parse(s.config, text);
    // A clock that was set before the configuration was loaded keeps its time; clockStart only
    // fills one that has none.
    if (!s.clockSet) {
      s.clock = s.config.clockStart;
      s.clockSet = true;
    }
  }
  return s.config;
}

int metric(int index) {
  Config& c = config();
  // Configured metrics are asked first; the values below are the fallback for an index that no
  // line has named.
  if (auto it = c.metrics.find(index); it != c.metrics.end()) return it->second;
  switch (index) {
    case SM_CXSCREEN: return c.screenW;
    case SM_CYSCREEN: return c.screenH;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL:
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: case SM_CYMENU: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXFULLSCREEN: return c.screenW;
    // The caption height is fetched through metric(), so a configured caption counts: a 768 line
    // screen gives 749 with the default 19, and 743 with a caption of 25.
    case SM_CYFULLSCREEN: return c.screenH - metric(SM_CYCAPTION);
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    default: return 0;
  }
}

}  // namespace win32

using namespace win32;

int GetSystemMetrics(int index) { return metric(index); }

DWORD GetSysColor(int index) {
  // The check guards the array access below. The 0 for an unknown index is also the value of
  // black, so a caller can't tell the two apart.
  if (index < 0 || index > COLOR_BTNHIGHLIGHT) return 0;
  return config().colors[static_cast<size_t>(index)];
}

BOOL GetVersionEx(OSVERSIONINFO* info) {
  if (failed("GetVersionEx")) return FALSE;
  // The caller must fill in the size field before the call; any other size is refused and nothing
  // is written to the structure.
  if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO)) {
    setError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  *info = config().version;
  return TRUE;
}
