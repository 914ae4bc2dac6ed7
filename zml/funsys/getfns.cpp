// The GET interactions ([GETCHOICE], [GETSYMBOL], [GETUNIQUE], [GETFILE], [GETLIBRARY],
// [GETDATABASE] and the layer lists) and the GET rows of the option-driven evaluation: parser,
// terminal check, messages fully on around the talk, then the work routine.
#include <algorithm>
#include <functional>
#include <utility>

#include "gavlib/mapsys/mapsys.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/messcope.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/onetoken.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/screenmodes.h"
#include "platform/gvbase/showlist.h"
#include "platform/gvfeat/tablo.h"
#include "zml/funsys/choices.h"
#include "zml/funsys/funsys.h"
#include "zml/funsys/getsupport.h"
#include "zml/funsys/itemfns.h"
#include "zml/smgsys/popup.h"
#include "zml/zml/handlers.h"
#include "zml/zml/vocabulary.h"

using namespace getsup;

namespace {
// Talks over the sorted list with the given default prompt and invalid-answer texts: a typed
// answer is checked by `valid`, a picked entry is taken as it stands.
void chooseEntry(const GetCommon& c, const char* prompt, const char* invalid,
                 std::function<bool(std::string&)> valid, std::string& result, int32_t capacity,
                 int32_t& status) {
  // The list must be filled and sorted before this is called, because widen() copies its size
  // here. The result passes through finish(), so one longer than the capacity gives -1 and an
  // empty string.
  Talk t;
  t.common = &c;
  widen(t);
  t.defaultPrompt = prompt;
  t.invalid = invalid;
  t.validate = std::move(valid);
  t.picked = [](int32_t n, std::string& out) {
    out = entry(n);
    return 0;
  };
  std::string chosen;
  int32_t st = talk(t, chosen);
  finish(st, chosen, result, capacity, status);
}
}  // namespace

void FUNCHC(int32_t count, int32_t longest, const GetCommon& c, std::string& result, int32_t capacity,
            int32_t& status) {
  // The selection is set to -1 before the talk, so closing the list without a choice does not
  // leave an earlier call's position in place.
  CHCSSL(-1, -1, -1);
  Talk t;
  t.common = &c;
  // Count and width come from the caller, so this talk does not use widen().
  t.count = count;
  t.width = longest;
  // Choices may have a longer title and entries wider than 80 characters, so the limits suited to
  // name lists are changed here.
  t.titleLimit = 256;
  t.widthTo80 = false;
  t.defaultPrompt = "Enter choice";
  t.invalid = "Invalid choice";
  t.validate = [&](std::string& a) {
    int32_t st = 0, position = 0;
    FUNVCH(a, count, longest, c.flags, st, position);
    // FUNVCH gives a 1-based position and CHCSSL takes one counted from 0: an answer matching the
    // third choice is stored as 2. When the position is 0 the answer can still be accepted, but no
    // selection is recorded.
    if (st == 0 && position > 0) CHCSSL(position - 1, -1, -1);
    return st == 0;
  };
  t.picked = [&](int32_t n, std::string& out) {
    // A pick is recorded with the same shift from 1-based to 0-based as a typed answer.
    CHCSSL(n - 1, -1, -1);
    out = entry(n, kListEntryWidth);
    return 0;
  };
  std::string chosen;
  int32_t st = talk(t, chosen);
  finish(st, chosen, result, capacity, status);
}

