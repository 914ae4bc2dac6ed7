/*
 * Builds choice lists and answers later questions about them. chcLoad walks the arguments through
 * a small state machine and collects display texts, and values if there are any, from plain words,
 * pairs, a text file or a table. GETCHOICE then removes quotes, sorts on request, puts the
 * displays into the common list and keeps values, variable name and selection in a node under two
 * keys. The later calls find that node by the same keys, so GETCHOICE comes first; for unknown
 * keys they give blank, zero or false, or do nothing. FUNVCH matches typed text against the common
 * list itself.
 */
#include "zml/funsys/choices.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <memory>
#include <numeric>

#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvfeat/tablec.h"
#include "zml/funsys/funsys.h"

namespace {

// selected counts from 0, with -1 for none. values stays empty when the choices have no values of
// their own.
struct ChoiceList {
  int32_t key1 = -1, key2 = -1;
  int32_t selected = -1;
  std::vector<std::string> values;
  std::string variable;
};
// Nodes are held by pointer so that their addresses survive an insertion at the front; chcFind and
// GETCHOICE keep such addresses.
std::vector<std::unique_ptr<ChoiceList>>& nodes() {
  static std::vector<std::unique_ptr<ChoiceList>> n;
  return n;
}
bool& messagesOn() {
  static bool on = true;
  return on;
}

// Repeated calls with the same keys skip the search. The remembered pointer holds because nodes
// are added but not removed; code that erased a node would have to clear it.
ChoiceList* chcFind(int32_t key1, int32_t key2) {
  static ChoiceList* cache = nullptr;
  if (cache && cache->key1 == key1 && cache->key2 == key2) return cache;
  cache = nullptr;
  for (auto& n : nodes())
    if (n->key1 == key1 && n->key2 == key2) cache = n.get();
  return cache;
}

using gvtext::upper;
using gvtext::rtrim;

// Argument classes of the grammar.
enum Cls { kWord = 0, kFile = 1, kTablo = 2, kDisplay = 3, kValue = 4, kVar = 5, kOption = 6, kPairs = 7,
           kPairWord = 8 };

// The tokens of a file line: blanks and commas separate; a quoted string is one token, quotes kept.
std::vector<std::string> tokens(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  // Runs of separators count as one, so "a,,b" has two tokens and an empty column is not counted.
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string t;
    while (i < line.size() && line[i] != ' ' && line[i] != ',' && line[i] != '\t') {
      // Separators inside quotes do not end the token: 'a b',c gives 'a b' and c. An unclosed
      // quote runs to the end of the line.
      if (line[i] == '\'') {
        t += line[i++];
        while (i < line.size()) {
          if (line[i] == '\'' && i + 1 < line.size() && line[i + 1] == '\'') {
            t += "''";
            i += 2;
          } else if (line[i] == '\'') {
            t += line[i++];
            break;
          } else {
            t += line[i++];
          }
        }
      } else {
        t += line[i++];
      }
    }
    out.push_back(t);
  }
  return out;
}

// Removes the quotes around quoted parts; a doubled quote inside one becomes one quote.
std::string unquoteParts(const std::string& s) {
  // Quotes may start in the middle: ab'c d' becomes abc d, and 'it''s' becomes it's. An unclosed
  // quote takes the rest.
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\'') {
      out += s[i];
      continue;
    }
    for (++i; i < s.size(); ++i) {
      if (s[i] == '\'' && i + 1 < s.size() && s[i + 1] == '\'') {
        out += '\'';
        ++i;
      } else if (s[i] == '\'') {
        break;
      } else {
        out += s[i];
      }
    }
  }
  return out;
}

bool decimalAtLeastOne(const std::string& s, int32_t& v) {
  try {
    std::size_t used = 0;
    long x = std::stol(s, &used);
    // The whole text must be a number from 1 to 100000: "3" passes, "3x" and "0" do not. Text
    // without a number, or one too large for a long, throws and ends as false too.
    if (used != s.size() || x < 1 || x > 100000) return false;
    v = static_cast<int32_t>(x);
    return true;
  } catch (...) {
    return false;
  }
}

