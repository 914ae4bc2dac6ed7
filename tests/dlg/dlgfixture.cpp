// Fixture coverages for dlgconvert, built with the feature library's own writers.
#include "tests/dlg/dlgfixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gvbase/field.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/journal.h"
#include "platform/gvfeat/tablo.h"

// Builds small coverages on disk for the tests, record by record, and reads and writes plain text
// files. The workspace comes first because making it wipes the directory. Then dlgFixCover creates
// the coverage, and dlgFixPolygons and dlgFixPairTable add their own files under the same coverage
// path, which is all the three share. Each returns false at the first check that fails and leaves
// on disk what was already written.
void dlgFixWorkspace(const std::string& ws) {
  // What the fixture made before is done with: its journal ends before its workspace goes.
  gvJournalEnd();
  std::filesystem::remove_all(ws);
  std::filesystem::create_directories(ws);
  int32_t st = 0;
  CREIFT(Field::of(ws + "/DUMMY"), st);
}

bool dlgFixCover(const std::string& cov, const std::vector<DlgFixArc>& arcs,
                 const std::vector<DlgFixLabel>& labels) {
  Chars<128> c(cov);
  int32_t st = 0, h = 0;
  CCREAT(c, st);
  if (st != 0) return false;
  // An empty list makes no arc file at all, rather than one without records.
  if (!arcs.empty()) {
    ARCCRE(h, c, 2, 0, st);
    if (st != 0) return false;
    for (const DlgFixArc& a : arcs) {
      ArcRecord r;
      r.id = a.id;
      r.from = a.from;
      r.to = a.to;
      r.left = a.left;
      r.right = a.right;
      r.xy = a.xy;
      int32_t recno = 0;
      ARCWT(h, recno, r);
    }
    // ARCWT takes no status argument, so this close is the only check after the arcs are written.
    if (!gvFeatClose(h)) return false;
  }
  if (!labels.empty()) {
    LABCRE(h, c, 2, 0, st);
    if (st != 0) return false;
    for (const DlgFixLabel& l : labels) {
      LabelRecord r;
      r.id = l.id;
      r.x = l.x;
      r.y = l.y;
      // The box shrinks to the point itself: a label at 3 4 gets 3 4 3 4.
      r.box = {l.x, l.y, l.x, l.y};
      int32_t recno = 0;
      LABWT(h, recno, r);
    }
    if (!gvFeatClose(h)) return false;
  }
  // BOXCOV is given the coverage name, not an open handle, so it comes after both files are
  // closed.
  std::array<double, 4> box{};
  BOXCOV(c, box, st);
  if (st != 0) return false;
  BOXSET(c, box, st);
  return st == 0;
}

bool dlgFixPolygons(const std::string& cov, const std::vector<DlgFixPolygon>& polys) {
  Chars<128> c(cov);
  int32_t pal = 0, cnt = 0, st = 0;
  PALCRE(pal, c, 2, 0, st);
  if (st != 0) return false;
  CNTCRE(cnt, c, 2, 0, st);
  if (st != 0) return false;
  for (const DlgFixPolygon& p : polys) {
    PalRecord r;
    // The box stays zero and is not worked out from the arcs, so a test cannot rely on it.
    r.box = {0, 0, 0, 0};
    r.count = static_cast<int32_t>(p.entries.size());
    r.entries.assign(p.entries.begin(), p.entries.end());
    int32_t poly = 0;
    PALWT(pal, poly, r);
    CntRecord cr;
    cr.x = p.cx;
    cr.y = p.cy;
    cr.labels = p.labels;
    int32_t recno = 0;
    CNTWT(cnt, recno, cr);
  }
  return gvFeatClose(pal) && gvFeatClose(cnt);
}

bool dlgFixPairTable(const std::string& cov, int32_t cls, int32_t pairs, const DlgFixPairs& rows) {
  Chars<128> c(cov);
  int32_t h = 0, st = 0;
  TBLCAT(h, c, cls, Field::of(""), 0, st);
  if (st != 0) return false;
  for (int32_t k = 1; k <= pairs; ++k) {
    for (const char* w : {"MAJOR", "MINOR"}) {
      std::string name = w + std::to_string(k);
      TBLADI(h, 0, Field::of(name), Field::of(""), Field::of(""), kTblInt, 6, 6, 0, 4, 0, -1, -1,
             -1, -1, 0, st);
      if (st != 0) return false;
    }
  }
  // Each item is 6 wide, so a pair takes 12 and two pairs make 24. The filler -99999 just fits.
  int32_t reclen = 12 * pairs;
  std::vector<char> buf(static_cast<std::size_t>(reclen));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    TBLIBF(h, buf, reclen, st);
    for (int32_t k = 1; k <= pairs; ++k) {
      for (int i = 0; i < 2; ++i) {
        std::string name = (i == 0 ? "MAJOR" : "MINOR") + std::to_string(k);
        TblItem info;
        int32_t exists = 0;
        TBLEXI(h, Field::of(name), info, exists);
        // MINOR2 (k = 2, i = 1) reads value 3 of the row. A row with only two values gets -99999
        // there.
        std::size_t j = static_cast<std::size_t>(2 * (k - 1) + i);
        double v = j < rows[r].size() ? rows[r][j] : -99999;
        TBLENC(info, v, Field::of(""), 0, reclen, buf, st);
        if (st != 0) return false;
      }
    }
    // Table rows count from 1, so rows[0] belongs to feature 1.
    TBLPUT(h, static_cast<int32_t>(r + 1), buf, st);
    if (st != 0) return false;
  }
  TBLCLS(h);
  return true;
}

std::string dlgFixRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at line feeds only, so a carriage return stays in its line; an unreadable file gives no
// lines.
std::vector<std::string> dlgFixLines(const std::string& path) {
  std::vector<std::string> out;
  std::istringstream in(dlgFixRead(path));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

void dlgFixWrite(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