// The capacity argument is unnamed and goes unchecked here, so the length of the result has to be
// tested by the caller, as getEvaluate does.
void FUNSYM(const SymbolRequest& r, std::string& result, int32_t, int32_t& status) {
  result.clear();
  Talk t;
  t.common = &r;
  t.defaultPrompt = "Enter a symbol number";
  t.invalid = "Invalid symbol number";
  t.validate = [&](std::string& a) {
    int32_t st = 0;
    FUNVSY(a, r.cls, r.range, st);
    return st == 0;
  };
  t.picked = [&](int32_t n, std::string& out) {
    out = entry(n);
    return 0;
  };
  // The windowed symbol chooser replaces the list on the window terminal: the device code says
  // so where the platform reports it, and here the windowed display class (messages in windows).
  if (VALOF(1) == 9999 || VALMES(3) == 1) {
    // OTHER in the chooser asks for the number at the terminal, as "_other_" does.
    Chars<128> answer;
    // The chooser writes the symbol into answer, and the picked function replaced below reads it
    // from there. Both capture the variable by reference, so it must stay declared outside them
    // until talk() returns.
    t.show = [&](int32_t& pick) {
      SM2SYM(r.cls, Field::of(r.range), r.number, r.flags, r.placement.data(), Field::of(unquoted(r.prompt)), answer,
             pick);
    };
    // The pick number says only that something was chosen; the text comes from answer and not from
    // the list buffer, which has not been filled on this path.
    t.picked = [&](int32_t, std::string& out) {
      out = trimmed(answer.view());
      return 0;
    };
    status = talk(t, result);
    // The talk writes directly into result, so a failed pick must not leave partial text there.
    if (status != 0) result.clear();
    return;
  }
  clearList();
  int32_t count = 0, width = 0, st = 0;
  FUNLSY(r.cls, r.range, count, width, st);
  if (st != 0) return void(status = 98);
  // The size of the symbol list is put into the sort area before sorting, and widen() picks it up
  // afterwards for the talk prepared above.
  sortArea().count = count;
  sortArea().width = width;
  if (r.flags >= kGetSort) FUNSRT();
  widen(t);
  status = talk(t, result);
  if (status != 0) result.clear();
}

namespace {
// The type code of the listed item (0 when the table or item cannot be found).
int32_t itemType(const UniqueRequest& r) {
  // The table is opened and closed again just for this question, since FUNUNI holds no handle of
  // its own.
  int32_t h = 0, st = 0;
  FUNOIT(r.dataset, r.subclass, r.cls, r.code, h, st);
  if (st != 0) return 0;
  TblItem info;
  int32_t found = 0;
  TBLEX2(h, Field::of(upper(trimmed(r.item)).substr(0, 42)), info, found);
  TBLCLS(h);
  return found ? info.type : 0;
}
}  // namespace

// Status 1 means no data set was given and 3 no item, the same numbers FUNVUN uses for a table
// that does not open and an item that is missing. Both are tested before the list is cleared.
void FUNUNI(const UniqueRequest& r, std::string& result, int32_t capacity, int32_t& status) {
  result.clear();
  if (blank(r.dataset)) return void(status = 1);
  if (blank(r.item)) return void(status = 3);
  clearList();
  int32_t count = 0, width = 0, st = 0;
  FUNLUI(r.dataset, r.subclass, r.cls, r.code, r.item, count, width, st);
  // A -11 from the listing becomes 98, while other failures reach the caller with their own
  // number.
  if (st == -11) return void(status = 98);
  if (st != 0) return void(status = st);
  sortArea().count = count;
  sortArea().width = width;
  if (r.flags >= kGetSort) FUNSRT();
  Talk t;
  t.common = &r;
  widen(t);
  t.widthTo80 = false;
  // Typed values may have up to 80 characters. talk() refuses a longer one before FUNVUN is asked.
  t.answerWidth = 80;
  t.defaultPrompt = "Enter item value";
  t.invalid = "Invalid item value";
  // A refused value is reported through nonftlC, as an error, and not through informC as in the
  // other GET talks.
  t.invalidIsError = true;
  t.validate = [&](std::string& a) {
    int32_t vs = 0;
    FUNVUN(a, r, vs);
    return vs == 0;
  };
  t.picked = [&](int32_t n, std::string& out) {
    // The full entry width is taken, so a long character value is not cut to the default entry
    // width.
    out = entry(n, kListEntryWidth);
    return 0;
  };
  std::string chosen;
  st = talk(t, chosen);
  // Values other than character ones may be padded on the left: FUNVUN returns 7 for an outWidth
  // of 5 as four blanks and a 7. Trimming comes before finish() so that the padding does not count
  // against the capacity.
  if (st == 0 && itemType(r) != kTblChar) chosen = trimmed(chosen);
  finish(st, chosen, result, capacity, status);
}