void loadFile(const std::string& name, int32_t display, int32_t value, bool withValue, ChoiceLoad& load) {
  // The user's file name, expanded as a text file's; its own component lower-cased, and as
  // typed when that form does not open.
  std::array<char, 1025> expanded{};
  anameC(name.c_str(), expanded.data(), static_cast<int32_t>(expanded.size()), -17);
  std::string path = gvLowerName(expanded.data());
  std::ifstream f(path, std::ios::binary);
  if (!f) f.open(expanded.data(), std::ios::binary);
  if (!f) f.open(name, std::ios::binary);
  if (!f) return void(load.status = -6);
  std::string line;
  // A last line without a line end is kept as an entry as well.
  while (std::getline(f, line)) {
    // The file is opened in binary, so a CR before the line end is still there.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Column 0 stands for no -DISPLAY: the line is taken whole, with its blanks and without a
    // length limit.
    if (display == 0) {
      load.displays.push_back(line);
      continue;
    }
    auto t = tokens(line);
    // A blank line has no tokens and so fails here, ending the whole load.
    if (static_cast<int32_t>(t.size()) < display) return void(load.status = -3);
    if (withValue && static_cast<int32_t>(t.size()) < value) return void(load.status = -4);
    const std::string& d = t[static_cast<std::size_t>(display - 1)];
    // The limit counts the quotes, which the token still carries.
    if (d.size() > 80) return void(load.status = -7);
    load.displays.push_back(d);
    if (withValue) {
      const std::string& v = t[static_cast<std::size_t>(value - 1)];
      if (v.size() > 1020) return void(load.status = -8);
      load.values.push_back(v);
    }
  }
}

struct TableSource {
  int32_t h = 0, count = 0, reclen = 0;
  TblItem display, value;
};

bool itemOf(int32_t h, const std::string& name, TblItem& item) {
  int32_t code = tblex2C(h, name.c_str(), &item);
  return code != 0 && code != 4 && code != 5;
}

// Every record's display (and value) item decoded and formatted as text; a failed read, decode
// or formatting fails the load.
void loadTable(TableSource& t, bool withValue, ChoiceLoad& load) {
  std::vector<char> rec(static_cast<std::size_t>(std::max<int32_t>(t.reclen, 1)) + 1, ' ');
  auto sized = [](const TblItem& item) {
    return static_cast<std::size_t>(std::max<int32_t>({item.width, item.outWidth, 1})) + 1;
  };
  std::vector<char> text(std::max(sized(t.display), sized(t.value)));
  // Room for any number a binary or float item holds, with its decimals.
  std::vector<char> shown(text.size() + 400);
  auto decode = [&](const TblItem& item, std::string& out) {
    double v = 0;
    if (tbldecC(rec.data(), t.reclen, &item, &v, text.data(), static_cast<int32_t>(text.size())) != 0) return false;
    if (sprint_tablo(shown.data(), static_cast<int32_t>(shown.size()), &item, v, text.data()) != 0) return false;
    out = shown.data();
    return true;
  };
  for (int32_t r = 1; r <= t.count; ++r) {
    int32_t st = tblgetC(t.h, r, rec.data(), static_cast<int32_t>(rec.size()));
    std::string d, v;
    if (st != 0 || !decode(t.display, d) || (withValue && !decode(t.value, v))) {
      meschrC(std::to_string(r).c_str());
      nonftlC("Cannot read record %1% of the choice table");
      return void(load.status = 98);
    }
    load.displays.push_back(d);
    if (withValue) load.values.push_back(v);
  }
}

}  // namespace

