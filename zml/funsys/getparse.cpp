// Option parsers of [GETSYMBOL], [GETFILE], [GETLIBRARY], [GETDEFLAYERS], [GETDATABASE] and
// [GETUNIQUE], the symbol-range grammar and the symbol list. A parser never talks to the user.
#include <algorithm>

#include "gavlib/mapsys/mapsys.h"
#include "platform/gvbase/screenmodes.h"
#include "platform/gvbase/text.h"
#include "zml/funsys/funsys.h"
#include "zml/funsys/getsupport.h"
#include "zml/funsys/itemfns.h"

using namespace getsup;

namespace {
// The positional arguments after the common option pass: their texts and their positions
// among all arguments (1-based).
struct Positional {
  std::vector<std::string> text;
  std::vector<int32_t> at;
  std::size_t size() const { return text.size(); }
};
Positional positional(const std::vector<std::string>& args, GetCommon& c, int32_t defaultFlags) {
  c.placement = {};
  c.flags = defaultFlags;
  std::vector<std::size_t> pos;
  int32_t st = 0;
  FUNPOS(args, pos, c.flags, st);
  Positional p;
  for (std::size_t i : pos) {
    p.text.push_back(args[i]);
    p.at.push_back(static_cast<int32_t>(i + 1));
  }
  return p;
}
bool readNumber(const std::string& s, int32_t& v) {
  if (blank(s)) return false;
  int32_t st = 0;
  DECINT(Field::of(s), v, st);
  return st == 0;
}

struct FeatureWord {
  const char* word;
  int32_t cls, code;
};
const std::vector<FeatureWord> kFeatureWords = {
    {"-ALL", 21, 1},     {"-POINT", 22, 1},   {"-LINE", 22, 2},   {"-POLYGON", 22, 3}, {"-NODE", 22, 4},
    {"-TIC", 22, 5},     {"-TAT", 22, 6},     {"-SECTION", 22, 7}, {"-ROUTE", 22, 8},  {"-ARC", 22, 2},
    {"-REGION", 22, 11}, {"-ANNOTATIONS", 23, 6}, {"-NETWORK", 24, 4}, {"-LINK", 24, 5}};
// A feature-class keyword (only the part before its first point is matched): its entry.
const FeatureWord* featureWord(const std::string& arg) {
  std::string w = unquoted(arg);
  w = w.substr(0, w.find('.'));
  std::vector<const char*> list;
  for (const auto& f : kFeatureWords) list.push_back(f.word);
  int32_t k = keyword(w, list);
  return k > 0 ? &kFeatureWords[static_cast<std::size_t>(k - 1)] : nullptr;
}
}  // namespace

// ---- [GETSYMBOL] ----

