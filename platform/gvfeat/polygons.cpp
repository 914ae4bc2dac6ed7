// Polygon files (PAL) and region PAL files: per polygon its box and its arc list of
// {signed arc, node, adjacent polygon} entries, zero entries between rings. Callers see the list
// a page of kPalPage entries at a time; on disk a polygon is one record with all its entries.
// Centroid files (CNT) are here too: one centroid and label list per polygon.
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/records.h"

using namespace gvfeat;

namespace {
// Polygons are read and written whole as PalFull, while callers hold a PalRecord with one page of
// it. PALRDR or PALRD delivers the first page and notes the polygon in the handle, and PALRDM then
// serves later pages of that polygon. Writing mirrors this: PALWT appends a polygon with its first
// page and PALWTM extends the last one, whereas PALWTX stores a complete list in one call.
// Centroid records have no pages and go straight to the shared routines.
std::string palPath(const std::string& dir) { return gvCoverageFile(dir, "pal"); }
std::string pffPath(const std::string& dir) { return gvCoverageFile(dir, "pff"); }
std::string cntPath(const std::string& dir) { return gvCoverageFile(dir, "cnt"); }
std::string regPalPath(const std::string& dir, CText sub) { return gvSubclassFile(dir, trimmed(sub), "pal"); }

// Copies the page that starts at the 1-based entry first; rec.count is the size of the whole
// polygon, so a caller can tell how many pages remain. first must not exceed the entry count by
// more than one, or the start would lie past the end. An empty polygon with first = 1 gives an
// empty page.
void page(const PalFull& f, int32_t first, PalRecord& rec) {
  rec.box = f.box;
  rec.count = static_cast<int32_t>(f.entries.size());
  rec.first = first;
  std::size_t b = static_cast<std::size_t>(first - 1);
  std::size_t e = std::min(f.entries.size(), b + static_cast<std::size_t>(kPalPage));
  rec.entries.assign(f.entries.begin() + static_cast<std::ptrdiff_t>(b), f.entries.begin() + static_cast<std::ptrdiff_t>(e));
}
// The length of the caller's vector decides how much is taken, cut at kPalPage; rec.count is not
// consulted.
std::vector<PalEntry> firstPage(const PalRecord& rec) {
  std::size_t n = std::min(rec.entries.size(), static_cast<std::size_t>(kPalPage));
  return std::vector<PalEntry>(rec.entries.begin(), rec.entries.begin() + static_cast<std::ptrdiff_t>(n));
}
}  // namespace

void PALOPN(int32_t& h, CText cov, const int32_t& mode, const int32_t&, int32_t& status) {
  std::string dir = covOf(cov);
  h = openFeat(dir, palPath(dir), "PAL ", mode, false, "PALOPN", status);
}
void PALCRE(int32_t& h, CText cov, const int32_t& mode, const int32_t&, int32_t& status) {
  std::string dir = covOf(cov);
  h = openFeat(dir, palPath(dir), "PAL ", mode, true, "PALCRE", status);
}
void PALOP3(int32_t& h, CText cov, CText sub, const int32_t& mode, int32_t& status) {
  std::string dir = covOf(cov);
  // A blank subclass is refused before a path is built from it, with the handle set to 0.
  if (trimmed(sub).empty()) return h = 0, status = -1, void();
  h = openFeat(dir, regPalPath(dir, sub), "PAL ", mode, false, "PALOP3", status);
}
void PALCRE3(int32_t& h, CText cov, CText sub, const int32_t& mode, int32_t& status) {
  std::string dir = covOf(cov);
  if (trimmed(sub).empty()) return h = 0, status = -1, void();
  h = openFeat(dir, regPalPath(dir, sub), "PAL ", mode, true, "PALCRE3", status);
}

void PALRDR(const int32_t& h, const int32_t& poly, PalRecord& rec, int32_t& status) {
  PalFull f;
  readAt("PALRDR", h, poly, f, status);
  if (status != 0) return;
  // PALRDM has no polygon argument and depends on this number. It is set only after a good read,
  // so a failed one leaves the earlier polygon current.
  handleOf(h)->page = static_cast<std::size_t>(poly);
  page(f, 1, rec);
}
void PALRD(const int32_t& h, int32_t& poly, PalRecord& rec, int32_t& status) {
  Open* o = handleOf(h);
  if (!o) return status = -2, void();
  int32_t n = static_cast<int32_t>(o->cursor) + 1;
  PALRDR(h, n, rec, status);
  // The cursor moves only on success: a read past the last polygon leaves poly and the position as
  // they were. Going through PALRDR also makes this polygon the one PALRDM continues.
  if (status == 0) poly = n, o->cursor++;
}
void PALRDM(const int32_t& h, const int32_t& first, PalRecord& rec, int32_t& status) {
  Open* o = handleOf(h);
  if (!o) return status = -2, void();
  PalFull f;
  // The whole polygon is read again for each page, as the handle keeps its number and not its
  // entries.
  readAt("PALRDM", h, static_cast<int32_t>(o->page), f, status);
  if (status != 0) return;
  // This check keeps the precondition of page(). For 25000 entries, 25001 gives -1, and an empty
  // polygon has no valid first at all.
  if (first < 1 || static_cast<std::size_t>(first) > f.entries.size()) return status = -1, void();
  page(f, first, rec);
}

