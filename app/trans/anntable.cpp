// The annotation attribute table of a subclass: one row per annotation record, its first word
// the record number and its second word the annotation's first word (its id). Rows of a table
// that exists are refreshed in place, keeping their other items; a new table gets the two
// items the rows need.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "app/trans/trnsteps.h"
#include "platform/gvbase/bytes.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"
#include "platform/gvfeat/tabcodes.h"

namespace {
constexpr int32_t kAnnotationClass = 6;
constexpr int32_t kRowWords = 2;

// The items of a new table: the record number and the annotation's id, 4-byte binaries named
// after the subclass as a coverage's own items are.
int32_t addRowItems(int32_t table, const std::string& sub) {
  const std::string base = sub.empty() ? "TAT" : sub;
  int32_t status = 0;
  for (const std::string& name : {base + "#", base + "-ID"}) {
    TBLADI(table, 0, Field::of(name), Field::of(""), Field::of(""), kTblBin, 4, 5, -1, 4, 0, -1,
           -1, -1, -1, 0, status);
    if (status != 0) return status;
  }
  return 0;
}
}  // namespace

void BLDTAT(CText cov, CText sub, int32_t& status) {
  const std::string covName = Field::str(cov), subName = Field::str(sub);
  int32_t exists = 0, anno = 0;
  ANNEXI(cov, sub, exists);
  if (exists) {
    ANNOPN(anno, cov, sub, 1, 0, status);
  } else {
    ANNCRE(anno, cov, sub, 1, 0, status);
  }
  if (status != 0) {
    mesrtnC("BLDTAT");
    meschrC(subName.c_str());
    meschrC(covName.c_str());
    errorC(exists ? "Cannot open anno.%1% for %2%" : "Cannot create anno.%1% for %2%");
  }
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix, name;
  TBLGAV(cov, dir, user, prefix);
  TBLCOV(prefix, kAnnotationClass, sub, name);
  int32_t table = 0;
  bool appending = false;
  TBLOAT(table, cov, kAnnotationClass, sub, 2, status);
  if (status != 0) {
    int32_t missing = 0;
    TBLEXF(name, dir, user, missing);
    if (missing == 0) {
      ANNCLS(anno);
      mesrtnC("BLDTAT");
      meschrC(name.str().c_str());
      errorC("Cannot open %1% for writing");
    }
    TBLCAT(table, cov, kAnnotationClass, sub, 0, status);
    if (status == 0) status = addRowItems(table, subName);
    if (status != 0) {
      ANNCLS(anno);
      mesrtnC("BLDTAT");
      meschrC(name.str().c_str());
      errorC("Cannot create %1%");
    }
    appending = true;
  }
  const int32_t length = std::max(TBLINF(table, 2), 4 * kRowWords);
  std::vector<char> row(static_cast<std::size_t>(length));
  std::span<char> bytes(row);
  AnnoRecord rec;
  int32_t recno = 0, read = 0;
  for (ANNRD(anno, recno, rec, read); read == 0; ANNRD(anno, recno, rec, read)) {
    int32_t got = -1;
    if (!appending) {
      TBLGET(table, recno, bytes, got);
      if (got != 0) appending = true;
    }
    if (got != 0) TBLIBF(table, bytes, length, got);
    gvPutBytes(bytes, 0, ByteOrder::Little, recno);
    gvPutBytes(bytes, 4, ByteOrder::Little, rec.id);
    int32_t put = 0;
    TBLPUT(table, recno, bytes, put);
    if (put != 0) {
      mesrtnC("BLDTAT");
      mesintC(recno);
      fatalC("Error in writing annotation attribute record %1%");
    }
  }
  TBLCLS(table);
  ANNCLS(anno);
  status = 0;
}