bool getSymbolRange(const std::string& range, std::vector<std::pair<int32_t, int32_t>>& elements) {
  elements.clear();
  std::string r = trimmed(range);
  if (r.empty()) return false;
  std::size_t from = 0;
  for (;;) {
    std::size_t comma = r.find(',', from);
    std::string e = trimmed(r.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    std::string a = e, b = e;
    std::size_t arrow = e.find("->", 1), dash = e.find('-', 1);
    if (arrow != std::string::npos) a = e.substr(0, arrow), b = e.substr(arrow + 2);
    else if (dash != std::string::npos) a = e.substr(0, dash), b = e.substr(dash + 1);
    int32_t first = 0, last = 0;
    if (!readNumber(a, first) || !readNumber(b, last)) return false;
    if (first < 0 || last < 0 || first > kMaxSymbol || last > kMaxSymbol) return false;
    elements.emplace_back(first, last);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return true;
}

void FUNASY(const std::vector<std::string>& args, SymbolRequest& r, int32_t& status) {
  r = SymbolRequest();
  Positional p = positional(args, r, 0);
  std::size_t n = p.size();
  if (n < 1 || n > 5) return void(status = -2);
  // Statuses here count the remaining arguments.
  int32_t cls = keyword(unquoted(p.text[0]), {"-LINE", "-MARKER", "-SHADE", "-TEXT"});
  if (cls <= 0) return void(status = 1);
  r.cls = cls;
  auto number = [&](std::size_t i) { return keyword(unquoted(p.text[i]), {"-NUMBER", "-NONUMBER"}); };
  auto isRange = [&](std::size_t i) { return keyword(unquoted(p.text[i]), {"-RANGE"}) == 1; };
  std::string range, prompt;
  std::size_t rangeAt = 0;
  auto takeRange = [&](std::size_t i) {
    range = unquoted(p.text[i]);
    rangeAt = i;
  };
  auto takeNumber = [&](std::size_t i) { r.number = number(i); };
  if (n == 2) {
    if (number(1) > 0) takeNumber(1);
    else prompt = p.text[1];
  } else if (n == 3) {
    if (isRange(1)) takeRange(2);
    else if (number(1) > 0) takeNumber(1), prompt = p.text[2];
    else return void(status = 2);
  } else if (n == 4) {
    if (number(1) > 0) {
      if (!isRange(2)) return void(status = 3);
      takeNumber(1);
      takeRange(3);
    } else if (isRange(1)) {
      takeRange(2);
      if (number(3) > 0) takeNumber(3);
      else prompt = p.text[3];
    } else {
      return void(status = 2);
    }
  } else if (n == 5) {
    if (number(1) > 0) {
      if (!isRange(2)) return void(status = 3);
      takeNumber(1);
      takeRange(3);
    } else if (isRange(1)) {
      takeRange(2);
      if (number(3) <= 0) return void(status = 4);
      takeNumber(3);
    } else {
      return void(status = 2);
    }
    prompt = p.text[4];
  }
  if (rangeAt) {
    std::vector<std::pair<int32_t, int32_t>> elements;
    if (!getSymbolRange(range, elements)) return void(status = static_cast<int32_t>(rangeAt + 1));
    r.range = range;
  }
  r.prompt = prompt;
  status = 0;
}

void FUNLSY(int32_t cls, const std::string& range, int32_t& count, int32_t& width, int32_t& status) {
  count = width = 0;
  std::vector<std::pair<int32_t, int32_t>> elements;
  if (!getSymbolRange(range, elements)) return void(status = -1);
  bool check = VALOF(1) != 0;
  for (auto [first, last] : elements) {
    for (int32_t v = first; v <= last; ++v) {
      if (check && v != 0) {
        int32_t c = cls, sym = v, accepted = 0;
        DUMMPT(c, sym, accepted);
        if (!accepted) continue;
      }
      std::string t = std::to_string(v);
      ++count;
      lstputC(t.c_str(), count, static_cast<int32_t>(t.size()));
      width = std::max<int32_t>(width, static_cast<int32_t>(t.size()));
    }
  }
  status = 0;
}

void FUNVSY(std::string& answer, int32_t cls, const std::string& range, int32_t& status) {
  status = -1;
  int32_t v = 0;
  if (!readNumber(answer, v)) return;
  std::vector<std::pair<int32_t, int32_t>> elements;
  if (!getSymbolRange(range, elements)) return;
  std::size_t widest = 1;
  bool inside = v == 0;
  for (auto [first, last] : elements) {
    widest = std::max({widest, std::to_string(first).size(), std::to_string(last).size()});
    if (v >= first && v <= last) inside = true;
  }
  if (!inside) return;
  if (v != 0 && VALOF(1) != 0) {
    int32_t c = cls, sym = v, accepted = 0;
    DUMMPT(c, sym, accepted);
    if (!accepted) return;
  }
  // Left-justified in the widest bound's width: the padding is the field's, not the number's.
  answer = std::to_string(v);
  status = 0;
}

// ---- [GETFILE] ----

void FUNAFL(const std::vector<std::string>& args, FileRequest& r, int32_t& status) {
  r = FileRequest();
  Positional p = positional(args, r, kGetSort);
  std::size_t n = p.size();
  if (n > 4) return void(status = -2);
  static const std::vector<const char*> kKinds = {"-FILE", "-DIRECTORY", "-WORKSPACE", "-DRIVES", "-TABLO"};
  static const int32_t kClass[] = {60, 60, 60, 60, 50}, kCode[] = {1, 2, 3, 4, 1};
  auto kind = [&](std::size_t i) { return keyword(unquoted(p.text[i]), kKinds); };
  auto noext = [&](std::size_t i) { return keyword(unquoted(p.text[i]), {"-NOEXTENSION"}) == 1; };
  auto setKind = [&](int32_t k) {
    r.cls = kClass[k - 1];
    r.code = kCode[k - 1];
  };
  if (n == 0) return void(status = 0);
  if (kind(0) > 0 || noext(0)) return void(status = p.at[0]);
  r.wild = unquoted(p.text[0]);
  if (n == 2) {
    if (int32_t k = kind(1); k > 0) setKind(k);
    else if (noext(1)) return void(status = p.at[1]);
    else r.prompt = p.text[1];
  } else if (n >= 3) {
    int32_t k = kind(1);
    if (k <= 0) return void(status = p.at[1]);
    setKind(k);
    if (n == 3) {
      if (noext(2)) r.noExtension = true;
      else r.prompt = p.text[2];
    } else {
      if (!noext(2)) return void(status = p.at[2]);
      r.noExtension = true;
      r.prompt = p.text[3];
    }
  }
  status = 0;
}

// ---- [GETLIBRARY] ----

void FUNALB(const std::vector<std::string>& args, LibraryRequest& r, int32_t& status) {
  r = LibraryRequest();
  Positional p = positional(args, r, kGetSort);
  std::size_t n = p.size();
  if (n > 4 || n == 0) return void(status = -2);
  int32_t what = keyword(unquoted(p.text[0]), {"-LIBRARY", "-TILE", "-LAYER"});
  if (what <= 0) return void(status = p.at[0]);
  if (what == 1) {
    if (n == 4) return void(status = p.at[3]);
    if (n >= 2) r.library = unquoted(p.text[1]);
    if (n == 3) r.prompt = p.text[2];
    return void(status = 0);
  }
  if (n < 2) return void(status = -2);
  r.library = unquoted(p.text[1]);
  if (what == 2) {
    r.code = 11;
    if (n == 4) return void(status = p.at[3]);
    if (n == 3) r.prompt = p.text[2];
    return void(status = 0);
  }
  r.code = 21;
  // The feature class of the third argument, and the subclass after its dot.
  const FeatureWord* f = n >= 3 ? featureWord(p.text[2]) : nullptr;
  auto takeClass = [&] {
    r.code = f->cls;
    r.subcode = f->code;
    std::string sub, word;
    FUNDOT(unquoted(p.text[2]), word, sub);
    r.second = sub;
  };
  if (n == 3) {
    if (f) takeClass();
    else r.prompt = p.text[2];
  } else if (n == 4) {
    if (!f) return void(status = p.at[2]);
    takeClass();
    r.prompt = p.text[3];
  }
  status = 0;
}

// ---- [GETDEFLAYERS] ----

void FUNALAYERS(const std::vector<std::string>& args, LayerRequest& r, int32_t& status) {
  r = LayerRequest();
  Positional p = positional(args, r, kGetSort);
  std::size_t n = p.size();
  if (n > 2) return void(status = -2);
  if (n >= 1) {
    std::string w = unquoted(p.text[0]).substr(0, 32);
    int32_t k = keyword(w, {"-ALL", "#", "-POINT", "-LINE", "-POLYGON", "-NODE", "-TIC", "-TAT", "-SECTION",
                            "-ROUTE", "-ARC", "-REGION", "-LINK", "-ANNOTATIONS"});
    if (k <= 0) return void(status = p.at[0]);
    if (k > 2) r.classText = w;
  }
  if (n == 2) {
    std::string w = unquoted(p.text[1]);
    if (keyword(w, {"-QEL", "-SHAPE", "-ALL"}) <= 0) return void(status = p.at[1]);
    r.kindText = w;
  }
  status = 0;
}

// ---- [GETDATABASE] ----

void FUNADB(const std::vector<std::string>& args, DatabaseRequest& r, int32_t& status) {
  r = DatabaseRequest();
  Positional p = positional(args, r, kGetSort);
  std::size_t n = p.size();
  if (n > 5 || n == 0) return void(status = -2);
  int32_t k = keyword(unquoted(p.text[0]), {"-DATABASE", "-LIBRARY", "-LAYER", "-VXDATABASE", "-VXLIBRARY",
                                            "-VXLAYER", "-VXTABLOTABLE", "-VXDBMSTABLE", "-VXHISTORICALVIEW",
                                            "-VXHVIEW", "-VXCONNECT"});
  if (k <= 0) return void(status = p.at[0]);
  auto at = [&](std::size_t i) { return p.text[i]; };
  auto invalid = [&](std::size_t i) { status = p.at[i]; };
  status = 0;
  switch (k) {
    case 1: case 4:
      r.code = 12;
      if (n >= 4) return invalid(3);
      if (n >= 2) r.database = at(1);
      if (n == 3) r.prompt = at(2);
      break;
    case 2: case 5: case 7:
      r.code = k == 7 ? 14 : 13;
      if (n == 1) return void(status = -2);
      r.database = at(1);
      if (n >= 3) r.second = at(2);
      if (n >= 4) r.prompt = at(3);
      break;
    case 3: case 6: {
      r.code = 25;
      if (n == 1) return void(status = -2);
      r.database = at(1);
      const FeatureWord* f = n >= 3 ? featureWord(at(2)) : nullptr;
      auto takeClass = [&] {
        r.code = f->cls + 4;
        r.subcode = f->code;
      };
      if (n == 3) {
        if (f) takeClass();
        else r.prompt = at(2);
      } else if (n == 4) {
        if (f) takeClass();
        else r.second = at(2);
        r.prompt = at(3);
      } else if (n == 5) {
        if (!f) return invalid(2);
        takeClass();
        r.second = at(3);
        r.prompt = at(4);
      }
      break;
    }
    case 8:
      r.code = 15;
      if (n < 3) return void(status = -2);
      r.database = unquoted(at(1)) + "@" + unquoted(at(2));
      if (n >= 4) r.second = at(3);
      if (n == 5) r.prompt = at(4);
      break;
    case 9: case 10: {
      r.code = 17;
      if (n == 5) return void(status = -2);
      auto object = [&](std::size_t i) {
        static const int32_t kSub[] = {25, 14, 15};
        int32_t o = keyword(unquoted(at(i)), {"-LAYER", "-TABLOTABLE", "-DBMSTABLE"});
        return o > 0 ? kSub[o - 1] : 0;
      };
      if (n == 2) {
        if (int32_t o = object(1)) r.subcode = o;
        else r.prompt = at(1);
      } else if (n == 3) {
        if (int32_t o = object(1)) r.subcode = o;
        else r.second = at(1);
        r.prompt = at(2);
      } else if (n == 4) {
        int32_t o = object(1);
        if (!o) return invalid(3);
        r.subcode = o;
        r.database = at(2);
        r.prompt = at(3);
      }
      break;
    }
    default:
      r.code = 18;
      if (n >= 3) return invalid(2);
      if (n == 2) r.prompt = at(1);
      break;
  }
  if (r.database.size() > 2) r.database = unquoted(r.database);
  if (r.second.size() > 2) r.second = unquoted(r.second);
}

// ---- [GETUNIQUE] ----

void FUNAUN(const std::vector<std::string>& args, UniqueRequest& r, int32_t& status) {
  r = UniqueRequest();
  Positional p = positional(args, r, 0);
  std::size_t n = p.size();
  if (n < 3 || n > 4) return void(status = -2);
  if (!funItemClass(p.text[1], r.cls, r.code, r.subclass)) return void(status = p.at[1]);
  r.dataset = unquoted(p.text[0]);
  r.item = unquoted(p.text[2]);
  if (n == 4) r.prompt = p.text[3];
  status = 0;
}
