// &MENU: finds and checks a menu file, works out its kind, reads the placement, size, title,
// pin action and digitizer options, and hands them to the menu layer's SRCMEN, which makes the
// menu the current input source.
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/gvbase/lists.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/screenmodes.h"
#include "platform/gvbase/text.h"
#include "zml/funsys/funsys.h"
#include "zml/mnmenu/menufile.h"
#include "zml/smgsys/menulayer.h"
#include "zml/zml/blocks.h"
#include "zml/zml/handlers.h"
#include "zml/zml/dirwords.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/termdirs.h"
#include "zml/zml/threads.h"
#include "zml/zml/tokens.h"
#include "zml/zml/tracing.h"
#include "zml/zml/zmlmsg.h"
#include "zml/zml/vocabulary.h"

namespace {
// Turns one &MENU statement into a MenuRequest and passes it to SRCMEN. ADMENU reads the file name
// and the word after it, opens and checks the file, and only then reads the remaining options,
// because what may follow depends on the menu kind that the check settles. Words walks the
// statement one word at a time, and its last word is shared state: reference() and point() leave a
// word they do not recognise there, so that options() can try it as the next option. Failures go
// through local helpers that close the menu unit while it is still open here and set status to -1.
ZmlCommon& C() { return zmlcmn(); }
using dirword::lineView;
// An empty word answers 0 without a search, so the end of the line never matches an entry. Callers
// take a positive answer as the entry's place in the list, counted from 1: &SIZE is the third
// field of kOptions and so reaches case 3 in options().
int32_t lookup(const std::string& word, const char* list, int32_t width, int32_t count) {
  return word.empty() ? 0 : dirword::findWord(word, list, width, count);
}
// The place in this list is the kind number, and both kKindNames and kOption in ADMENU are indexed
// by it, so the three must keep one order. The eighth word, &FORCE, does not name a kind; kind 8
// can come only from the answer of MNVLID.
constexpr const char* kKinds = "&PULLDOWN &SIDEBAR  &MATRIX   &KEY      &TABLET   &DIGITIZER&FORM     &FORCE    ";
constexpr const char* kKindNames[] = {"", "&PULLDOWN", "&SIDEBAR", "&MATRIX", "&KEY", "&TABLET", "&DIGITIZER", "&FORM", "&FORCE"};
constexpr const char* kOptions = "&FORCE    &PINACTION&SIZE     &STRIPE   &POSITION &TOP      ";
constexpr const char* kSizes = "&FRAME    &CANVAS   ";
constexpr const char* kPlaces = "&STAGGERED&MENUTYPE &ABOVE    &BELOW    &LEFT     &RIGHT    &CENTER   ";
constexpr const char* kCorners = "&UL&UC&UR&CL&CC&CR&LL&LC&LR";
constexpr const char* kRefs = "&SCREEN   &DISPLAY  &THREAD   &WINDOW   ";

// The words of the statement after the directive, one at a time.
struct Words {
  int32_t pos = 0;
  std::string word;
  bool take() {
    // At the end of the line the token is empty, so word is cleared as well and no stale word is
    // left for a later lookup.
    std::string_view t = toknxtView(lineView(), pos);
    word.assign(t);
    return !t.empty();
  }
};
bool isInt(const std::string& w, int32_t& v) {
  int32_t st = 0;
  DECINT(Field::of(w), v, st);
  return st == 0;
}
bool isReal(const std::string& w, double& v) {
  int32_t st = 0;
  DECSTR(Field::of(w), v, st);
  return st == 0;
}
// The word with its parked strings put back and its ZML quoting removed, cut to cap.
bool unquoted(const std::string& w, std::size_t cap, std::string& out) {
  Chars<kZmlLine> f(w);
  int32_t n = static_cast<int32_t>(w.size()), st = 0;
  ZMLRRV(f, n, 0, st);
  if (st != 0) return false;
  Chars<kZmlLine> u;
  int32_t len = kZmlLine;
  // The length is clamped to the buffer before the view is made, so the view never runs past f
  // whatever ZMLRRV left in n.
  FUNUNQ(CText(f.data(), static_cast<std::size_t>(std::clamp<int32_t>(n, 0, kZmlLine))), n, u, len, st);
  if (st != 0) return false;
  out.assign(u.data(), std::min<std::size_t>(static_cast<std::size_t>(std::clamp<int32_t>(len, 0, kZmlLine)), cap));
  return true;
}

struct MenuArgs {
  MenuRequest r;
  int32_t kind = 0;
};

// ADMNST: the kind's default placement.
void defaults(MenuArgs& a) {
  auto& p = a.r.position;
  p[3] = -2;
  // This return skips the corners by kind and puts p[3] at 0, the value &SCREEN gives, in place of
  // the -2 that stands for &DISPLAY.
  if (VALOF(1) != 9999) {
    p[0] = -1;
    p[3] = 0;
    return;
  }
  switch (a.kind) {
    case 1:
    case 8: p[0] = 17; p[4] = 11; break;
    case 2: p[0] = 13; p[4] = 11; break;
    case 3:
    case 7: p[0] = 18; p[4] = 12; break;
    default: break;
  }
}

// ADMNRL: an optional reference. 1 one was read, 0 the word is no reference (left in w), -1 a
// failure, 2 the end of the line.
int32_t reference(Words& w, MenuArgs& a) {
  if (!w.take()) return 2;
  int32_t k = lookup(w.word, kRefs, 10, 4);
  if (k <= 0) return 0;
  auto& p = a.r.position;
  if (k == 1) {
    p[3] = 0;
    return 1;
  }
  // Besides choosing the reference this clears p[4], so a corner copied there from the first point
  // does not survive unless a second point follows.
  if (k == 2) {
    p[3] = -2;
    p[4] = 0;
    return 1;
  }
  std::string name;
  if (!w.take() || !unquoted(w.word, 128, name)) return -1;
  a.r.reference.set(name);
  int32_t ref = 0;
  // The name is looked up in lower case, while the request and the warning keep it as typed.
  if (k == 3) {
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    ref = thrnam(Field::of(lower));
  }
  // &WINDOW: no map window exists in these programs (MAPFND answers 0).
  if (ref == 0) {
    meschrC(k == 3 ? "Thread" : "Window");
    meschrC(name.c_str());
    zmlmsgC(kZmlWarning, "%1% %2% does not exist, using &SCREEN");
  }
  p[3] = ref;
  return 1;
}

// A corner (11-19), x y (0 with the point), or 0 when the word is neither; -1 after a message.
int32_t point(Words& w, int32_t& x, int32_t& y) {
  int32_t k = lookup(w.word, kCorners, 3, 9);
  // The nine corners become 11 to 19: &UL is entry 1 and gives 11, &CC is entry 5 and gives 15,
  // &LR gives 19. That keeps them apart from the small codes 0 to 6 that options() also stores in
  // p[0].
  if (k > 0) return k + 10;
  if (k < 0) {
    zmlmsgC(kZmlError, "Invalid absolute position");
    return -1;
  }
  // A word that is not a whole number stays in w.word for the caller. Once an X has been read
  // there is no way back, so a missing or bad Y is an error.
  if (!isInt(w.word, x)) return 0;
  if (!w.take() || !isInt(w.word, y)) {
    zmlmsgC(kZmlError, "Invalid Y coordinate");
    return -1;
  }
  return 100;  // a point
}

// ADMNOP: the options of the window menus; false after a failure (the usage follows).
bool options(Words& w, MenuArgs& a) {
  bool seen[7] = {};
  bool haveWord = true;  // w.word holds the first option
  for (;;) {
    if (!haveWord && !w.take()) return true;
    haveWord = false;
    int32_t o = lookup(w.word, kOptions, 10, 6);
    // Each option may be given once; a repeated or unknown word ends the reading with false, and
    // ADMENU then shows the usage.
    if (o <= 0 || seen[o]) return false;
    seen[o] = true;
    auto& p = a.r.position;
    switch (o) {
      case 1: break;
      case 6: fmDialogOption(1); break;
      case 2:
      case 4: {
        std::string text;
        if (!w.take() || !unquoted(w.word, o == 2 ? kZmlLine : 128, text)) return false;
        if (o == 2) a.r.pinAction.set(text);
        else a.r.title.set(text);
        break;
      }
      case 3: {
        if (!w.take()) return false;
        // The mode word is optional. "&SIZE &CANVAS 600 400" gives size {2, 600, 400}, and "&SIZE
        // 600 400" gives {1, 600, 400}, since the word that was no mode is then read as the width.
        int32_t mode = lookup(w.word, kSizes, 10, 2);
        if (mode > 0 && !w.take()) return false;
        a.r.size[0] = mode > 0 ? mode : 1;
        int32_t width = 0, height = 0;
        if (!isInt(w.word, width) || width <= 0) {
          zmlmsgC(kZmlError, "Invalid width");
          return false;
        }
        if (!w.take() || !isInt(w.word, height) || height <= 0) {
          zmlmsgC(kZmlError, "Invalid height");
          return false;
        }
        a.r.size[1] = width;
        a.r.size[2] = height;
        break;
      }
      case 5: {
        if (!w.take()) return false;
        int32_t place = lookup(w.word, kPlaces, 10, 7);
        if (place == 1) {
          p[0] = -1;
        } else if (place == 2) {
          defaults(a);
        } else if (place >= 3) {
          // &ABOVE to &CENTER are entries 3 to 7 and become 1 to 5. After them only a reference or
          // the end of the line is accepted.
          p[0] = place - 2;
          int32_t r = reference(w, a);
          if (r == 0 || r == -1) return false;
          if (r == 2) return true;
        } else {
          int32_t x = 0, y = 0;
          int32_t first = point(w, x, y);
          if (first <= 0) {
            // point() has already reported its own errors when it answers -1, so only the 0 case
            // needs a message here.
            if (first == 0) zmlmsgC(kZmlError, "Invalid X coordinate");
            return false;
          }
          bool firstXY = first == 100;
          if (firstXY) {
            p[0] = 0;
            p[1] = x;
            p[2] = y;
          } else {
            // A corner is stored for both ends, so unless a reference or a second point changes
            // p[4], the menu's corner is paired with the same corner of the reference.
            p[0] = p[4] = first;
          }
          int32_t r = reference(w, a);
          if (r == -1) return false;
          if (r == 2) return true;
          if (r == 0) {
            haveWord = true;  // the word is the next option
            continue;
          }
          if (!w.take()) {
            p[0] = 6;
            return true;
          }
          int32_t x2 = 0, y2 = 0;
          int32_t second = point(w, x2, y2);
          if (second == -1) return false;
          if (second == 0) {
            haveWord = true;
            continue;
          }
          if (second == 100) {
            p[4] = 0;
            p[5] = x2;
            p[6] = y2;
          } else {
            p[4] = second;
          }
          // A point tied to a second point or corner is marked by 6, while a first corner keeps
          // its number. "&POSITION 10 20 &SCREEN &CC" ends with p[0] to p[4] as 6, 10, 20, 0, 15.
          if (firstXY) p[0] = 6;
        }
        break;
      }
      default: return false;
    }
  }
}
}  // namespace