void PALWT(const int32_t& h, int32_t& poly, const PalRecord& rec) {
  // Entries beyond one page are not stored here; the caller sends them with PALWTM before
  // appending the next polygon.
  PalFull f{rec.box, firstPage(rec)};
  append(h, poly, f);
}
void PALWTM(const int32_t& h, const int32_t& first, const PalRecord& rec) {
  Open* o = handleOf(h);
  if (!o || !o->write || o->f.recs.empty()) return;
  PalFull f;
  // The record count is also the number of the last polygon, the only one that can be extended.
  int32_t n = static_cast<int32_t>(o->f.recs.size()), st = 0;
  readAt("PALWTM", h, n, f, st);
  // A page goes after the entries already written; a number that leaves a gap or overlaps
  // would misplace arcs, so it is refused.
  if (st != 0 || first != static_cast<int32_t>(f.entries.size()) + 1) {
    MESRTN(Field::of("PALWTM"));
    MESINT(first);
    NONFTL("PAL page starting at entry %1% does not follow the entries written");
    return;
  }
  auto more = firstPage(rec);
  f.entries.insert(f.entries.end(), more.begin(), more.end());
  // The page's box replaces the stored one and is not merged with it, so the last page should
  // carry the box of the whole polygon. A box whose first value exceeds its third leaves the
  // stored box alone.
  if (rec.box[0] <= rec.box[2]) f.box = rec.box;
  writeAt(h, n, f, st);
}
void PALWTX(const int32_t& h, const int32_t&, const int32_t& poly, std::span<const double, 4> box,
            const int32_t& count, std::span<const PalEntry> entries) {
  PalFull f;
  std::copy(box.begin(), box.end(), f.box.begin());
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // size. The span's length is the other limit: count 2 with four entries stores two.
  std::size_t n = std::min(entries.size(), static_cast<std::size_t>(std::max<int32_t>(count, 0)));
  f.entries.assign(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(n));
  int32_t st = 0;
  writeAt(h, poly, f, st);
}
void PALREC(const int32_t& h, int32_t& count) { recordCount(h, count); }
void PALCLS(const int32_t& h) { closeFeat(h); }
void PALEXI(CText cov, int32_t& exists) {
  std::string dir = covOf(cov);
  exists = isCoverage(dir) && fileExists(palPath(dir)) ? 1 : 0;
}
void PALDEL(CText cov, const int32_t& mode, int32_t& status) {
  std::string dir = covOf(cov);
  // Mode 2 selects the pff file; any other value deletes the pal file.
  std::string p = mode == 2 ? pffPath(dir) : palPath(dir);
  status = !fileExists(p) || removeFile(p) ? 0 : -1;
}
void PFFEXI(CText cov, int32_t& exists) {
  std::string dir = covOf(cov);
  exists = isCoverage(dir) && fileExists(pffPath(dir)) ? 1 : 0;
}
void PALEXI2(CText cov, CText sub, int32_t& exists) {
  std::string dir = covOf(cov);
  exists = isCoverage(dir) && !trimmed(sub).empty() && fileExists(regPalPath(dir, sub)) ? 1 : 0;
}
void PALDEL2(CText cov, CText sub, int32_t& status) {
  if (trimmed(sub).empty()) return status = -1, void();
  std::string p = regPalPath(covOf(cov), sub);
  status = !fileExists(p) || removeFile(p) ? 0 : -1;
}

void CNTOPN(int32_t& h, CText cov, const int32_t& mode, const int32_t&, int32_t& status) {
  std::string dir = covOf(cov);
  h = openFeat(dir, cntPath(dir), "CNT ", mode, false, "CNTOPN", status);
}
void CNTCRE(int32_t& h, CText cov, const int32_t& mode, const int32_t&, int32_t& status) {
  std::string dir = covOf(cov);
  h = openFeat(dir, cntPath(dir), "CNT ", mode, true, "CNTCRE", status);
}
void CNTRD(const int32_t& h, int32_t& recno, CntRecord& rec, int32_t& status) {
  readNext("CNTRD", h, recno, rec, status);
}
void CNTRDR(const int32_t& h, const int32_t& recno, CntRecord& rec, int32_t& status) {
  readAt("CNTRDR", h, recno, rec, status);
}
void CNTWT(const int32_t& h, int32_t& recno, const CntRecord& rec) {
  // rec belongs to the caller and is const, so the cut below is made on a copy.
  CntRecord r = rec;
  if (r.labels.size() > 100) r.labels.resize(100);  // a centroid lists at most 100 labels
  append(h, recno, r);
}
void CNTREC(const int32_t& h, int32_t& count) { recordCount(h, count); }
void CNTCLS(const int32_t& h) { closeFeat(h); }
void CNTEXI(CText cov, int32_t& exists) {
  std::string dir = covOf(cov);
  exists = isCoverage(dir) && fileExists(cntPath(dir)) ? 1 : 0;
}
void CNTDEL(CText cov, int32_t& status) {
  std::string p = cntPath(covOf(cov));
  status = !fileExists(p) || removeFile(p) ? 0 : -1;
}
