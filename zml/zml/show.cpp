// [SHOW]: answers read from the directives' settings and the neighbouring layers. Multi-value
// answers are joined with ","; a word at fault gives its number as the status.
#include "platform/gvbase/strcase.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/show.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/codepage.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/featclass.h"
#include "platform/gvbase/i18n.h"
#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/msgformat.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/tokens.h"
#include "platform/gvfeat/coverage.h"
#include "zml/funsys/funsys.h"
#include "zml/menusy/menusy.h"
#include "zml/smgsys/smgsys.h"
#include "zml/zml/hooks.h"
#include "zml/zml/records.h"
#include "zml/zml/vocabulary.h"
#include "zml/zml/sources.h"
#include "zml/zml/stacks.h"
#include "zml/zml/strpool.h"
#include "zml/zml/symbols.h"
#include "zml/zml/threads.h"
#include "zml/zml/tracing.h"

namespace {

// The workspace as [SHOW &WORKSPACE] answers it: its own name lower-cased when that names the
// same directory, otherwise the path as it is (directories keep their case).
std::string workspaceAnswer(const std::string& path) {
  const std::string folded = gvLowerName(path);
  struct stat a, b;
  if (folded == path) return folded;
  // If either name cannot be examined, for instance because no lower-cased directory exists, the
  // path goes back as it was given.
  if (::stat(folded.c_str(), &a) != 0 || ::stat(path.c_str(), &b) != 0) return path;
  // Device and inode together identify a directory, so /Work is answered as /work only where both
  // names reach the same one.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino ? folded : path;
}
ZmlCommon& C() { return zmlcmn(); }
using gvtext::upper;
using gvtext::lower;
std::string join(const std::vector<std::string>& v) {
  std::string out;
  for (std::size_t k = 0; k < v.size(); ++k) out += (k ? "," : "") + v[k];
  return out;
}
std::string quoted(const std::string& s) {
  Chars<kZmlLine> q;
  // n starts as the size of q and is read afterwards as the length of the quoted text. If FUNQUO
  // reports an error, the text is answered unquoted.
  int32_t n = kZmlLine, st = 0;
  FUNQUO(Field::of(s), static_cast<int32_t>(s.size()), q, n, st);
  return st == 0 ? std::string(q.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, kZmlLine))) : s;
}
std::string number(double v, int32_t decimals) {
  char buf[64];
  // Decimals are held to 0..20; 2.5 with 2 decimals gives 2.50.
  std::snprintf(buf, sizeof buf, "%.*f", std::clamp(decimals, 0, 20), v);
  return buf;
}
std::string real(double v) { return number(v, std::max(gvMessageDecimals(), 0)); }

// The terminal name (screen-menu text 1) and its input device (screen-menu value 5), or two
// blanks when no terminal is set.
std::string terminalAnswer() {
  Chars<128> name;
  VALSMC(name, 1);
  if (Field::len(name) == 0) return "' ',' '";
  int32_t five = 5;
  static const char* kDevices[] = {"&CURSOR", "&TABLET", "&MOUSE", "&KEYPAD"};
  int32_t d = ZML_VALSMG(five);
  // Device numbers count from 1, so 3 gives &MOUSE. A number outside 1..4 gives a quoted blank,
  // which keeps the answer at two parts.
  return name.str() + "," + (d >= 1 && d <= 4 ? kDevices[d - 1] : "' '");
}
// Screen width and height: in pixels (values 12 and 13) on the window terminal "9999", else
// in characters (values 3 and 4); "0,0" without a terminal.
std::string screenSizeAnswer() {
  Chars<128> name;
  VALSMC(name, 1);
  if (Field::len(name) == 0) return "0,0";
  bool window = Field::view(name).substr(0, 4) == "9999";
  // w and h are the value codes to ask for, not sizes. In characters the order is reversed: width
  // is code 4 and height code 3.
  int32_t w = window ? 12 : 4, h = window ? 13 : 3;
  int32_t width = ZML_VALSMG(w), height = ZML_VALSMG(h);
  return std::to_string(width) + "," + std::to_string(height);
}
// Index of the word in a list of entries of the width (abbreviations allowed): 0 none, -1 ambiguous.
int32_t lookup(const std::string& word, const std::vector<std::string>& entries, int32_t width) {
  // FNDLST reads the list as fixed columns, so each entry is padded with blanks to the width:
  // "CPU" at width 4 takes four characters. The width must cover the longest entry, because resize
  // would cut a longer one.
  std::string list;
  for (auto e : entries) {
    e.resize(static_cast<std::size_t>(width), ' ');
    list += e;
  }
  std::string u = upper(word);
  int32_t index = 0;
  FNDLST(Field::of(u), static_cast<int32_t>(u.size()), Field::of(list), width, static_cast<int32_t>(entries.size()),
         width, index);
  return index;
}
std::string onOff(bool on) { return on ? "&ON" : "&OFF"; }
// Decodes what ADSEVE stores for a warning or error: the two plain codes first, since anything
// else is taken as a handle to a routine name.
std::string action(int32_t a) { return a == 0 ? "&IGNORE" : a == -1 ? "&FAIL" : strtext(a); }
// Slots count from 1 and the name array from 0, so the caller must pass a slot of at least 1.
std::string threadName(int32_t slot) { return std::string(thrnames().name[static_cast<std::size_t>(slot - 1)].view()); }
std::string shownThread(int32_t slot) {
  // A name containing a blank is quoted, the form that threadAnswer unquotes again when such a
  // name is given as an argument.
  std::string n = threadName(slot);
  return n.find(' ') != std::string::npos ? quoted(n) : n;
}