void chcLoad(const std::vector<std::string>& args, ChoiceLoad& load) {
  load = ChoiceLoad{};
  static const char* kOptions[] = {"-PAIRS", "-FILE",  "-TABLO", "-DISPLAY", "-VALUE", "-VAR",
                                   "-PROMPT", "-NONE", "-OTHER", "-SORT",    "-NOSORT"};
  // States: 0 start, 1 plain words, 2 file, 3 table, 4 and 5 display, 6 and 7 value, 8 variable, 9
  // options, 11 and 12 pairs, 10 rejected. For -FILE f -DISPLAY 1 -VALUE 2 -VAR X -SORT the path
  // is 2, 4, 6, 8, 9.
  int state = 0;
  bool pairsSeen = false, promptSeen = false, sortSeen = false;
  std::string file, displayArg, valueArg;
  TableSource table;
  auto fail = [&](const std::string& offending) {
    if (table.h > 0) TBLCLS(table.h);
    load.status = -5;
    load.offending = offending;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string w = upper(a);
    // A word with a dash that is not in the table keeps -1 and counts as an ordinary word.
    int opt = -1;
    if (!a.empty() && a[0] == '-')
      for (int k = 0; k < 11; ++k)
        if (w == kOptions[k]) opt = k;
    int cls = pairsSeen ? kPairWord : kWord;
    std::string next;
    if (opt >= 0) {
      // -FILE to -PROMPT take the next argument as it is, even if it looks like an option.
      bool needsNext = opt >= 1 && opt <= 6;
      if (needsNext) {
        if (i + 1 >= args.size()) return fail(a);
        next = args[++i];
      }
      switch (opt) {
        case 0: cls = kPairs; break;
        case 1: cls = kFile; break;
        case 2: cls = kTablo; break;
        case 3: cls = kDisplay; break;
        case 4: cls = kValue; break;
        case 5: cls = kVar; break;
        default: cls = kOption; break;
      }
      if (opt == 6) {
        if (promptSeen) return fail(a);
        promptSeen = true;
      }
      if (opt == 9 || opt == 10) {
        if (sortSeen) return fail(a);
        sortSeen = true;
      }
    }
    int nextState = 10;
    switch (state) {
      case 0: nextState = cls == kWord ? 1 : cls == kFile ? 2 : cls == kTablo ? 3 : cls == kPairs ? 11 : 10; break;
      case 1: nextState = cls == kWord ? 1 : cls == kOption ? 9 : 10; break;
      case 2: nextState = cls == kDisplay ? 4 : cls == kOption ? 9 : 10; break;
      case 3: nextState = cls == kDisplay ? 5 : 10; break;
      case 4: nextState = cls == kValue ? 6 : cls == kOption ? 9 : 10; break;
      case 5: nextState = cls == kValue ? 7 : cls == kOption ? 9 : 10; break;
      // A value needs a variable: after -VALUE nothing but -VAR may follow.
      case 6: case 7: nextState = cls == kVar ? 8 : 10; break;
      case 8: case 9: nextState = cls == kOption ? 9 : 10; break;
      case 11: nextState = cls == kPairs ? 11 : cls == kPairWord ? 12 : 10; break;
      // Options after pairs need -VAR first, as state 12 leads on only through state 8.
      case 12: nextState = cls == kVar ? 8 : cls == kPairWord ? 12 : 10; break;
    }
    if (cls == kPairs) pairsSeen = true;
    if (nextState == 10) return fail(a);
    state = nextState;
    int32_t col = 0;
    switch (state) {
      case 1: load.displays.push_back(a); break;
      case 2: file = next; break;
      case 3: {
        char dir[1024], user[16], name[64];
        int32_t st = tblpthC(next.c_str(), dir, sizeof dir, user, sizeof user, name, sizeof name);
        // Opened at once, because -DISPLAY and -VALUE look their items up in it. Once it is open,
        // each way out of the function has to close it.
        if (st == 0) st = tblopnC(name, dir, user, 1, &table.h, &table.count, &table.reclen);
        if (st != 0) {
          table.h = 0;
          return void(load.status = -2);
        }
        break;
      }
      case 4:
        if (!decimalAtLeastOne(next, col)) return void(load.status = -3);
        displayArg = next;
        break;
      case 5:
        if (!itemOf(table.h, next, table.display)) return TBLCLS(table.h), void(load.status = -3);
        displayArg = next;
        break;
      case 6:
        if (!decimalAtLeastOne(next, col)) return void(load.status = -4);
        valueArg = next;
        break;
      case 7:
        if (!itemOf(table.h, next, table.value)) return TBLCLS(table.h), void(load.status = -4);
        valueArg = next;
        break;
      case 8: load.variable = next; break;
      case 9:
        if (opt == 6) load.prompt = next;
        else if (opt == 7) load.flags |= 1;
        else if (opt == 8) load.flags |= 2;
        else if (opt == 9) load.flags |= 4;
        break;
      case 12:
        // The next argument is taken as the value whatever it looks like; a display word at the
        // very end fails.
        if (i + 1 >= args.size()) return fail(a);
        load.displays.push_back(a);
        load.values.push_back(args[++i]);
        load.hasValues = true;
        break;
      default: break;
    }
  }
  // Ending on -VALUE or on pairs without -VAR, on -TABLO without -DISPLAY, or with no arguments is
  // an error.
  if (state != 1 && state != 2 && state != 4 && state != 5 && state != 8 && state != 9) return fail("");
  load.hasValues = !valueArg.empty() || load.hasValues;
  if (!file.empty()) {
    int32_t d = 0, v = 0;
    if (!displayArg.empty()) decimalAtLeastOne(displayArg, d);
    if (!valueArg.empty()) decimalAtLeastOne(valueArg, v);
    loadFile(file, d, v, !valueArg.empty(), load);
  } else if (table.h > 0) {
    loadTable(table, !valueArg.empty(), load);
    TBLCLS(table.h);
  }
  // A file or table that failed part way leaves none of its entries behind.
  if (load.status != 0) load.displays.clear(), load.values.clear();
}