// Lists the files or tables for the wildcard and returns a checked, lower-cased path. A -14 from
// the listing gives status 1 and another failure 98.
void FUNFIL(const FileRequest& r, std::string& result, int32_t capacity, int32_t& status) {
  result.clear();
  clearList();
  int32_t st = 0;
  FUNLFL(r.wild, r.cls, r.code, r.noExtension, st);
  if (st == -14) return void(status = 1);
  if (st != 0) return void(status = 98);
  if (r.flags >= kGetSort) FUNSRT();
  static const char* const kPrompts[] = {"Enter file", "Enter directory", "Enter workspace", "Enter tablo file"};
  static const char* const kInvalid[] = {"Invalid file", "Invalid directory", "Invalid workspace",
                                         "Invalid TABLO file"};
  // The index serves both text tables. Class 50 uses the last pair; otherwise the code is held
  // within 1 to 4 and reduced by one, so code 2 gives "Enter directory" and code 0 falls back to
  // "Enter file".
  std::size_t k = r.cls == 50 ? 3 : static_cast<std::size_t>(std::clamp<int32_t>(r.code, 1, 4) - 1);
  Talk t;
  t.common = &r;
  widen(t);
  t.defaultPrompt = kPrompts[k];
  t.invalid = kInvalid[k];
  t.validate = [&](std::string& a) {
    int32_t vs = 0;
    FUNVFL(a, r, vs);
    return vs == 0;
  };
  t.picked = [&](int32_t n, std::string& out) {
    out = entry(n, kListEntryWidth);
    int32_t vs = 0;
    // A picked entry goes through the same check as a typed one, which also turns it into its
    // canonical form. If the check fails, its status ends the talk and finish() leaves the result
    // empty.
    FUNVFL(out, r, vs);
    if (vs != 0) return vs;
    // A class 60 name that still has no directory gets the one from the expanded wildcard, if that
    // has one.
    if (r.cls == 60) {
      Chars<1024> dir, e, joined;
      EDIR(dir, out.empty() ? Field::of(" ") : Field::of(out));
      if (dir.len() == 0) {
        ANAME(Field::of(blank(r.wild) ? std::string("*") : r.wild), e, -17);
        EDIR(dir, e);
        if (dir.len() > 0) {
          EJOIN(joined, dir, Field::of(out));
          out = joined.str();
        }
      }
    }
    out = lowerPath(out);
    return 0;
  };
  std::string chosen;
  st = talk(t, chosen);
  // Typed answers do not pass through the picked function, so they are lower-cased here. This
  // matters for code 4, whose typed answer FUNVFL returns unchanged.
  finish(st, lowerPath(chosen), result, capacity, status);
}

void FUNLIB(const LibraryRequest& r, std::string& result, int32_t capacity, int32_t& status) {
  result.clear();
  // The code is checked before the library name, so a code outside 10 to 24 gives 2 even when the
  // name is blank as well.
  if (r.code < 10 || r.code > 24) return void(status = 2);
  // Code 10 lists the libraries themselves, so it is the one code that needs no library name.
  if (blank(r.library) && r.code != 10) return void(status = 1);
  clearList();
  int32_t st = 0;
  // Codes 10 and 11 list libraries and tiles through FUNLLB; the higher codes list layers.
  if (r.code <= 11) FUNLLB(r.library, r.code, st);
  else FUNLLY(r.library, r.second, r.code, r.subcode, st);
  if (st == -14) return void(status = 1);
  if (st != 0) return void(status = 98);
  if (r.flags >= kGetSort) FUNSRT();
  chooseEntry(
      r, r.code == 10 ? "Enter library" : r.code == 11 ? "Enter tile" : "Enter layer",
      r.code == 10 ? "Invalid library" : r.code == 11 ? "Invalid tile" : "Invalid layer",
      [&](std::string& a) {
        int32_t vs = 0;
        FUNVLB(a, r, vs);
        return vs == 0;
      },
      result, capacity, status);
}