// The usage lines of [SHOW &USAGE] for the plain words.
const char* kWordUsage[] = {"PROGRAM", "GRAPHIC", "PRECISION", "VARIABLES < LOCAL | GLOBAL | FREE >", "VERSION",
                            "PORTINFO < NUMBER | port_handle >", "SCREENSIZE"};
// The usage line of a directive name (upper-case table form), or empty for "@".
std::string directiveUsage(const std::string& name) {
  // The comparison is exact, so the name must be the full table name. A directive missing from
  // this table yields an empty string, which makes usageListing skip it.
  static const std::vector<std::pair<const char*, const char*>> kLines = {
      {"&ABBREVIATIONS", ""}, {"&ZMLPATH", " {ALL | NPATH | 1...20}"}, {"&GTOOL", " {ALL | NPATH | 1...20}"},
      {"&CODEPAGE", ""}, {"&DALINES", " {MAXIMUM}"}, {"&DATA", ""}, {"&DATE_FORMAT", ""}, {"&DFMT", ""},
      {"&ECHO", ""}, {"&ENABLE", ""}, {"&FORMAT", ""}, {"&FULLSCREEN", ""}, {"&GETPOINT", " {KEY | X | Y}"},
      {"&HELP", " {template}"}, {"&M", ""}, {"&MENU", ""}, {"&MENUPATH", " {ALL | NPATH | 1...20}"},
      {"&MESSAGES", ""}, {"&PT", " {TIME | CPU | DIO | ALL}"},
      {"&SC", " {&ALL | &FUNCTION | &EXPANSION | &REPETITION | &SUPPRESSION | &CONTINUATION | &SEPARATOR | &SUBSTITUTION}"},
      {"&SETCHAR", " {&ALL | &FUNCTION | &EXPANSION | &REPETITION | &SUPPRESSION | &CONTINUATION | &SEPARATOR | &SUBSTITUTION}"},
      {"&SEVERITY", " {&WARN | &ERROR}"}, {"&STATION", ""}, {"&TERMINAL", ""}, {"&TEST", ""},
      {"&THREAD", " {&SELF | &EXISTS <thread> | &LIST {&ALL | &OTHERS} | &FOCUS <thread> | &POSITION <thread> | &SIZE <thread> | &MODAL <thread> | &DEPTH | &STACK}"},
      {"&TRANSLATE", " <&GAV | &ZML | &DOMAIN | &BINDDOMAIN>"}, {"&USAGE", " {template}"}, {"&W", ""},
      {"&WATCH", ""}, {"&WORKSPACE", ""}};
  for (const auto& [n, rest] : kLines)
    if (name == n) return std::string(n) + rest;
  return "";
}
bool matches(const std::string& pattern, const std::string& name) {
  int32_t st = -1;
  CHRMWD(Field::of(pattern), Field::of(name), st);
  return st == 0;
}
std::string usageListing(const std::string& pattern) {
  // The lines are written out between P23INI and P23END instead of being returned; the answer
  // itself is a single blank. A nonzero write status ends both loops, but P23END still runs.
  P23INI();
  int32_t st = 0;
  for (const auto& nm : dirtab().names) {
    std::string line = directiveUsage(nm.str());
    if (line.empty() || !matches(pattern, nm.str())) continue;
    P23WRT(Field::of(line), static_cast<int32_t>(line.size()), st);
    if (st != 0) break;
  }
  for (const char* w : kWordUsage) {
    if (st != 0) break;
    std::string word(w);
    // Only the first word of the entry is matched, so "VERSION" and the long "VARIABLES ..." line
    // are both tested by name alone. Without a blank, find gives npos and substr keeps the whole
    // word.
    if (!matches(pattern, word.substr(0, word.find(' ')))) continue;
    P23WRT(Field::of(word), static_cast<int32_t>(word.size()), st);
  }
  P23END();
  return " ";
}

