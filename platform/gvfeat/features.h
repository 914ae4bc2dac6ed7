// Feature files of a coverage, opened by handle: arcs, label points, tics, links, polygons (PAL),
// centroids (CNT), annotation subclasses, regions (RXP), tolerances and subclass lists.
// Open modes: 1 read, 2 read and write (writes append or replace). Reads give -1 at the end.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// An arc: user id, from and to node, left and right polygon, its vertices as x-y pairs.
struct ArcRecord {
  int32_t id = 0, from = 0, to = 0, left = 0, right = 0;
  std::vector<double> xy;
  int32_t npts() const { return static_cast<int32_t>(xy.size() / 2); }
};
// A label point: user id, polygon number, the point and its box (PUTLAB keeps scale in box[0]
// and angle in box[1]; PUTPNT keeps the point itself).
struct LabelRecord {
  int32_t id = 0, poly = 0;
  double x = 0, y = 0;
  std::array<double, 4> box{};
};
struct TicRecord {
  double x = 0, y = 0;
  int32_t id = 0;
};
// A link: user id and its from and to points.
struct LinkRecord {
  int32_t id = 0;
  double fx = 0, fy = 0, tx = 0, ty = 0;
};
// An annotation: placement points (kind 2 one point, 3 two or more), arrow points (the count is
// signed: negative arrows run backwards), sizes {text size, height, a third size}.
struct AnnoRecord {
  int32_t id = 0, level = 1, symbol = 0, position = 0, kind = 2;
  std::string text;
  std::array<double, 3> size{};
  std::vector<double> place;
  int32_t narrow = 0;
  std::vector<double> arrows;
  int32_t nplace() const { return static_cast<int32_t>(place.size() / 2); }
};
// A polygon's arc list entry {signed arc number, node, adjacent polygon}; a zero entry separates
// rings. A read gives at most kPalPage entries; PALRDM gives the further pages.
using PalEntry = std::array<int32_t, 3>;
constexpr int32_t kPalPage = 10000;
struct PalRecord {
  std::array<double, 4> box{};
  int32_t count = 0;               // entries of the whole polygon
  int32_t first = 1;               // number of the first entry held below
  std::vector<PalEntry> entries;   // at most kPalPage
};
// A polygon's centroid and the record numbers of its labels (at most 100, ascending).
struct CntRecord {
  double x = 0, y = 0;
  std::vector<int32_t> labels;
};
// One region-polygon pair of a region subclass.
struct RxpRecord {
  int32_t region = 0, poly = 0;
};

// Arcs.
void ARCOPN(int32_t& h, CText cov, const int32_t& mode, const int32_t& unused, int32_t& status);
void ARCCRE(int32_t& h, CText cov, const int32_t& mode, const int32_t& unused, int32_t& status);
void ARCRD(const int32_t& h, int32_t& recno, ArcRecord& rec, int32_t& status);
void ARCRDR(const int32_t& h, const int32_t& recno, ArcRecord& rec, int32_t& status);
void ARCWT(const int32_t& h, int32_t& recno, const ArcRecord& rec);
void ARCREC(const int32_t& h, int32_t& count);
void ARCCLS(const int32_t& h);
void ARCEXI(CText cov, int32_t& exists);
void ARCDEL(CText cov, int32_t& status);

// Label points.
void LABOPN(int32_t& h, CText cov, const int32_t& mode, const int32_t& unused, int32_t& status);
void LABCRE(int32_t& h, CText cov, const int32_t& mode, const int32_t& unused, int32_t& status);
void LABRD(const int32_t& h, int32_t& recno, LabelRecord& rec, int32_t& status);
void LABRDR(const int32_t& h, const int32_t& recno, LabelRecord& rec, int32_t& status);
void LABWT(const int32_t& h, int32_t& recno, const LabelRecord& rec);
void LABWTR(const int32_t& h, const int32_t& recno, const LabelRecord& rec, int32_t& status);
void LABREC(const int32_t& h, int32_t& count);
void LABCLS(const int32_t& h);
void LABEXI(CText cov, int32_t& exists);
void LABDEL(CText cov, int32_t& status);

// Tics: mode 1 read, 2 write (appended). An id of 0 or less takes the next number.
void TICOPN(int32_t& h, CText cov, const int32_t& mode, const int32_t& unused, int32_t& status);
void TICRD(const int32_t& h, int32_t& recno, TicRecord& rec, int32_t& status);
void TICWT(const int32_t& h, const int32_t& id, const double& x, const double& y, int32_t& status);
void TICREC(const int32_t& h, int32_t& count);
void TICCLS(const int32_t& h);

// Generic close of any feature-file handle; true when it was open and written cleanly.
bool gvFeatClose(int32_t h);

// Annotation subclasses (a blank subclass is the coverage's plain annotation). ANNOPN mode 2
// appends; ANNCRE makes the subclass anew. ANNWT appends and gives the record number; ANNWTR
// writes at a record number (count + 1 appends).
void ANNOPN(int32_t& h, CText cov, CText sub, const int32_t& mode, const int32_t& unused, int32_t& status);
void ANNCRE(int32_t& h, CText cov, CText sub, const int32_t& mode, const int32_t& unused, int32_t& status);
void ANNRD(const int32_t& h, int32_t& recno, AnnoRecord& rec, int32_t& status);
void ANNRDR(const int32_t& h, const int32_t& recno, AnnoRecord& rec, int32_t& status);
void ANNWT(const int32_t& h, int32_t& recno, const AnnoRecord& rec);
void ANNWTR(const int32_t& h, const int32_t& recno, const AnnoRecord& rec, int32_t& status);
void ANNREC(const int32_t& h, int32_t& count);
void ANNCLS(const int32_t& h);
void ANNEXI(CText cov, CText sub, int32_t& exists);
void ANNDEL(CText cov, CText sub, int32_t& status);
// The placement points of an annotation into x and y (at most the arrays' size); n out.
void ANNGLN(const AnnoRecord& rec, int32_t& n, std::span<double> x, std::span<double> y);
