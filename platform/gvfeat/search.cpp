// Searches over TABLO tables: binary search on a sorted key (TBLBIN), one-clause selection
// (TBLRES), sorted copies (TBLSRT) and the lookup tables keyed by an item's value (MT*).
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/tabdir.h"

using namespace gvfeat;

namespace {
bool isText(int32_t type) { return type == kTblChar || type == kTblDate; }

// The key of a record: its number (numeric items) or trimmed text.
struct Key {
  // compare looks at s for character items and at v for all others, so the field that matters
  // depends on the type passed there.
  double v = 0;
  std::string s;
};
// rec counts from 1 and is not checked here; callers keep it within the table by clamping their
// count first.
bool keyOf(const TableData& t, int32_t rec, const TblItem& it, Key& k) {
  std::vector<char> row(static_cast<std::size_t>(t.reclen));
  t.rows.read(static_cast<std::size_t>(rec - 1) * row.size(), row.data(), row.size());
  Chars<4096> txt;
  int32_t st = 0;
  TBLDEC(CText(row.data(), row.size()), t.reclen, it, k.v, txt, st);
  k.s = it.type == kTblChar ? std::string(Field::view(txt)) : trimmed(txt);
  return st == 0;
}
int compare(const Key& a, const Key& b, int32_t type) {
  if (type == kTblChar) {
    // Trailing blanks do not count but leading ones do: "AB  " equals "AB", while " AB" sorts
    // before it. Case matters.
    std::string x = a.s, y = b.s;
    while (!x.empty() && x.back() == ' ') x.pop_back();
    while (!y.empty() && y.back() == ' ') y.pop_back();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return a.v < b.v ? -1 : (a.v > b.v ? 1 : 0);
}
}  // namespace

// The first count records must already be in ascending order of the key, as compare orders them.
// When the handle or key is refused, found stays 0 and recno 1.
void TBLBIN(const int32_t& h, const double& value, CText text, const TblItem& key,
            const int32_t& count, int32_t& found, int32_t& recno, Text buf) {
  found = 0, recno = 1;
  const TableData* t = tableDataOf(h);
  // The key must lie inside the record: start 9 with width 4 needs a record length of at least 12.
  if (!t || key.start < 1 || key.start - 1 + key.width > t->reclen) return;
  int32_t n = std::clamp(count, 0, t->count);
  Key want{value, trimmed(text)};
  int32_t lo = 1, hi = n;  // the answer lies in lo .. hi + 1
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    Key k;
    keyOf(*t, mid, key, k);
    int c = compare(k, want, key.type);
    // The first hit ends the search, so among equal keys the record returned need not be the first
    // of them.
    if (c == 0) {
      found = 1, recno = mid;
      break;
    }
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  // Without a match, lo is the place where the key would be inserted. For keys 10, 20, 30 and a
  // wanted 25, record 2 moves lo to 3, record 3 moves hi to 2, and recno becomes 3. A key above
  // all others gives n + 1.
  if (!found) recno = lo;
  // The buffer gets the matching record or the one at the insertion place; it is left alone when
  // recno lies past the table or it is shorter than a record.
  if (recno >= 1 && recno <= t->count && buf.size() >= static_cast<std::size_t>(t->reclen))
    t->rows.read(static_cast<std::size_t>(recno - 1) * static_cast<std::size_t>(t->reclen), buf.data(),
                 static_cast<std::size_t>(t->reclen));
}

// Status -1 is a bad handle, -2 an unknown item, -3 a clause that cannot be parsed.
void TBLRES(const int32_t& h, CText clause, const int32_t&, const int32_t& count,
            std::vector<uint8_t>& sel, int32_t& nsel, int32_t& status) {
  nsel = 0;
  const TableData* t = tableDataOf(h);
  if (!t) return status = -1, void();
  int32_t n = std::clamp(count, 0, t->count);
  // Earlier contents of sel are discarded; byte r - 1 stands for record r.
  sel.assign(static_cast<std::size_t>(n), 0);
  // Words: [RES|RESELECT] ITEM OP VALUE; a quoted value keeps its blanks.
  std::string c = trimmed(clause);
  // Blanks around the operator are optional: AREA>=10 splits into AREA, >= and 10, because a run
  // of operator characters forms a word of its own.
  std::vector<std::string> w;
  for (std::size_t i = 0; i < c.size();) {
    if (c[i] == ' ') {
      ++i;
      continue;
    }
    if (c[i] == '\'' || c[i] == '"') {
      std::size_t e = c.find(c[i], i + 1);
      if (e == std::string::npos) return status = -3, void();
      // The quotes stay on the word for now and are taken off once it is used as the value.
      w.push_back(c.substr(i, e - i + 1));
      i = e + 1;
      continue;
    }
    std::size_t e = i;
    if (std::string("<>=").find(c[i]) != std::string::npos) {
      while (e < c.size() && std::string("<>=").find(c[e]) != std::string::npos) ++e;
    } else {
      while (e < c.size() && c[e] != ' ' && std::string("<>=").find(c[e]) == std::string::npos) ++e;
    }
    w.push_back(c.substr(i, e - i));
    i = e;
  }
  if (!w.empty() && (upper(w[0]) == "RES" || upper(w[0]) == "RESELECT")) w.erase(w.begin());
  if (w.size() != 3) return status = -3, void();
  TblItem it;
  int32_t code = 0;
  TBLEX2(h, Field::of(w[0]), it, code);
  if (!code) return status = -2, void();
  // The numbers are the case labels of the switch below and must stay in step with it. A run such
  // as =< arrives as one word, is not in this table and gives -3.
  static const std::map<std::string, int> ops = {{"EQ", 0}, {"=", 0}, {"NE", 1}, {"<>", 1}, {"LT", 2},
                                                 {"<", 2},  {"LE", 3}, {"<=", 3}, {"GT", 4}, {">", 4},
                                                 {"GE", 5}, {">=", 5}};
  auto op = ops.find(upper(w[1]));
  if (op == ops.end()) return status = -3, void();
  Key want;
  std::string v = w[2];
  if (v.size() >= 2 && (v[0] == '\'' || v[0] == '"')) v = v.substr(1, v.size() - 2);
  if (isText(it.type)) {
    want.s = v;
  } else {
    char* end = nullptr;
    want.v = std::strtod(v.c_str(), &end);
    // The whole word must be a number: 12abc stops at the a and is refused.
    if (!end || *end) return status = -3, void();
  }
  for (int32_t r = 1; r <= n; ++r) {
    Key k;
    keyOf(*t, r, it, k);
    if (it.type == kTblDate) k.s = trimmed(Field::of(k.s));
    // Dates are compared as text, since want holds only text for them; under the date type compare
    // would look at the number, which is never set in want.
    int cmp = compare(k, want, it.type == kTblDate ? kTblChar : it.type);
    bool ok = false;
    switch (op->second) {
      case 0: ok = cmp == 0; break;
      case 1: ok = cmp != 0; break;
      case 2: ok = cmp < 0; break;
      case 3: ok = cmp <= 0; break;
      case 4: ok = cmp > 0; break;
      default: ok = cmp >= 0; break;
    }
    if (ok) sel[static_cast<std::size_t>(r - 1)] = 1, ++nsel;
  }
  status = 0;
}

void TBLSRT(const int32_t& from, const int32_t& to, const int32_t& count, CText keys,
            const int32_t& keylen, std::span<const int32_t> flags, const int32_t& nkeys,
            const std::vector<uint8_t>& sel, int32_t& status) {
  const TableData* a = tableDataOf(from);
  TableData* b = writableDataOf(to);
  // Whole rows are copied as raw bytes, so both tables need the same record length, and they must
  // be two different tables.
  if (!a || !b || a == b || b->reclen != a->reclen || keylen < 1) return status = -1, void();
  std::vector<TblItem> items;
  for (int32_t k = 0; k < nkeys; ++k) {
    // keys is a run of names, each keylen characters wide: with keylen 16 the third name starts at
    // offset 32.
    std::size_t at = static_cast<std::size_t>(k) * static_cast<std::size_t>(keylen);
    if (at + static_cast<std::size_t>(keylen) > keys.size()) return status = -2, void();
    TblItem it;
    int32_t code = 0;
    TBLEX2(from, keys.subspan(at, static_cast<std::size_t>(keylen)), it, code);
    if (!code) return status = -2, void();
    items.push_back(it);
  }
  int32_t n = std::clamp(count, 0, a->count);
  std::vector<int32_t> order;
  // Indexed by record number, so slot 0 stays unused; records that are not selected keep an empty
  // list.
  std::vector<std::vector<Key>> k(static_cast<std::size_t>(n) + 1);
  for (int32_t r = 1; r <= n; ++r) {
    // An empty sel selects everything; a shorter one leaves out the records beyond its end.
    if (!sel.empty() && (static_cast<std::size_t>(r) > sel.size() || !sel[static_cast<std::size_t>(r - 1)])) continue;
    order.push_back(r);
    for (const auto& it : items) {
      Key key;
      keyOf(*a, r, it, key);
      k[static_cast<std::size_t>(r)].push_back(key);
    }
  }
  // The stable sort keeps records with equal keys in their input order.
  std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      int c = compare(k[static_cast<std::size_t>(x)][i], k[static_cast<std::size_t>(y)][i], items[i].type);
      // Flag 1 sorts ascending, any other value descending; a key without a flag is ascending.
      if (i < flags.size() && flags[i] != 1) c = -c;
      if (c) return c < 0;
    }
    return false;
  });
  // The rows are gathered aside and then replace the target's contents as a whole, together with
  // its count.
  SpillBytes sorted;
  std::vector<char> row(static_cast<std::size_t>(a->reclen));
  for (int32_t r : order) {
    a->rows.read(static_cast<std::size_t>(r - 1) * row.size(), row.data(), row.size());
    sorted.append(row.data(), row.size());
  }
  b->rows = std::move(sorted);
  b->count = static_cast<int32_t>(order.size());
  status = 0;
}