void GETCHOICE(const std::vector<std::string>& args, int32_t& count, int32_t& longest,
               std::array<int32_t, 4>& placement, int32_t& flags, std::string& prompt, const int32_t& key1,
               const int32_t& key2, int32_t& status) {
  placement.fill(0);
  flags = 0;
  prompt.clear();
  count = 0;
  longest = 1;
  ChoiceLoad load;
  chcLoad(args, load);
  if (load.status != 0) {
    if (messagesOn()) {
      const char* m = "Unknown error encountered in function GETCHOICE";
      switch (load.status) {
        case -1: m = "Out of Memory in function GETCHOICE"; break;
        case -2: m = "Error opening TABLO file in function GETCHOICE"; break;
        case -3: m = "Bad DISPLAY item/column in function GETCHOICE"; break;
        case -4: m = "Bad VALUE item/column in function GETCHOICE"; break;
        case -5:
          meschrC(load.offending.empty() ? "<end of arg list>" : load.offending.c_str());
          m = "Argument >> %1% << invalid, function GETCHOICE";
          break;
        case -6: m = "Error opening text file in function GETCHOICE"; break;
        case -7: m = "Display item or column is too long in function GETCHOICE"; break;
        case -8: m = "Value item or column is too long in function GETCHOICE"; break;
        default: break;
      }
      nonftlC(m);
    }
    // The common list and the node have not been touched yet, so a failed call keeps the former
    // choices.
    status = 99;
    return;
  }
  for (auto& d : load.displays) d = unquoteParts(d);
  for (auto& v : load.values) v = unquoteParts(v);
  if (load.flags & 4) {
    // Sorting an index keeps each value with its display. Equal displays stay in their given
    // order.
    std::vector<std::size_t> order(load.displays.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return load.displays[a] < load.displays[b]; });
    std::vector<std::string> d, v;
    for (auto k : order) {
      d.push_back(load.displays[k]);
      if (load.hasValues) v.push_back(load.values[k]);
    }
    load.displays = std::move(d);
    if (load.hasValues) load.values = std::move(v);
    // The sort bit is used up here; callers see only 1 for -NONE and 2 for -OTHER.
    load.flags &= ~4;
  }
  LSTCLR();
  count = static_cast<int32_t>(load.displays.size());
  for (int32_t i = 0; i < count; ++i) {
    // The list gets at most 256 characters of an entry and numbers from 1, while i and the node's
    // selection count from 0.
    std::string d = load.displays[static_cast<std::size_t>(i)].substr(0, 256);
    lstputC(d.c_str(), i + 1, static_cast<int32_t>(d.size()));
    longest = std::max<int32_t>(longest, static_cast<int32_t>(d.size()));
  }
  ChoiceList* node = chcFind(key1, key2);
  if (!node) {
    auto n = std::make_unique<ChoiceList>();
    n->key1 = key1;
    n->key2 = key2;
    node = n.get();
    nodes().insert(nodes().begin(), std::move(n));
  }
  node->values.clear();
  node->variable.clear();
  // An earlier selection survives a reload without values if it still fits: 4 with three choices
  // becomes -1. With values the first choice is selected instead.
  if (node->selected >= count) node->selected = -1;
  if (load.hasValues) {
    node->variable = load.variable;
    node->values = load.values;
    node->selected = count > 0 ? 0 : -1;
  }
  flags = load.flags;
  prompt = load.prompt;
  status = 0;
}

int32_t getchoiceC(int argc, const char* const* argv, int32_t* count, int32_t* longest, int32_t* placement,
                   int32_t* flags, char* prompt, int32_t promptCapacity, int32_t key1, int32_t key2) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  std::array<int32_t, 4> place{};
  std::string p;
  int32_t c = 0, l = 1, f = 0, st = 0;
  GETCHOICE(args, c, l, place, f, p, key1, key2, st);
  if (count) *count = c;
  if (longest) *longest = l;
  if (placement) std::copy(place.begin(), place.end(), placement);
  if (flags) *flags = f;
  if (prompt && promptCapacity > 0) {
    std::size_t n = std::min<std::size_t>(p.size(), static_cast<std::size_t>(promptCapacity - 1));
    std::memcpy(prompt, p.data(), n);
    prompt[n] = '\0';
  }
  return st;
}

