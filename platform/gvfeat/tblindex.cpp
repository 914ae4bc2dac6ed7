// Item indexes of TABLO tables. A table's ".nit" file lists its indexes, one 144-byte record each,
// the indexed item's name in the first 16 bytes; index k's file sits beside the data file
// ("gav0007r.00a" for table 7, index 10; PRE-7.0 "gav0070010"). Nothing here builds an index:
// the tables only tell which items have one.
#include <cstdio>

#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/store.h"
#include "platform/gvfeat/tabdir.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tblindex.h"

using namespace gvfeat;

namespace {
constexpr std::size_t kNitRecord = 144, kNitName = 16;
int32_t g_extended = 1;

std::string tableFile(const std::string& dir, int32_t number, bool old, const char* tail) {
  char b[48];
  if (old) std::snprintf(b, sizeof b, "/gav%03d%s", number % 1000, tail);
  else std::snprintf(b, sizeof b, "/gav%04d%s", number % 10000, tail);
  return dir + b;
}
}  // namespace

bool gvfeat::itemIndexMarked(int32_t h, const std::string& item) {
  std::string dir;
  int32_t number = 0;
  bool old = false;
  if (!tableNumber(h, dir, number, old)) return false;
  std::string nit = tableFile(dir, number, old, old ? "nit" : ".nit");
  if (!fileExists(nit)) return false;
  Bytes b;
  if (!readWhole(nit, b) || b.size() % kNitRecord != 0) {
    reportDamage("TBLEX2", nit, "is not a whole number of index records");
    return false;
  }
  std::string want = upper(item);
  for (std::size_t at = 0; at < b.size(); at += kNitRecord) {
    std::string name(reinterpret_cast<const char*>(b.data() + at), kNitName);
    if (upper(trimmed(Field::of(name))) == want) return true;
  }
  return false;
}

void TBLORD(const int32_t& h, CText item, int32_t& ordinal) {
  ordinal = 0;
  const TableData* t = tableDataOf(h);
  if (!t) return;
  std::string want = upper(trimmed(item));
  // Ordinary items first, then the redefined ones, as IRDITM counts them.
  int32_t k = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& it : t->items) {
      if ((it.redefined != 0) != (pass == 1)) continue;
      ++k;
      if (upper(it.name) == want) return void(ordinal = k);
    }
}

void TBLCNM(const int32_t& h, const int32_t& ordinal, Text name, int32_t& status) {
  Field::blank(name);
  status = -1;
  std::string dir;
  int32_t number = 0;
  bool old = false;
  if (!gvfeat::tableNumber(h, dir, number, old) || ordinal < 1 || ordinal > (old ? 9999 : 0xfff)) return;
  char tail[16];
  if (old) std::snprintf(tail, sizeof tail, "%04d", ordinal);
  else std::snprintf(tail, sizeof tail, "r.%03x", static_cast<unsigned>(ordinal));
  std::string path = tableFile(dir, number, old, tail);
  if (path.size() > name.size()) return;
  Field::set(name, path);
  status = 0;
}

void TBLXTD(const int32_t& flag) { g_extended = flag; }
int32_t tblxtdState() { return g_extended; }