struct Request {
  // w[0] is the item asked for and w[1] its first argument, so n() == 1 means that no argument was
  // given.
  std::vector<std::string> w;  // words, word 1 first
  std::size_t n() const { return w.size(); }
};
// Answers of the directive items; status as ZMLSHO.
int32_t directiveAnswer(int32_t code, const Request& r, std::string& a) {
  auto& c = C();
  auto& i = c.ints;
  // Status for items without arguments: a second word is the one at fault, hence 2. The answer is
  // already set by then, but ZMLSHO drops it on a nonzero status.
  auto only = [&]() { return r.n() == 1 ? 0 : 2; };
  switch (code) {
    case dir::kAbbreviations: a = onOff(i.abbreviations); return only();
    case dir::kTest: a = onOff(i.testOn); return only();
    case dir::kEcho: a = i.echoMode == 2 ? "&ON" : i.echoMode == 3 ? "&BRIEF" : "&OFF"; return only();
    case dir::kHelp:
    case dir::kUsage:
      if (r.n() > 2) return 3;
      a = usageListing(r.n() == 2 ? upper(r.w[1]) : "*");
      return 0;
    case dir::kMessages:
      // The messagesOff switch is tested first and overrides whatever VALMES reports.
      if (i.messagesOff) a = "&OFF,&ALL";
      else if (VALMES() == 0) a = VALMES(3) == 1 ? "&POPUP" : "&ON";
      else a = "&OFF,&INFO";
      return only();
    case dir::kPt: {
      if (r.n() > 2) return 2;
      if (r.n() == 1) {
        a = onOff(i.ptOn);
        return 0;
      }
      int32_t k = lookup(r.w[1], {"TIME", "CPU", "DIO", "ALL"}, 4);
      // Both results without a choice, 0 for no match and -1 for an ambiguous abbreviation, put
      // the blame on word 2.
      if (k <= 0) return 2;
      if (k == 4) {
        Chars<kZmlLine> t;
        int32_t len = 0;
        ZMLPTS(t, len);
        a = std::string(t.data(), static_cast<std::size_t>(std::clamp<int32_t>(len, 0, kZmlLine)));
        while (!a.empty() && a.back() == ' ') a.pop_back();
        // The trailing blanks are removed before this step; otherwise they would become commas at
        // the end of the answer.
        std::replace(a.begin(), a.end(), ' ', ',');
        return 0;
      }
      Chars<32> stamp;
      double elapsed = 0, cpu = 0, io = 0;
      int32_t decimals = 0;
      ZMLPTV(stamp, elapsed, cpu, io, decimals);
      a = k == 1 ? number(elapsed, 2) : k == 2 ? number(cpu, 2) : number(io, decimals);
      return 0;
    }
    case dir::kWorkspace: {
      Chars<128> w;
      WRKGET(w);
      // Lower-cased where that still names the workspace; else as it is, so that the answer
      // can be handed back to &WORKSPACE.
      a = w.len() ? workspaceAnswer(w.str()) : "' '";
      return only();
    }
    case dir::kWatch: a = i.watchOn ? c.text.watchFile.str() : "&OFF"; return only();
    case dir::kZmlPath:
    case dir::kMenuPath:
    case dir::kGtool: {
      if (r.n() > 2) return 3;
      std::vector<std::string> dirs = srcPathDirs(code == dir::kZmlPath ? 1 : code == dir::kMenuPath ? 2 : 3);
      // The &GTOOL list loses its last two directories, and a list shorter than two becomes empty.
      // This comes before the argument is read, so NPATH and the numbers refer to the shortened
      // list: of five directories, three remain.
      if (code == dir::kGtool) dirs.resize(dirs.size() >= 2 ? dirs.size() - 2 : 0);
      std::string what = r.n() == 2 ? upper(r.w[1]) : "ALL";
      if (what == "ALL") {
        a = dirs.empty() ? "' '" : join(dirs);
      } else if (what == "NPATH") {
        a = std::to_string(dirs.size());
      } else {
        if (what.find_first_not_of("0123456789") != std::string::npos) return 2;
        // Leading zeros do not count towards the length: "007" has lead 2, leaving one digit. For
        // "000" no other digit is found, so min turns npos into 3; the text then converts to 0 and
        // the range check refuses it.
        std::size_t lead = std::min(what.find_first_not_of('0'), what.size());
        if (what.size() - lead > 2) return 2;  // beyond 30 in any case; too long for an integer
        int k = std::stoi(what);
        if (k < 1 || k > 30) return 2;
        // A number in range but past the end of the path is not an error: 7 with only five
        // directories answers a quoted blank.
        a = static_cast<std::size_t>(k) <= dirs.size() ? dirs[static_cast<std::size_t>(k - 1)] : "' '";
      }
      return 0;
    }
    case dir::kData: a = i.dataDepth != 0 ? c.text.dataCommand.str() : ".FALSE."; return only();
    case dir::kMenu: {
      float xl = 0, yl = 0, xh = 0, yh = 0;
      MENUOT(xl, yl, xh, yh);
      a = join({real(xl), real(yl), real(xh), real(yh)});
      return only();
    }
    case dir::kTerminal: a = terminalAnswer(); return only();
    case dir::kGetPoint: {
      if (r.n() > 2) return 3;
      const auto& p = c.prompt;
      std::string key = std::to_string(p.pointKey), x = real(p.lastX), y = real(p.lastY);
      if (r.n() == 1) {
        a = join({key, x, y});
        return 0;
      }
      // Here the order is X, Y, KEY, while the full answer above puts the key first.
      int32_t k = lookup(r.w[1], {"X", "Y", "KEY"}, 3);
      if (k <= 0) return 2;
      a = k == 1 ? x : k == 2 ? y : key;
      return 0;
    }
    case dir::kSeverity: {
      if (r.n() > 2) return 3;
      const auto& s = srcrec().i;
      if (r.n() == 1) {
        a = join({action(s.wrnact), action(s.erract)});
        return 0;
      }
      int32_t k = lookup(r.w[1], {"&WARNING", "&ERROR"}, 8);
      if (k <= 0) return 2;
      a = action(k == 1 ? s.wrnact : s.erract);
      return 0;
    }
    case dir::kSetChar: {
      if (r.n() > 2) return 3;
      auto sp = [&](std::size_t k) {
        // The stored length is held to 0..16 so that the copy stays within the entry.
        return quoted(std::string(c.text.special[k].c.data(),
                                  static_cast<std::size_t>(std::clamp(i.specialLength[k], 0, 16))));
      };
      // Place 10 in the list below is &ALL, so leaving the argument out means the same as &ALL.
      int32_t k = 10;
      if (r.n() == 2) {
        k = lookup(r.w[1], {"&STANDARD", "&IBM", "&FUNCTION", "&EXPANSION", "&REPETITION", "&SUPPRESSION",
                            "&CONTINUATION", "&SEPARATOR", "&SUBSTITUTION", "&ALL"},
                   14);
        // &STANDARD and &IBM hold places 1 and 2 and have no answer of their own; they are refused
        // together with unknown and ambiguous words. Removing them from the list would shift the
        // slot arithmetic below.
        if (k <= 2) return 2;
      }
      if (k == 10) {
        std::vector<std::string> all;
        for (std::size_t s = 0; s < 10; ++s) all.push_back(sp(s));
        a = join(all);
      } else if (k <= 5) {
        // Places 3 to 5 stand for pairs held in slots 0 to 5: &EXPANSION is k = 4, so first is 2
        // and the answer joins slots 2 and 3.
        auto first = static_cast<std::size_t>(2 * (k - 3));
        a = join({sp(first), sp(first + 1)});
      } else {
        // From &SUPPRESSION on, the place in the list equals the slot: k = 6 reads slot 6, and
        // &SUBSTITUTION, k = 9, reads slot 9.
        a = sp(static_cast<std::size_t>(k));
      }
      return 0;
    }
    case dir::kDaLines: {
      if (r.n() > 2) return 3;
      int32_t code1 = 1, code3 = 3;
      if (r.n() == 2 && lookup(r.w[1], {"MAXIMUM"}, 7) != 1) return 2;
      a = std::to_string(r.n() == 2 ? ZML_VALSMG(code3) : ZML_VALSMG(code1));
      return 0;
    }
    case dir::kFullscreen: {
      static const char* kModes[] = {"&OFF", "&ON", "&POPUP", "&NOPAGING"};
      // The clamp keeps the index inside the four names whatever the setting holds.
      a = kModes[std::clamp(i.fullscreen, 0, 3)];
      return only();
    }
    case dir::kFormat: a = std::to_string(VALMES(1)); return only();
    case dir::kStation: a = c.text.station.len() ? c.text.station.str() : "' '"; return only();
    case dir::kDateFormat: {
      Chars<6> f;
      MESRDF(f);
      a = f.str();
      return only();
    }
    case dir::kThread: return 0;  // answered by threadAnswer
    case dir::kTranslate: {
      // An argument is required here, so leaving it out is reported as a fault in word 2, the
      // missing one.
      if (r.n() == 1) return 2;
      if (r.n() > 2) return 3;
      int32_t k = lookup(r.w[1], {"&GAV", "&ZML", "&DOMAIN", "&BINDDOMAIN"}, 11);
      if (k <= 0) return 2;
      int32_t n = I18NVAL(3);
      auto pathOf = [](int32_t entry) {
        Chars<128> name, dir;
        int32_t st = 0;
        I18NSTAT(entry, name, dir, st);
        return gvLowerName(gvPathJoin(dir.view(), name.view()));
      };
      if (k <= 2) {
        // The sense is inverted: a nonzero value means that translation is off.
        a = I18NVAL(k) ? "&OFF" : "&ON";
      } else if (k == 3) {
        Chars<32> current;
        I18NGET(2, current);
        a = "' '";
        // The search runs from the highest entry down, so of several entries with the current name
        // the highest is answered. With no current name the loop does not start and the quoted
        // blank stands.
        for (int32_t e = n; e >= 2 && current.len(); --e) {
          Chars<128> name, dir;
          int32_t st = 0;
          I18NSTAT(e, name, dir, st);
          if (name.view() == current.view()) {
            a = pathOf(e);
            break;
          }
        }
      } else {
        // Entry 1 is left out of both the count and the paths: with n = 4 the answer is 3 followed
        // by the paths of entries 4, 3 and 2.
        std::vector<std::string> v{std::to_string(n - 1)};
        for (int32_t e = n; e >= 2; --e) v.push_back(pathOf(e));
        a = n <= 1 ? "0" : join(v);
      }
      return 0;
    }
    case dir::kOs: {
      char host[256];
      zmlhstC(host, sizeof host);
      std::string h(host);
      while (!h.empty() && h.back() == ' ') h.pop_back();
      a = h;
      return only();
    }
    case dir::kCodePage: {
      Chars<9> native, target;
      GETCPG(1, native);
      GETCPG(2, target);
      a = "Native code page: " + std::string(native.data(), 9) + ",Target code page: " + target.str();
      return only();
    }
    // Status 1 means the first word has no answer here, which lets zmlShowValue turn to the SHOWS
    // hook.
    default: return 1;
  }
}

