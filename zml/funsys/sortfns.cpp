// [SORT] and the list sort FUNSRT over the base library's sort: values are held in the list
// buffer, the sort reads them through its read call-back and hands them back in order. The
// sort state lives in the SortWorkArea; every entry is compared and kept whole (256 characters),
// so long paths that agree in their first characters stay apart.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gvbase/collate.h"
#include "platform/gvbase/extsort.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/tblexpr.h"
#include "zml/funsys/funsys.h"

namespace {
// Sorts text or numbers by giving SRTFIL call-backs that share sortArea(): its cursor counts
// records read or written, and its count limits the reads. FUNSOR sorts argument values and joins
// them into one result, quoting where needed; FUNSRT sorts what the list buffer already holds and
// drops repeats. Text is gathered in a vector and then written back to the list, whereas numbers
// travel with their entry numbers, so that only an order comes back. The cursor must be 0 before a
// sort starts, and the file-level variables allow one sort at a time.
constexpr int32_t kWorkWords = 32000;
constexpr int32_t kEntryWords = static_cast<int32_t>(kListEntryWidth / 4);
std::array<int32_t, kWorkWords>& work() {
  static std::array<int32_t, kWorkWords> w{};
  return w;
}
void sortReset() { sortArea() = SortWorkArea(); }

// Runs SRTFIL over the work array with records of w words.
void runSort(int32_t w, SrtRead read, SrtCompare compare, SrtWrite write) {
  // Two single records, r words and r records must fit together: 2w + r + r*w <= 32000. With w =
  // 64 this gives r = 490 and uses 31978 words; with w = 3 it gives r = 7998 and 31998 words.
  int32_t r = (kWorkWords - 2 * w) / (w + 1);
  auto& a = work();
  std::span<int32_t> all(a.data(), a.size());
  int32_t s1 = 0, s2 = 0;
  SRTFIL(w, r, all.subspan(static_cast<std::size_t>(2 * w), static_cast<std::size_t>(r)),
         all.subspan(static_cast<std::size_t>(2 * w + r), static_cast<std::size_t>(r * w)),
         all.subspan(0, static_cast<std::size_t>(w)), all.subspan(static_cast<std::size_t>(w), static_cast<std::size_t>(w)),
         read, compare, write, s1, s2);
}

// Text records: one list-buffer entry of 256 characters in 64 words.
void readEntry(int32_t&, std::span<int32_t> record, int32_t& end) {
  auto& s = sortArea();
  if (s.cursor >= s.count) {
    end = 1;
    return;
  }
  // List entries are numbered from 1, so the cursor moves before the read.
  ++s.cursor;
  Chars<kListEntryWidth> e;
  LSTGET(e, s.cursor, static_cast<int32_t>(kListEntryWidth));
  CHRSTR(e, static_cast<int32_t>(kListEntryWidth), record);
  end = 0;
}
int32_t compareEntries(std::span<const int32_t> a, std::span<const int32_t> b) {
  Chars<kListEntryWidth> x, y;
  STRCH(a, static_cast<int32_t>(kListEntryWidth), x);
  STRCH(b, static_cast<int32_t>(kListEntryWidth), y);
  return CHRCOL(x, y, static_cast<int32_t>(kListEntryWidth));
}
bool g_dropRepeats = false;
void writeEntry(int32_t&, std::span<const int32_t> record) {
  auto& s = sortArea();
  Chars<kListEntryWidth> e;
  STRCH(record, static_cast<int32_t>(kListEntryWidth), e);
  // The cursor stands on the last entry kept and a dropped one does not move it, so a run of equal
  // entries leaves one. The texts themselves are compared here, not their CHRCOL order.
  if (g_dropRepeats && s.cursor >= 1) {
    Chars<kListEntryWidth> before;
    LSTGET(before, s.cursor, static_cast<int32_t>(kListEntryWidth));
    if (before.view() == e.view()) return;
  }
  ++s.cursor;
  LSTPUT(e, s.cursor, static_cast<int32_t>(kListEntryWidth));
}

// The sorted records are gathered first: writing entry n while the sort still reads entries
// above n from the list would mix the two.
std::vector<std::array<int32_t, kEntryWords>>* g_sorted = nullptr;
// Copies the record, zero-filling a short one. g_sorted must point at a live vector; sortEntries
// sets it just around runSort.
void collectEntry(int32_t&, std::span<const int32_t> record) {
  std::array<int32_t, kEntryWords> r{};
  std::copy_n(record.begin(), std::min<std::size_t>(record.size(), r.size()), r.begin());
  g_sorted->push_back(r);
}

// Numeric records: the value (2 words) and its entry number.
std::vector<double> g_values;
std::vector<int32_t> g_order;
void readNumber(int32_t&, std::span<int32_t> record, int32_t& end) {
  auto& s = sortArea();
  if (s.cursor >= s.count) {
    end = 1;
    return;
  }
  double v = g_values[static_cast<std::size_t>(s.cursor)];
  ++s.cursor;
  // The words are only sure to be aligned for int32_t, so the double is copied bytewise. Words 0
  // and 1 hold the value, word 2 the entry number counted from 1.
  std::memcpy(record.data(), &v, sizeof v);
  record[2] = s.cursor;
  end = 0;
}
int32_t compareNumbers(std::span<const int32_t> a, std::span<const int32_t> b) {
  double x = 0, y = 0;
  std::memcpy(&x, a.data(), sizeof x);
  std::memcpy(&y, b.data(), sizeof y);
  return x < y ? -1 : x > y ? 1 : 0;
}
void writeNumber(int32_t&, std::span<const int32_t> record) {
  ++sortArea().cursor;
  g_order.push_back(record[2]);
}

// Sorts list entries 1..count in place (the records are all read before the first is
// written back); with drop, an entry equal to the one before it is not kept.
void sortEntries(bool drop) {
  auto& s = sortArea();
  s.cursor = 0;
  g_dropRepeats = false;
  std::vector<std::array<int32_t, kEntryWords>> sorted;
  g_sorted = &sorted;
  runSort(kEntryWords, &readEntry, &compareEntries, &collectEntry);
  g_sorted = nullptr;
  // From here the cursor counts entries written, starting again at 0. For b, a, b with drop it
  // ends at 2, which becomes the new count.
  s.cursor = 0;
  g_dropRepeats = drop;
  for (const auto& rec : sorted) {
    int32_t unused = 0;
    writeEntry(unused, std::span<const int32_t>(rec.data(), rec.size()));
  }
  s.count = s.cursor;
}

// Translates and evaluates one argument as a table expression. On failure it issues a message with
// the argument and returns false. Once translation has succeeded, the handle is released on each
// path.
bool numericValue(const std::string& v, double& value) {
  int32_t handle = 0, type = 0, st = 0;
  TBLTRN(Field::of(v), -1, handle, type, st);
  auto fail = [&](const char* templ) {
    MESCHR(Field::of(v));
    NONFTL(Field::of(templ));
    return false;
  };
  if (st != 0) return fail("ERROR - Illegal expression >> %1% << in sort list");
  if (type != kTblNumeric) {
    TBLCLE(handle);
    return fail("ERROR - Non-Numeric argument >> %1% << in sort list");
  }
  char record[4] = {0, 0, 0, 0};
  TBLEVL(handle, record, value, st);
  TBLCLE(handle);
  if (st != 0) return fail("ERROR - Invalid expression >> %1% << in sort list");
  return true;
}
using gvtext::upper;
}  // namespace
GAV_REGISTER_RESET("sort work area", sortReset);

