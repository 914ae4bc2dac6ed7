// The menu-file layer under every menu reader. Lines are read whole on a logical unit; a
// "/*" starts a comment unless it lies inside quotes, and a line whose last character is "~"
// continues on the next line, which takes the place of the "~".
#include "zml/mnmenu/menufile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/afile/afile.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textedit.h"
#include "platform/gvbase/tokens.h"
#include "platform/gvbase/units.h"
#include "zml/encsys/encsys.h"
#include "zml/mnmenu/menustore.h"
#include "zml/zml/records.h"
#include "zml/zml/zmlmsg.h"

namespace {
const char* const kTypeNames[8] = {"pulldown", "sidebar", "matrix", "key", "tablet", "digitizer", "form",
                                   "new pulldown"};

void nonfatalWith(const char* templ, CText file) {
  MESCHR(file);
  NONFTL(Field::of(templ));
}

// One physical line into line[p-1 .. n-1] (the rest blanked): 0 read, 1 end, -1 error.
int physical(int32_t value, Text line, std::size_t p) {
  int32_t unit = 0, version = 0;
  MNUNIT(value, unit, version);
  std::string rec;
  int r = gvUnitRead(unit, rec);
  if (r != 0) return r;
  if (version != 0) {
    if (rec.size() > 1024) rec.resize(1024);  // an encoded record is read into 1024 characters
    encDecodeLine(version, rec);
  }
  Text tail = line.subspan(p - 1);
  Field::set(tail, rec);
  return 0;
}

int32_t lastNonBlank(CText line) { return int32_t(Field::len(line)); }
}  // namespace

void MNOPEN(CText file, int32_t& unit, int32_t& status) {
  int32_t u = 0, st = 0;
  AOPEN(u, file, st);
  if (st != 0) {
    nonfatalWith("Cannot open menu file %1%", file);
    status = -1;
    return;
  }
  int32_t version = 0;
  ENCOPN(file, 2, u, version, st);
  if (st != 0) {
    // The check has closed the unit already.
    nonfatalWith("Cannot read encoded menu file %1%", file);
    status = st < 0 ? st : -1;
    return;
  }
  unit = version ? -(1000 * version + u) : u;
  status = 0;
}

void MNUNIT(const int32_t& value, int32_t& unit, int32_t& version) {
  if (value >= 0) {
    unit = value;
    version = 0;
    return;
  }
  version = value / -1000;
  unit = -(value + 1000 * version);
}

void mnreadC(const int32_t& value, int32_t& counter, int32_t& error, int32_t& eof, char* buffer) {
  constexpr std::size_t kBuffer = 512;
  MNREAD(value, counter, error, eof, Text(buffer, kBuffer - 1));
  std::size_t n = kBuffer - 1;
  while (n > 0 && buffer[n - 1] == ' ') --n;
  buffer[n] = '\0';
}

void MNCLOS(const int32_t& value) {
  int32_t unit = 0, version = 0;
  MNUNIT(value, unit, version);
  ACLOSE(unit);
}

void MNREAD(const int32_t& value, int32_t& counter, int32_t& error, int32_t& eof, Text line) {
  Chars<1> none;
  if (line.empty()) line = none;  // a buffer with no room still reads (and counts) its line
  Field::blank(line);
  error = eof = 0;
  const std::size_t n = line.size();
  std::size_t p = 1;
  for (;;) {
    if (p > n) p = n;
    int r = physical(value, line, p);
    if (r == 1) {
      eof = 1;
      return;
    }
    if (r != 0) {
      error = 1;
      ++counter;
      return;
    }
    ++counter;
    int32_t L = lastNonBlank(line);
    bool removed = false;
    if (L > 0 && line[std::size_t(L - 1)] == '\r') {
      line[std::size_t(L - 1)] = ' ';
      L = lastNonBlank(line);
    }
    if (L > 0) {
      // The last character of the line as read decides the continuation, comment or not.
      bool continued = WCHK(line, L, Field::of("~"), 1) == 0;
      std::string_view v(line.data(), n);
      std::size_t c = v.find("/*");
      if (c == 0) {
        Field::blank(line.subspan(p - 1));
        continue;  // a comment line: the next line takes its place
      }
      if (c != std::string_view::npos) {
        bool inside = false;
        AQUOTE(' ', 0);
        for (std::size_t i = 0; i < c; ++i)
          if (AQUOTE(line[i], 2) == 2) inside = !inside;
        if (!inside) {
          Field::blank(line.subspan(c));
          removed = true;
        }
      }
      if (continued) {
        p = std::size_t(L);
        continue;
      }
    }
    if (removed && Field::len(line) == 0) continue;
    return;
  }
}

void MNVLID(const int32_t& value, CText file, const int32_t& expected, int32_t& result) {
  Chars<128> line;
  int32_t counter = 0, error = 0, eof = 0;
  MNREAD(value, counter, error, eof, line);
  auto fail = [&](int32_t r) {
    MNCLOS(value);
    result = r;
  };
  if (error) return nonfatalWith("Invalid menu header in file %1%", file), fail(-10);
  if (eof) return nonfatalWith("Menu file %1% is empty", file), fail(-10);
  std::vector<LineToken> tokens;
  int32_t st = 0;
  CHRTKN(line, 2, tokens, st);
  int32_t code = 0, dst = -1;
  if (!tokens.empty()) DECINT(Field::of(tokens[0].text), code, dst);
  if (tokens.empty() || dst != 0) return nonfatalWith("Invalid menu header in file %1%", file), fail(-10);
  if (code < 1 || code > 8) {
    MESINT(code);
    MESCHR(file);
    NONFTL(Field::of("Menu header type code %1% is not a valid menu type (menu %2%)"));
    return fail(-10);
  }
  if (expected == 0) {
    result = code;
    return;
  }
  auto pair = [&](int32_t a, int32_t b) {
    return (code == a && expected == b) || (code == b && expected == a);
  };
  if (code == expected || pair(1, 2) || pair(5, 6)) {
    result = 0;
    return;
  }
  MESCHR(file);
  meschrC(kTypeNames[code - 1]);
  // A new pulldown shown as a sidebar is named for the sidebar it is shown as.
  meschrC(expected >= 1 && expected <= 8 ? kTypeNames[expected - 1] : expected == 9 ? "sidebar" : "unknown");
  NONFTL(Field::of("Menu file %1% contains a %2% menu./&It does not contain a %3% menu."));
  fail(-3);
}

void MNQ(CText file, int32_t& type, int32_t& id) {
  MESINT(type);
  MESCHR(file);
  zmlTrace(kTrMenu, kZmlTrace, "mnq - looking for type %1%, file %2%");
  MESCLR();
  int32_t t = type == 8 ? 1 : type == 9 ? 2 : type;
  id = 0;
  int32_t found = 0;
  auto search = [&](int32_t kind) {
    switch (kind) {
      case 1: case 2: PDQLOA(file, id); break;
      case 3: MXQLOA(file, id); break;
      case 4: KYQLOA(file, id); break;
      case 7: FMQLOA(file, id); break;
      default: break;  // tablet and digitizer menus are never kept
    }
    if (id) found = kind;
  };
  if (t == 0) {
    for (int32_t k : {1, 3, 4, 7})
      if (!id) search(k);
  } else {
    search(t);
  }
  if (id && type == 0) {
    if (found == 1) PDKIND(id, type);
    else type = found;
  }
  MESINT(id);
  zmlTrace(kTrMenu, kZmlTrace, "mnq - menu id is %1%");
  MESCLR();
}