int32_t threadAnswer(const Request& r, std::string& a) {
  auto& t = thrtab();
  // Without an argument the answer is the number of threads. Below, slot numbers count from 1 and
  // a current thread of 0 means there is none.
  if (r.n() == 1) {
    a = std::to_string(t.numthr);
    return 0;
  }
  int32_t k = lookup(r.w[1], {"&SELF", "&EXISTS", "&LIST", "&FOCUS", "&POSITION", "&SIZE", "&MODAL", "&DEPTH", "&STACK"}, 9);
  if (k <= 0) return 2;
  // Reads word 3, so callers must check the word count first. Quotes are taken off before the
  // search, and a slot that is not positive means no such thread.
  auto named = [&](int32_t& slot) {
    Chars<32> n;
    int32_t len = 0;
    CHRUNQ(Field::of(r.w[2]), n, len);
    slot = thrnam(n);
  };
  switch (k) {
    case 1:
      if (r.n() != 2) return 3;
      a = t.curthr ? shownThread(t.curthr) : " ";
      return 0;
    case 2:
    case 4:
    case 7: {
      if (r.n() < 3) return 3;
      if (r.n() > 3) return 4;
      int32_t slot = 0;
      named(slot);
      // When no thread was found, max keeps the index at 0 instead of letting it wrap; the slot >
      // 0 test then makes the answer .FALSE. before the arrays are read.
      auto s = static_cast<std::size_t>(std::max(slot - 1, 0));
      bool yes = slot > 0 && (k == 2 || (k == 4 && t.focus[s]) || (k == 7 && t.thrmod[s] != -1));
      a = yes ? ".TRUE." : ".FALSE.";
      return 0;
    }
    case 3: {
      if (r.n() > 3) return 4;
      // Without a third word all threads in use are listed; &OTHERS leaves out the current one.
      int32_t which = r.n() == 3 ? lookup(r.w[2], {"&ALL", "&OTHERS"}, 7) : 1;
      if (which <= 0) return 3;
      std::vector<std::string> names;
      for (int32_t slot = 1; slot <= ThreadTable::kSlots; ++slot)
        if (t.inuse[static_cast<std::size_t>(slot - 1)] && !(which == 2 && slot == t.curthr))
          names.push_back(shownThread(slot));
      a = names.empty() ? " " : join(names);
      return 0;
    }
    case 5:
    case 6:
      if (r.n() < 3) return 3;
      if (r.n() > 3) return 4;
      a = "0,0";  // no thread window can be measured here
      return 0;
    default: {
      // &DEPTH and &STACK: the saved sources of the current thread, bottom first.
      auto& s = srcrec().i;
      // Sources of type 30 are left out of the depth and the list unless the general trace is on.
      bool all = zmltrc()(kTrGen);
      std::vector<std::string> names;
      int32_t cur = 0;
      STKSCN(s.srcstk, 1, cur);
      while (cur != 0) {
        int32_t v[9];
        // A saved source takes nine values, and reading them is what moves cur on. All nine must
        // be read to reach the next source, although only the type in v[0] and the name handle in
        // v[4] are used.
        for (int32_t& x : v) STKNXT(s.srcstk, cur, x);
        if (v[0] == 30 && !all) continue;
        names.push_back(strtext(v[4]));
      }
      // The running source is not among the saved ones, so it is added last: two shown saved
      // sources and a shown running one give a depth of 3.
      if (s.filtyp != 30 || all) names.push_back(strtext(s.filstr));
      if (k == 8) {
        a = std::to_string(names.size());
      } else {
        a.clear();
        for (const auto& n : names) {
          std::string next = a.empty() ? n : a + "," + n;
          // The list ends before the first name that would take it past the line size, so it holds
          // whole names only.
          if (next.size() > kZmlLine) break;
          a = next;
        }
      }
      return 0;
    }
  }
}