void CHCGSL(int32_t& position, const int32_t& key1, const int32_t& key2) {
  ChoiceList* n = chcFind(key1, key2);
  // Positions go out from 1 and 0 means none, but CHCSSL takes an index from 0: setting 2 gives
  // position 3 here.
  position = n && n->selected >= 0 ? n->selected + 1 : 0;
}
void CHCSSL(const int32_t& index, const int32_t& key1, const int32_t& key2) {
  if (ChoiceList* n = chcFind(key1, key2)) n->selected = index;
}
bool chcHasValues(int32_t key1, int32_t key2) {
  ChoiceList* n = chcFind(key1, key2);
  return n && !n->values.empty();
}
void GETVALSEL(const int32_t& key1, const int32_t& key2, Text text, const int32_t& length) {
  Text t = text.first(std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(length, 0))));
  Field::blank(t);
  ChoiceList* n = chcFind(key1, key2);
  // CHCSSL stores an index without checking it, so the range is tested here; outside it the text
  // stays blank.
  if (n && !n->values.empty() && n->selected >= 0 && n->selected < static_cast<int32_t>(n->values.size()))
    Field::set(t, n->values[static_cast<std::size_t>(n->selected)]);
}
void GETVALVAR(const int32_t& key1, const int32_t& key2, Text text, const int32_t& length) {
  Text t = text.first(std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(length, 0))));
  Field::blank(t);
  ChoiceList* n = chcFind(key1, key2);
  if (!n || n->values.empty()) return;
  // A cut name could name another variable, so a buffer that is too small is fatal and the name is
  // not shortened.
  if (n->variable.size() > t.size()) fatalC("Cannot copy variable name into specified buffer (GETVALVAR)");
  Field::set(t, n->variable);
}
// The node and its selection stay; only the values and the variable go, which leaves the pointer
// remembered by chcFind usable.
void CHCFRE(const int32_t& key1, const int32_t& key2) {
  if (ChoiceList* n = chcFind(key1, key2)) {
    n->values.clear();
    n->variable.clear();
  }
}
void SETCHOICEMSG(const int32_t& flag) { messagesOn() = flag != 0; }

void FUNVCH(std::string& typed, const int32_t& count, const int32_t& longest, const int32_t& flags,
            int32_t& status, int32_t& position) {
  status = 0;
  position = 0;
  // With -OTHER, alone or with -NONE, any text is accepted: status 0 and position 0.
  if (flags == 2 || flags == 3) return;
  std::string t = rtrim(typed);
  // One character more than the longest entry is kept, so text that is too long still differs:
  // with longest 3, YESTERDAY becomes YEST and does not match YES.
  std::size_t n = std::min<std::size_t>(t.size(), static_cast<std::size_t>(std::max(longest, 0)) + 1);
  std::string prefix = t.substr(0, n);
  auto entry = [](int32_t i) {
    std::array<char, 130> buf{};
    Field::blank(Text(buf.data(), 128));
    LSTGET(Text(buf.data(), 128), i, 128);
    return rtrim(std::string(buf.data(), 128));
  };
  auto fold = [](std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  };
  // An exact match wins at once; otherwise the prefix must fit just one entry. With NO, NONE and
  // YES, "NO" gives 1, "Y" gives 3 and "N" gives -1 for ambiguous.
  auto pass = [&](bool folded) {
    int32_t found = 0, hits = 0;
    for (int32_t i = 1; i <= count; ++i) {
      std::string e = entry(i);
      // Leading blanks of an entry do not count; for an all-blank entry the min turns npos into
      // its size and leaves an empty text.
      std::string rest = e.substr(std::min(e.find_first_not_of(' '), e.size()));
      std::string a = folded ? fold(rest) : rest, p = folded ? fold(prefix) : prefix;
      if (a.compare(0, p.size(), p) != 0) continue;
      if (a == (folded ? fold(t) : t)) return i;
      ++hits;
      found = i;
    }
    return hits == 1 ? found : hits == 0 ? 0 : -1;
  };
  position = pass(false);
  // Case is ignored only if nothing fitted as typed; an ambiguous -1 ends the search.
  if (position == 0) position = pass(true);
  // The position tells the two failures apart: 0 for no match, -1 for several.
  if (position < 1) return void(status = -1);
  typed = entry(position);
}