void FUNDBE(const DatabaseRequest& r, std::string& result, int32_t capacity, int32_t& status) {
  result.clear();
  // Codes outside 12 to 28 give status 2. Codes 12, 17 and 18 may come without a database name,
  // while the others give status 1 when it is blank.
  if (r.code < 12 || r.code > 28) return void(status = 2);
  if (blank(r.database) && r.code != 12 && r.code != 17 && r.code != 18) return void(status = 1);
  clearList();
  int32_t st = 0;
  if (r.code > 20) {
    // Layer listings take database and second name as one text joined by a dot: CITY with ROADS
    // becomes CITY.ROADS. An empty second name or "*" leaves the database alone.
    std::string spec = r.second.empty() || r.second == "*" ? r.database : r.database + "." + r.second;
    FUNLAL(spec, "", r.code, r.subcode, st);
  } else {
    FUNLDB(r.database, r.second, r.code, r.subcode, st);
  }
  if (st == -14) return void(status = 1);
  if (st != 0) return void(status = 98);
  if (r.flags >= kGetSort) FUNSRT();
  // The layer texts are the defaults, used by the codes above 20 and by those without a case of
  // their own in the switch.
  const char* prompt = "Enter layer";
  const char* invalid = "Invalid layer";
  switch (r.code) {
    case 12: case 18: prompt = "Enter database", invalid = "Invalid database"; break;
    case 13: prompt = "Enter library", invalid = "Invalid library"; break;
    case 14: prompt = "Enter TABLO table", invalid = "Invalid TABLO table"; break;
    case 15: prompt = "Enter DBMS table", invalid = "Invalid DBMS table"; break;
    case 17: prompt = "Enter historical view", invalid = "Invalid historical view"; break;
    default: break;
  }
  chooseEntry(
      r, prompt, invalid,
      [&](std::string& a) {
        int32_t vs = 0;
        FUNVDB(a, r, vs);
        return vs == 0;
      },
      result, capacity, status);
}

// ---- Layer lists of the module absent from this build: every iterator ends at once ----

namespace {
// Drives a listing routine of the form next(first, item, st): first is 1 on the opening call and 0
// afterwards, and a nonzero st ends the list. Each item is stored at its 1-based place while the
// longest width is tracked.
template <typename Next>
void walk(Next next, int32_t& count, int32_t& width) {
  count = width = 0;
  int32_t first = 1;
  for (;;) {
    Chars<128> item;
    int32_t st = 0;
    next(first, item, st);
    if (st != 0) break;
    first = 0;
    ++count;
    std::string e(item.view());
    lstputC(e.c_str(), count, static_cast<int32_t>(e.size()));
    width = std::max<int32_t>(width, static_cast<int32_t>(e.size()));
  }
  // The totals are published in the sort area because layerTalk() reads the list size from there.
  sortArea().count = count;
  sortArea().width = width;
}
void layerTalk(std::string& result, int32_t capacity, int32_t& status) {
  GetCommon none;
  Talk t;
  // An empty GetCommon supplies the prompt, flags and placement. With no default prompt set, a
  // pick of -1 ends the talk with an empty result, so nothing can be typed and no validator is
  // needed.
  t.common = &none;
  widen(t);
  t.picked = [](int32_t n, std::string& out) {
    out = entry(n, kListEntryWidth);
    return 0;
  };
  std::string chosen;
  int32_t st = talk(t, chosen);
  finish(st, chosen, result, capacity, status);
}
}  // namespace