int32_t wordAnswer(int32_t k, const Request& r, std::string& a) {
  // k is the place in the plain-word list of ZMLSHO, so the cases must stay in step with that
  // list.
  switch (k) {
    case 1: a = std::string(C().prompt.program.view()); return 0;
    case 2: a = C().prompt.graphicsProgram ? ".TRUE." : ".FALSE."; return 0;
    case 3: {
      static const char* kNames[] = {"", "SINGLE", "DOUBLE", "HIGHEST", "LOWEST"};
      // Both codes are held to 0..4 to stay inside kNames; 0 gives an empty part, and the comma is
      // written regardless.
      a = std::string(kNames[std::clamp(CVAL(2), 0, 4)]) + "," + kNames[std::clamp(CVAL(3), 0, 4)];
      return 0;
    }
    case 4: {
      if (r.n() == 1) return 2;
      if (r.n() > 2) return 3;
      int32_t which = lookup(r.w[1], {"LOCAL", "GLOBAL", "FREE"}, 6), count = 0;
      if (which <= 0) return 2;
      // Only LOCAL and GLOBAL fill the count; FREE keeps the starting 0.
      if (which == 1) symnlc(count);
      else if (which == 2) symngl(count);
      a = std::to_string(count);
      return 0;
    }
    case 5: {
      Chars<16> release, build;
      Chars<32> product;
      MESREV(release, build, product);
      a = join({release.str(), build.str(), product.str()});
      return 0;
    }
    case 7: a = screenSizeAnswer(); return r.n() == 1 ? 0 : 2;
    default: return 1;                              // PORTINFO
  }
}
}  // namespace