namespace {
// last is the key of the latest MTSEEK, which MTNEXT uses in place of its own key arguments.
struct Lookup {
  std::map<std::string, int32_t> map;
  std::string last;
};
// Handle h lives in slot h - 1. Closed slots stay as null and are not reused, so the other handles
// keep their numbers.
std::vector<std::unique_ptr<Lookup>> g_mt;
Lookup* mtOf(int32_t h) {
  return h >= 1 && static_cast<std::size_t>(h) <= g_mt.size() ? g_mt[static_cast<std::size_t>(h - 1)].get() : nullptr;
}
std::string mtKey(double key, CText text, int32_t mode) {
  if (mode != 1) return trimmed(text);
  char b[40];
  // 17 significant digits tell any two different finite doubles apart. Negative zero is folded
  // into zero, as it would otherwise print as -0 and miss the entry for 0.
  std::snprintf(b, sizeof b, "%.17g", key == 0 ? 0.0 : key);
  return b;
}
}  // namespace

void MTCRE(const TblItem&, CText, const int32_t&, int32_t& h, int32_t& status) {
  g_mt.push_back(std::make_unique<Lookup>());
  h = static_cast<int32_t>(g_mt.size());
  status = 0;
}
void MTSEEK(const int32_t& h, const double& key, CText text, const int32_t& mode, const int32_t&,
            int32_t& notFound) {
  Lookup* l = mtOf(h);
  notFound = 1;
  if (!l) return;
  // The key is remembered even when it is absent, so a following MTNEXT fails instead of answering
  // for an older key.
  l->last = mtKey(key, text, mode);
  notFound = l->map.count(l->last) ? 0 : 1;
}
// Nothing advances: repeated calls give the same value until another MTSEEK or a change to that
// entry.
void MTNEXT(const int32_t& h, double&, CText, const int32_t&, int32_t& value, int32_t& status) {
  Lookup* l = mtOf(h);
  // The empty iterator only gives both branches one type; the test of l below comes first, so it
  // is never compared.
  auto it = l ? l->map.find(l->last) : decltype(l->map.end())();
  if (!l || it == l->map.end()) return status = -1, void();
  value = it->second;
  status = 0;
}
// There is one value per key, and adding a key again replaces it. Use the same mode as in MTSEEK,
// since the mode decides how the key is formed.
void MTADD(const int32_t& h, const double& key, CText text, const int32_t& mode, const int32_t& value) {
  if (Lookup* l = mtOf(h)) l->map[mtKey(key, text, mode)] = value;
}
void MTCLS(const int32_t& h) {
  if (mtOf(h)) g_mt[static_cast<std::size_t>(h - 1)].reset();
}