// The name is copied into a fixed field once, outside the lambda, and each step of the walk passes
// that same field.
void FUNLCL(const std::string& name, int32_t& count, int32_t& width) {
  Chars<128> n(name);
  walk([&](int32_t& first, Text item, int32_t& st) { DUMLS2(n, first, item, st); }, count, width);
}
void FUNLDL(const std::string& classText, const std::string& kindText, int32_t& count, int32_t& width) {
  Chars<32> c(classText);
  Chars<128> k(kindText);
  walk([&](int32_t& first, Text item, int32_t& st) { DUMLS1(first, c, k, item, st); }, count, width);
}
void FUNLDT(const std::string& name, int32_t& count, int32_t& width) {
  Chars<128> n(name);
  walk([&](int32_t& first, Text item, int32_t& st) { DUMLS4(n, first, item, st); }, count, width);
}
// Steps through the same iterator as FUNLDL, starting again with first set to 1, and compares each
// name with the trimmed answer. The case must agree, and reaching the end without a match leaves
// status -1.
void FUNVDL(const std::string& classText, const std::string& kindText, const std::string& answer, int32_t& status) {
  Chars<32> c(classText);
  Chars<128> k(kindText);
  int32_t first = 1;
  status = -1;
  for (;;) {
    Chars<128> item;
    int32_t st = 0;
    DUMLS1(first, c, k, item, st);
    if (st != 0) return;
    first = 0;
    if (item.view() == trimmed(answer)) return void(status = 0);
  }
}
void FUNEDL() {
  int32_t a = 0;
  DUMLS3(a);
}
// Accepts an answer that splits into exactly one token; an empty answer or several words give -1.
// The token itself is discarded.
void FUNVLC(const std::string& answer, int32_t& status) {
  Chars<128> token;
  int32_t count = 0, st = 0;
  CHRTKN(Field::of(answer), 2, token, count, st);
  status = count == 1 ? 0 : -1;
}
namespace {
// Result and values are touched only when there is exactly one token. On failure the caller keeps
// what it had, with status -1; on success the four values are set to zero.
void oneToken(const std::string& answer, std::string& result, std::array<double, 4>& values, int32_t& status) {
  Chars<1024> token;
  int32_t count = 0, st = 0;
  CHRTKN(Field::of(answer), 13, token, count, st);
  if (count != 1) return void(status = -1);
  result = token.str();
  values = {0, 0, 0, 0};
  status = 0;
}
}  // namespace
// This and FUNPDT apply the same one-token rule and differ only in name.
void FUNPLC(const std::string& answer, std::string& result, std::array<double, 4>& values, int32_t& status) {
  oneToken(answer, result, values, status);
}
void FUNPDT(const std::string& answer, std::string& result, std::array<double, 4>& values, int32_t& status) {
  oneToken(answer, result, values, status);
}
// The list is cleared, then filled, then shown, and the order matters because the talk reads the
// shared list. The local count and width are just needed for the call, since the sort area already
// holds both.
void FUNLAYERCOLS(const std::string& name, std::string& result, int32_t capacity, int32_t& status) {
  clearList();
  int32_t count = 0, width = 0;
  FUNLCL(name, count, width);
  layerTalk(result, capacity, status);
}
void FUNLAYERS(const LayerRequest& r, std::string& result, int32_t capacity, int32_t& status) {
  clearList();
  int32_t count = 0, width = 0;
  FUNLDL(r.classText, r.kindText, count, width);
  layerTalk(result, capacity, status);
}
void FUNDATALAYERS(const std::string& name, std::string& result, int32_t capacity, int32_t& status) {
  clearList();
  int32_t count = 0, width = 0;
  FUNLDT(name, count, width);
  layerTalk(result, capacity, status);
}

// ---- The GET rows of the option-driven evaluation ----

namespace {
// Ties one parser to one work routine through their common request type. A parser error returns
// before the terminal is checked, so bad arguments are reported even where no talk is possible; a
// failed terminal check gives 99.
template <typename Request, typename Parse, typename Work>
void run(const std::vector<std::string>& args, Parse parse, Work work, std::string& result, int32_t capacity,
         int32_t& status) {
  Request r;
  parse(args, r, status);
  if (status != 0) return;
  int32_t st = 0;
  if (!ZMLOKT(st)) return void(status = 99);
  // The object must remain a named local declared before the work call, so that its scope covers
  // the whole talk.
  MessagesOn on;
  work(r, result, capacity, status);
}
}  // namespace