// On entry length is the room the caller offers; on success it becomes the length of the answer.
// On failure neither it nor result is written. Status 0 means answered, 1 no words or an unknown
// first word, 2 to 4 the word at fault, 11 that the text could not be split, and -1 that the
// answer does not fit.
void ZMLSHO(CText text, Text result, int32_t& length, int32_t& status) {
  int32_t capacity = std::min<int32_t>(length, static_cast<int32_t>(result.size()));
  std::vector<LineToken> tokens;
  int32_t st = 0;
  CHRTKN(text, 10, tokens, st);
  if (st != 0) {
    status = 11;
    return;
  }
  if (tokens.empty()) {
    status = 1;
    return;
  }
  Request r;
  for (const auto& t : tokens) r.w.push_back(t.text);
  std::string answer;
  std::string list;
  // The raw 18 characters of each name are appended, so the names stay in the fixed columns that
  // FNDLST is told to expect.
  for (const auto& nm : dirtab().names) list.append(nm.c.data(), 18);
  std::string w1 = upper(r.w[0]);
  int32_t entry = 0;
  FNDLST(Field::of(w1), static_cast<int32_t>(w1.size()), Field::of(list), 18, DirectiveTable::kEntries, 18, entry);
  // Directive names take precedence. The plain words are tried only when no single directive
  // matches, which includes an ambiguous abbreviation.
  if (entry > 0) {
    // FNDLST counts from 1 and the code table from 0.
    int32_t code = dirtab().code[static_cast<std::size_t>(entry - 1)];
    status = code == dir::kThread ? threadAnswer(r, answer) : directiveAnswer(code, r, answer);
  } else {
    int32_t k = lookup(r.w[0], {"PROGRAM", "GRAPHIC", "PRECISION", "VARIABLES", "VERSION", "PORTINFO", "SCREENSIZE"}, 10);
    status = k > 0 ? wordAnswer(k, r, answer) : 1;
  }
  if (status != 0) return;
  while (answer.size() > 1 && answer.back() == ' ') answer.pop_back();
  // Trailing blanks are gone by now, but an all-blank answer keeps one, so the " " of a usage
  // listing comes back with length 1. An answer that is still too long is refused whole, not cut.
  if (static_cast<int32_t>(answer.size()) > capacity) {
    status = -1;
    return;
  }
  Field::set(result, answer);
  length = static_cast<int32_t>(answer.size());
}

// Asks ZMLSHO first and the SHOWS hook only when that does not know the first word. The answer is
// assigned only on success, so on a nonzero return the caller's string is unchanged.
int32_t zmlShowValue(const std::string& argument, std::string& answer) {
  Chars<kZmlLine> r;
  int32_t length = kZmlLine, status = 0;
  ZMLSHO(Field::of(argument), r, length, status);
  if (status == 0) {
    answer.assign(r.data(), static_cast<std::size_t>(std::clamp<int32_t>(length, 0, kZmlLine)));
    return 0;
  }
  // A fault in a later word, an unsplittable text or an oversized answer is final. Passing it on
  // to the hook would hide the number of the faulty word from the caller.
  if (status != 1) return status;
  // The running command's own answer (the SHOW hook).
  Chars<kZmlLine> a;
  // Starting at 1 makes a hook that leaves the status alone count as having no answer.
  int32_t st = 1;
  SHOWS(Field::of(argument), a, st);
  if (st != 0) return 1;
  answer = a.str();
  return 0;
}
