// OSEXEC: the line is recognised on a packed, upper-cased copy; what is handed on is taken
// from the line as typed (only left-justified), so file and directory names keep their case.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/gvbase/callslots.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/curdir.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/oplog.h"
#include "platform/gvbase/programs.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textpack.h"
#include "process/ossys/ossys.h"

namespace {
constexpr int32_t kUserFile = -17;
constexpr int32_t kDirectory = -8;
constexpr int32_t kDataSet = 0;
constexpr int32_t kProgram = -26;

// TABLO start forms; those of the first group start with TABLO itself.
constexpr std::string_view kTabloSelf[] = {"TABLO ", "$GAVHOME/BIN/TABLO ", "%GAVHOME%/BIN/TABLO "};
constexpr std::string_view kTabloViaGav[] = {
    "GAV TABLO ",
    "GAV $GAVHOME/BIN/TABLO ",
    "$GAVHOME/BIN/GAV TABLO ",
    "$GAVHOME/BIN/GAV $GAVHOME/BIN/TABLO ",
    "GAV %GAVHOME%/BIN/TABLO ",
    "%GAVHOME%/BIN/GAV %GAVHOME%/BIN/TABLO ",
    "%GAVHOME%/BIN/GAV TABLO ",
};
constexpr std::string_view kGavForms[] = {"GAV ", "$GAVHOME/BIN/GAV ", "%GAVHOME%/BIN/GAV "};

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

using gvtext::trim;

std::string absolute(const std::string& p) {
  std::error_code ec;
  std::string a = std::filesystem::absolute(p, ec).string();
  return ec ? p : a;
}

using gvtext::upper;

// A user's file name as the system opens it: expanded, its own name lower-cased, or as typed
// when only that exists.
// Both are made absolute here, since TABLO runs in another directory.
std::string userFile(std::string_view name) {
  std::string typed = gvExpandName(name, kUserFile);
  std::string lower = gvLowerName(typed);
  int32_t st = 0;
  AEXIST(Field::of(lower), st);
  return absolute(st == 0 ? lower : typed);
}

// An output file is created: only its own name is lower-cased.
std::string outputFile(std::string_view name) {
  return absolute(gvLowerName(gvExpandName(name, kUserFile)));
}

// A program path as the first word of a program line, quoted in case it holds blanks.
std::string programWord(const std::string& path) {
  char q = path.find('"') == std::string::npos ? '"' : '\'';
  return q + path + q;
}

void resetScreenMenus() {
  if (auto f = CALL_GetBase<kBaseSmgReset>()) f();
}
}  // namespace

void OSTABLO(CText directory, CText input, CText output, int32_t& status) {
  std::string dir = Field::str(directory);
  std::string where = dir == "*" ? gvExpandName("", kDirectory)
                      : dir.empty() ? gvExpandName("tablo", kDataSet)
                                    : dir;
  int32_t st = 0;
  DPUSH(Field::of(where), st);
  if (st != 0) {
    informC("TABLO directory cannot be accessed.");
    status = -10;
    return;
  }
  STALOG(Field::of("TABLO"));
  std::string program = programWord(gvExpandName("TABLO", kProgram));
  PRGEXE(Field::of(program), 1, input, output, st);
  DPOP();
  ENDLOG(Field::of("#"), Field::of("TABLO"));
  resetScreenMenus();
  status = 0;
}

void OSEXEC(CText line, CText input, int32_t& status) {
  status = 0;
  std::string in;
  if (Field::len(input) != 0) {
    int32_t st = 0;
    AEXIST(input, st);
    if (st != 0) {
      status = st;
      return;
    }
    in = userFile(Field::view(input));
  }
  std::string given = trim(Field::view(line).substr(0, 1024));
  Chars<1024> copy(given);
  CHRPAK(copy);
  std::string key = upper(copy.str()) + " ";
  bool redirectsIn = key.find('<') != std::string::npos;
  bool redirectsOut = key.find('>') != std::string::npos;

  if (!redirectsIn) {
    bool self = false, viaGav = false;
    for (auto f : kTabloSelf) self = self || startsWith(key, f);
    for (auto f : kTabloViaGav) viaGav = viaGav || startsWith(key, f);
    if (self || viaGav) {
      std::string u = upper(given);
      std::size_t at = u.find("TABLO");
      std::string rest = at + 6 <= given.size() ? given.substr(at + 6) : std::string();
      std::string dir = rest, out;
      if (std::size_t gt = rest.find('>'); gt != std::string::npos) {
        dir = rest.substr(0, gt);
        std::string o = trim(rest.substr(gt + 1));
        if (!o.empty()) out = outputFile(o);
      }
      dir = trim(dir);
      if (dir.empty()) dir = self ? "*" : "";
      OSTABLO(Field::of(dir), Field::of(in), Field::of(out), status);
      return;
    }
    if (!redirectsOut) {
      for (auto f : kGavForms) {
        if (!startsWith(key, f)) continue;
        // The rest of the typed line after the start form's words.
        std::string rest = trim(given.substr(f.size() - 1));
        if (rest.empty()) break;
        int32_t mode = 1;
        if (rest.back() == '&') {
          // A trailing "&" asks for no waiting; it is no argument of the command.
          mode = 3;
          rest = trim(rest.substr(0, rest.size() - 1));
        }
        std::string cmd = programWord(gvExpandName("GAV", kProgram)) + " " + rest;
        int32_t st = 0;
        PRGEXE(Field::of(cmd), mode, Field::of(in), Field::of(""), st);
        return;
      }
    }
  }
  if (in.empty()) {
    OPRSYS(Field::of(given));
  } else {
    int32_t st = 0;
    gvShellWithInput(given, in, st);
  }
}