// The return value tells whether the code belongs to a GET function, not whether the call
// succeeded. True with a nonzero status is a handled failure; false means another handler should
// be tried.
bool getFunction(int32_t code, const std::vector<std::string>& args, std::string& result, int32_t capacity,
                 int32_t& status) {
  result.clear();
  status = 0;
  switch (code) {
    // The five data-set functions share FUNCOV and differ only in their parser, which fixes the
    // class the chooser works with.
    case fun::kGetCover: run<DataSetRequest>(args, FUNACV, FUNCOV, result, capacity, status); return true;
    case fun::kGetTin: run<DataSetRequest>(args, FUNATN, FUNCOV, result, capacity, status); return true;
    case fun::kGetGrid: run<DataSetRequest>(args, FUNAGR, FUNCOV, result, capacity, status); return true;
    case fun::kGetStack: run<DataSetRequest>(args, FUNASK, FUNCOV, result, capacity, status); return true;
    case fun::kGetImage: run<DataSetRequest>(args, FUNAIM, FUNCOV, result, capacity, status); return true;
    case fun::kGetItem: run<ItemRequest>(args, FUNAIT, FUNITM, result, capacity, status); return true;
    case fun::kGetUnique: run<UniqueRequest>(args, FUNAUN, FUNUNI, result, capacity, status); return true;
    case fun::kGetSymbol: run<SymbolRequest>(args, FUNASY, FUNSYM, result, capacity, status); return true;
    case fun::kGetFile: run<FileRequest>(args, FUNAFL, FUNFIL, result, capacity, status); return true;
    case fun::kGetLibrary: run<LibraryRequest>(args, FUNALB, FUNLIB, result, capacity, status); return true;
    case fun::kGetDatabase: run<DatabaseRequest>(args, FUNADB, FUNDBE, result, capacity, status); return true;
    case fun::kGetDefLayers: run<LayerRequest>(args, FUNALAYERS, FUNLAYERS, result, capacity, status); return true;
    case fun::kGetDataLayer: case fun::kGetLayerCols: {
      // The comma expression sets the status and still returns true, because the code was
      // recognised even though the argument count is wrong. The name list has no options, so
      // exactly one argument is expected.
      if (args.size() != 1) return status = -2, true;
      int32_t st = 0;
      if (!ZMLOKT(st)) return status = 99, true;
      MessagesOn on;
      std::string name = unquoted(args[0]);
      if (code == fun::kGetDataLayer) FUNDATALAYERS(name, result, capacity, status);
      else FUNLAYERCOLS(name, result, capacity, status);
      return true;
    }
    // Written out here because GETCHOICE fills a separate count and longest width, which do not
    // fit the single request that run() passes on. The order of parse, terminal check and messages
    // is the same.
    case fun::kGetChoice: {
      if (args.empty()) return status = -2, true;
      GetCommon c;
      int32_t count = 0, longest = 0;
      GETCHOICE(args, count, longest, c.placement, c.flags, c.prompt, -1, -1, status);
      if (status != 0) return true;
      int32_t st = 0;
      if (!ZMLOKT(st)) return status = 99, true;
      MessagesOn on;
      FUNCHC(count, longest, c, result, capacity, status);
      return true;
    }
    default: return false;
  }
}

// Adapts getFunction to fixed-width argument fields. On entry length is the room for the result,
// on success it is the size of the result. If the function fails or the code is unknown, both
// result and length stay unchanged.
bool getEvaluate(int32_t code, const char* block, int32_t width, const int32_t* lengths, int32_t count, Text result,
                 int32_t& length, int32_t& status) {
  std::vector<std::string> args;
  auto w = static_cast<std::size_t>(std::max(width, 1));
  // Arguments lie one after another in fields of w characters, so with width 10 the third starts
  // at offset 20. Each length is held between 0 and w, which keeps a text from running into the
  // next field.
  for (int32_t i = 0; i < count; ++i)
    args.emplace_back(block + static_cast<std::size_t>(i) * w,
                      std::min<std::size_t>(static_cast<std::size_t>(std::max(lengths[i], 0)), w));
  std::string r;
  // The room is the smaller of the caller's length and the real size of the result field.
  int32_t capacity = std::min<int32_t>(length, static_cast<int32_t>(result.size()));
  if (!getFunction(code, args, r, capacity, status)) return false;
  if (status != 0) return true;
  // This covers functions that do not check the capacity themselves, such as FUNSYM. A result that
  // is too long gives -1 and is not cut.
  if (static_cast<int32_t>(r.size()) > capacity) return status = -1, true;
  Field::set(result, r);
  length = static_cast<int32_t>(r.size());
  return true;
}
