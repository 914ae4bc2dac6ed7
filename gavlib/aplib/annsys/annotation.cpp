// Annotation output through the feature library. When an existing subclass is opened its
// attribute table gets a row per annotation written, and its spatial index is deleted since
// the new annotation makes it stale.
#include "gavlib/aplib/annsys/annsys.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "gavlib/binsys/binsys.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

AnnState anncmn;

namespace {
constexpr int32_t kAnnotationClass = 6;

// The attribute row of an annotation: its first word the record number, its second the id.
// The other items of a row already stored at that number are kept.
void putRow(int32_t recno, int32_t id) {
  int32_t length = TBLINF(anncmn.table, 2), status = -1;
  if (length >= 8) {
    std::vector<char> row(std::size_t(length), ' ');
    TBLGET(anncmn.table, recno, row, status);
    if (status != 0) TBLIBF(anncmn.table, row, length, status);
    std::memcpy(row.data(), &recno, 4);
    std::memcpy(row.data() + 4, &id, 4);
    TBLPUT(anncmn.table, recno, row, status);
  }
  if (status != 0) {
    MESRTN("ANNWRT");
    FATAL("Writting annotation attributes");
  }
}
}  // namespace

void AnnState::reset() {
  handle = 0;
  table = 0;
  level = 1;
  cover.set("");
  subclass.set("");
}

void ANNINI() { anncmn.reset(); }

void ANNLEV(int32_t level) { anncmn.level = level; }

void ANNEND() {
  if (anncmn.handle != 0) ANNCLS(anncmn.handle);
  if (anncmn.table != 0) TBLCLS(anncmn.table);
  anncmn.handle = 0;
  anncmn.table = 0;
  anncmn.cover.set("");
  anncmn.subclass.set("");
}

void ANNCOV(CText cover, CText subclass, int32_t& status) {
  int32_t exists = 0;
  CEXIST(cover, exists);
  if (!exists) {
    MESRTN("ANNCOV");
    MESCHR(cover);
    NONFTL("%1% does not exist");
    status = -2;
    return;
  }
  ANNEND();
  anncmn.cover.set(Field::view(cover));
  anncmn.subclass.set(Field::view(subclass));
  int32_t st = 0;
  ANNOPN(anncmn.handle, anncmn.cover, anncmn.subclass, 2, 1, st);
  const bool opened = st == 0;
  if (!opened) {
    anncmn.handle = 0;
    // A subclass that exists but cannot be opened (damaged) is left as it is, not replaced.
    int32_t present = 0;
    ANNEXI(anncmn.cover, anncmn.subclass, present);
    st = -1;
    if (!present) ANNCRE(anncmn.handle, anncmn.cover, anncmn.subclass, 1, 1, st);
    if (st != 0) {
      MESRTN("ANNCOV");
      NONFTL("Cannot open or create the annotation file");
      anncmn.handle = anncmn.table = 0;
      anncmn.cover.set("");
      anncmn.subclass.set("");
      status = -1;
      return;
    }
  }
  if (opened) {
    TBLOAT(anncmn.table, anncmn.cover, kAnnotationClass, anncmn.subclass, 2, st);
    if (st != 0) anncmn.table = 0;
    int32_t present = 0;
    BINEX2(anncmn.cover, anncmn.subclass, 4, present, st);
    if (st == 0 && present) BINDEL(anncmn.cover, 4, st);
  }
  status = 0;
}

void ANNWRT(int32_t id, int32_t count, CText text, int32_t textlen, std::span<const double, 2> point,
            int32_t symbol, double angle, double height, float size, int32_t position) {
  if (anncmn.level == 0 || anncmn.handle == 0) return;
  std::size_t n = std::min<std::size_t>(text.size(), std::size_t(std::max(0, std::min(count, textlen))));
  std::string_view chars(text.data(), n);
  if (chars.find_first_not_of(' ') == std::string_view::npos) return;

  // One record for every annotation written: its text and points keep their capacity.
  static thread_local AnnoRecord rec;
  rec.id = id;
  rec.level = anncmn.level;
  rec.symbol = symbol;
  rec.position = position;
  rec.text.assign(chars);
  rec.size = {double(size), height, 0.0};
  rec.place.assign({point[0], point[1]});
  rec.narrow = 0;
  rec.arrows.clear();
  rec.kind = 2;
  if (angle != 0) {
    double a = angle / 57.295780181884766;
    double along = double(n) * height;
    rec.place.push_back(point[0] + std::cos(a) * along);
    rec.place.push_back(point[1] + std::sin(a) * along);
    rec.kind = 3;
  }
  int32_t recno = 0;
  ANNWT(anncmn.handle, recno, rec);
  if (anncmn.table != 0) putRow(recno, id);
}