void ADMENU(int32_t& status) {
  auto& c = C();
  status = 0;
  MenuArgs a;
  a.r.size = {1, 0, 0};
  a.r.position = {-1, 0, 0, 0, 0, 0, 0};
  // The setting lives outside the request, so it is put back to 0 for each statement; otherwise an
  // earlier &TOP would still hold.
  fmDialogOption(0);
  int32_t unit = 0;
  bool open = false;
  // The unit is closed only while open is true, so whoever else closes it must be matched by
  // clearing the flag. At source depth 0 thrabo is called as well.
  auto fail = [&] {
    if (open) MNCLOS(unit);
    status = -1;
    if (srcrec().i.srcdep == 0) thrabo();
  };
  auto usage = [&] {
    ZMLUSG(dir::kMenu);
    fail();
  };
  Words w;
  w.pos = c.ints.tokenPos;
  if (!w.take()) return usage();
  std::string name = w.word.substr(0, 128);
  bool named = false, numberGiven = false, haveWord = false;
  double x1 = 0;
  if (w.take()) {
    int32_t k = lookup(w.word, kKinds, 10, 8);
    if (k >= 1 && k <= 7) {
      a.kind = k;
      named = true;
    } else if (k == 8) {
      a.r.force = 1;
    } else if (!w.word.empty() && w.word[0] == '&') {
      // The word stays in w and is read later, once the kind is known.
      haveWord = true;  // an option
    } else if (isReal(w.word, x1)) {
      numberGiven = true;
    } else {
      return usage();
    }
  }
  std::string path = SRCFND(Field::of(name), 2);
  if (path.empty()) {
    meschrC(name.c_str());
    zmlmsgC(kZmlError, "Menu file %1% does not exist");
    return fail();
  }
  int32_t st = 0;
  MNOPEN(Field::of(path), unit, st);
  if (st != 0) {
    meschrC(path.c_str());
    zmlmsgC(kZmlError, "Cannot open menu file %1%");
    return fail();
  }
  open = true;
  MNVLID(unit, Field::of(path), a.kind, st);
  if (st == -3 || st == -10) {
    // Clearing the flag keeps fail() from closing the unit a second time.
    open = false;  // closed by the check
    if (st == -3) {
      meschrC(kKindNames[a.kind]);
      zmlmsgC(kZmlError, "Internal menu type is inconsistent with %1% keyword");
    } else {
      meschrC(path.c_str());
      zmlmsgC(kZmlError, "File %1% does not contain a valid menu");
    }
    return fail();
  }
  // Without a kind keyword the answer of the check is the kind; a keyword has already been
  // compared with the file.
  if (a.kind == 0) a.kind = st;
  int32_t k = a.kind;
  // Kinds 4 and 6 go on without the terminal check; the others stop here when ZMLOKT refuses.
  if (k == 1 || k == 2 || k == 3 || k == 5 || k == 7 || k == 8) {
    int32_t tst = 0;
    if (!ZMLOKT(tst)) return fail();
  }
  if (numberGiven && k != 4 && k != 5) return usage();
  auto& r = srcrec();
  // Menu sources carry 20 plus the kind as their type. A menu started from one of them takes over
  // its position, so it appears where the current one stands unless &POSITION says otherwise.
  bool menuSource = (r.i.filtyp >= 21 && r.i.filtyp <= 24) || (r.i.filtyp >= 27 && r.i.filtyp <= 29);
  if (thrtab().nxtuid == 2) defaults(a);
  else if (menuSource) std::copy(r.m.posary.begin(), r.m.posary.end(), a.r.position.begin());
  else a.r.position[0] = -1;
  // This replaces whatever position was chosen above for a matrix menu, but comes before the
  // options, so an explicit &POSITION still wins.
  if (k == 3) a.r.position[0] = -99999;
  // A kind keyword used up the second word, so the first option must be fetched now; in the other
  // cases it is already in w or in x1.
  if (named) haveWord = w.take();
  if (haveWord || numberGiven) {
    if (k == 4) {
      if (numberGiven || lookup(w.word, kOptions, 10, 6) != 1) return usage();
      a.r.force = 1;
      if (w.take()) return usage();
    } else if (k == 5 || k == 6) {
      double e[4] = {x1, 0, 0, 0};
      int32_t from = numberGiven ? 1 : 0;
      if (!numberGiven && lookup(w.word, kOptions, 10, 6) == 1) {
        a.r.force = 1;
        if (w.take()) return usage();
      } else {
        // The first number may already be read. In "&MENU t &TABLET 0 0 4 4" the first 0 is in
        // w.word and the loop starts at 0 without a take; in "&MENU t 0 0 4 4" it is in x1 and the
        // loop starts at 1. Either way all four must be there, or the usage is shown.
        for (int32_t n = from; n < 4; ++n) {
          if (n > from || numberGiven) {
            if (!w.take()) return usage();
          }
          if (!isReal(w.word, e[n])) return usage();
        }
        a.r.extremesGiven = 1;
        for (int32_t n = 0; n < 4; ++n) a.r.extremes[static_cast<std::size_t>(n)] = static_cast<float>(e[n]);
        if (w.take()) {
          if (lookup(w.word, kOptions, 10, 6) != 1) return usage();
          a.r.force = 1;
          if (w.take()) return usage();
        }
      }
    } else if (!options(w, a)) {
      return usage();
    }
  }
  if (a.r.title.len() == 0) {
    std::string thread(currentThreadName());
    // A ten-character name beginning with "thread" counts as generated and makes a poor title, so
    // the window kinds get the name of their kind instead.
    bool generated = thread.size() == 10 && thread.rfind("thread", 0) == 0;
    if (!thread.empty() && !generated) a.r.title.set(thread);
    else if (k == 1 || k == 8) a.r.title.set("Pulldown");
    else if (k == 2) a.r.title.set("Sidebar");
    else if (k == 3) a.r.title.set("Matrix");
    else if (k == 7) a.r.title.set("Form");
    else a.r.title.set(thread);
  }
  // Indexed by kind: the screen kinds 1 to 4, 7 and 8 become 20 plus the kind, while tablet
  // becomes 12 and digitizer 11.
  static constexpr int32_t kOption[] = {0, 21, 22, 23, 24, 12, 11, 27, 28};
  a.r.option = kOption[k];
  a.r.file.set(path);
  a.r.unit = unit;
  if (zmltrc()(kTrMenu)) {
    for (int32_t v : a.r.position) MESINT(v);
    zmlmsgC(kZmlTrace, "POSNEW %1% %2% %3% %4% %5% %6% %7%");
    for (int32_t v : a.r.size) MESINT(v);
    zmlmsgC(kZmlTrace, "SIZNEW %1% %2% %3%");
  }
  SRCMEN(a.r, st);
  // fail() is not used here, because it would close the unit again.
  if (st != 0) {
    open = false;  // the menu layer closed it with the pushed source
    if (srcrec().i.srcdep == 0) thrabo();
    status = -1;
    return;
  }
  status = 0;
}