SortWorkArea& sortArea() {
  // Built on the first call, so it exists even for code that runs during static initialisation.
  static SortWorkArea a;
  return a;
}

void FUNSOR(const std::vector<std::string>& args, Text result, int32_t& length, int32_t& status) {
  // Looked up ahead of the loop because values may come before -NUMERIC and are evaluated as they
  // are met.
  bool numeric = std::any_of(args.begin(), args.end(), [](const std::string& a) { return upper(a) == "-NUMERIC"; });
  auto& s = sortArea();
  s.count = 0;
  s.width = 0;
  int order = 0;  // 1 ascending, 2 descending
  bool numericSeen = false;
  std::vector<std::string> values;
  g_values.clear();
  for (const auto& a : args) {
    std::string u = upper(a);
    // Only the first direction keyword counts; a later one falls through and is taken as a value,
    // as is a second -NUMERIC.
    if (u == "-ASCEND" && order == 0) {
      order = 1;
    } else if (u == "-DESCEND" && order == 0) {
      order = 2;
    } else if (u == "-NUMERIC" && numeric && !numericSeen) {
      numericSeen = true;
    } else {
      ++s.count;
      values.push_back(a);
      lstputC(a.c_str(), s.count, static_cast<int32_t>(a.size()));
      s.width = std::max<int32_t>(s.width, static_cast<int32_t>(a.size()));
      if (numeric) {
        double v = 0;
        if (!numericValue(a, v)) {
          status = 98;
          return;
        }
        g_values.push_back(v);
      }
    }
  }
  if (order == 0) order = 1;
  // Entry numbers in output order. Numeric ones point into values, which stays in argument order:
  // for 10 and 9 the sort gives 2, 1 and the output is 9 10. Text was moved in the list itself, so
  // its positions are just 1 to count.
  std::vector<int32_t> positions;
  if (numeric) {
    g_order.clear();
    if (s.count > 1) {
      s.cursor = 0;
      runSort(3, &readNumber, &compareNumbers, &writeNumber);
      positions = g_order;
    } else {
      for (int32_t i = 1; i <= s.count; ++i) positions.push_back(i);
    }
  } else {
    if (s.count > 1) sortEntries(false);
    for (int32_t i = 1; i <= s.count; ++i) positions.push_back(i);
  }
  if (order == 2) std::reverse(positions.begin(), positions.end());
  std::string out;
  for (int32_t p : positions) {
    std::string v;
    if (numeric) {
      v = values[static_cast<std::size_t>(p - 1)];
    } else {
      char e[kListEntryWidth + 1];
      lstgetC(e, p, static_cast<int32_t>(kListEntryWidth));
      v = e;
    }
    // An empty value becomes a quoted blank, so that it still takes a place in the output.
    if (v.empty()) v = "' '";
    else if (v.find_first_of(" ',") != std::string::npos) {
      char q[kFunResultSize];
      int32_t ql = 0;
      if (funquoC(v.substr(0, 254).c_str(), q, ql) == 0) v.assign(q, static_cast<std::size_t>(ql));
    }
    if (!out.empty()) out += ' ';
    out += v;
    if (out.size() >= 4096) break;
  }
  if (out.size() > 4096) out.resize(4096);
  // On entry length is the room. A longer result is cut to it, and status is still 0.
  std::size_t cap = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), result.size());
  if (out.size() > cap) out.resize(cap);
  Field::set(result, out);
  length = static_cast<int32_t>(out.size());
  status = 0;
}

void FUNSRT() {
  if (sortArea().count <= 1) return;
  sortEntries(true);
}

int32_t funsorC(int argc, const char* const* argv, char* result, int32_t& length) {
  std::vector<std::string> args(argv, argv + argc);
  std::array<char, kFunResultSize> field;
  // On status 98 FUNSOR returns without a result while length still holds kFunResultSize - 1, so
  // that many bytes are copied below; the blanks give them a value.
  field.fill(' ');
  length = kFunResultSize - 1;
  int32_t status = 0;
  FUNSOR(args, Text(field.data(), field.size()), length, status);
  auto n = static_cast<std::size_t>(std::clamp<int32_t>(length, 0, kFunResultSize - 1));
  std::memcpy(result, field.data(), n);
  result[n] = '\0';
  length = static_cast<int32_t>(n);
  return status;
}
