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

// Tics: mode 1 read, 2 write the tic file anew (written on TICCLS). An id of 0 or less takes
// the next number.
void TICOPN(int32_t& h, CText cov, const int32_t& mode, const int32_t& unused, int32_t& status);
void TICRD(const int32_t& h, int32_t& recno, TicRecord& rec, int32_t& status);
void TICRDR(const int32_t& h, const int32_t& recno, TicRecord& rec, int32_t& status);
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

// Links: LNKWT writes at the record number given (count + 1 appends).
void LNKOPN(int32_t& h, CText cov, const int32_t& mode, const int32_t& unused, int32_t& status);
void LNKCRE(int32_t& h, CText cov, const int32_t& mode, const int32_t& unused, int32_t& status);
void LNKRD(const int32_t& h, int32_t& recno, LinkRecord& rec, int32_t& status);
void LNKRDR(const int32_t& h, const int32_t& recno, LinkRecord& rec, int32_t& status);
void LNKWT(const int32_t& h, const int32_t& recno, const LinkRecord& rec);
void LNKREC(const int32_t& h, int32_t& count);
void LNKCLS(const int32_t& h);
void LNKEXI(CText cov, int32_t& exists);
void LNKDEL(CText cov, int32_t& status);

// Polygons (PAL) and region PAL files of a subclass (PALCRE3, PALOP3). A polygon's entries are
// read a page of kPalPage at a time: PALRDR gives the first page, PALRDM the page from an entry
// number (of the polygon PALRDR read last). PALWT appends a polygon with its first page and gives
// its number; PALWTM adds the page that starts at entry `first` to the last polygon (and takes its
// box); PALWTX writes polygon `poly` whole from an entry list (the channel form).
void PALOPN(int32_t& h, CText cov, const int32_t& mode, const int32_t& unused, int32_t& status);
void PALCRE(int32_t& h, CText cov, const int32_t& mode, const int32_t& unused, int32_t& status);
void PALOP3(int32_t& h, CText cov, CText sub, const int32_t& mode, int32_t& status);
void PALCRE3(int32_t& h, CText cov, CText sub, const int32_t& mode, int32_t& status);
void PALRD(const int32_t& h, int32_t& poly, PalRecord& rec, int32_t& status);
void PALRDR(const int32_t& h, const int32_t& poly, PalRecord& rec, int32_t& status);
void PALRDM(const int32_t& h, const int32_t& first, PalRecord& rec, int32_t& status);
void PALWT(const int32_t& h, int32_t& poly, const PalRecord& rec);
void PALWTM(const int32_t& h, const int32_t& first, const PalRecord& rec);
void PALWTX(const int32_t& h, const int32_t& mode, const int32_t& poly, std::span<const double, 4> box,
            const int32_t& count, std::span<const PalEntry> entries);
void PALREC(const int32_t& h, int32_t& count);
void PALCLS(const int32_t& h);
void PALEXI(CText cov, int32_t& exists);
// mode 1 deletes the PAL file, mode 2 the PFF file.
void PALDEL(CText cov, const int32_t& mode, int32_t& status);
void PFFEXI(CText cov, int32_t& exists);
void PALEXI2(CText cov, CText sub, int32_t& exists);
void PALDEL2(CText cov, CText sub, int32_t& status);

// Centroids: one record per polygon, in polygon order.
void CNTOPN(int32_t& h, CText cov, const int32_t& mode, const int32_t& unused, int32_t& status);
void CNTCRE(int32_t& h, CText cov, const int32_t& mode, const int32_t& unused, int32_t& status);
void CNTRD(const int32_t& h, int32_t& recno, CntRecord& rec, int32_t& status);
void CNTRDR(const int32_t& h, const int32_t& recno, CntRecord& rec, int32_t& status);
void CNTWT(const int32_t& h, int32_t& recno, const CntRecord& rec);
void CNTREC(const int32_t& h, int32_t& count);
void CNTCLS(const int32_t& h);
void CNTEXI(CText cov, int32_t& exists);
void CNTDEL(CText cov, int32_t& status);

// Region-polygon lists of a region subclass: reads and writes at a record number given.
void RXPOPN(int32_t& h, CText cov, CText sub, const int32_t& mode, int32_t& status);
void RXPCRE(int32_t& h, CText cov, CText sub, const int32_t& mode, int32_t& status);
void RXPRD(const int32_t& h, RxpRecord& rec, const int32_t& recno, int32_t& status);
void RXPWT(const int32_t& h, const RxpRecord& rec, const int32_t& recno, int32_t& status);
void RXPREC(const int32_t& h, int32_t& count);
void RXPCLS(const int32_t& h);
void RXPEXI(CText cov, CText sub, int32_t& exists);
void RXPDEL(CText cov, CText sub, int32_t& status);
// Copies a subclass's RXP file to a subclass of another coverage: 0, -1 failed.
void RXPCPY(CText from, CText fromSub, CText to, CText toSub, int32_t& status);
// exists out: 1 when some region subclass matches the pattern ("*" and "?" wild cards).
void REGEXI(CText cov, CText pattern, int32_t& exists);

// Tolerances: n codes with a flag and a value each. TOLGET gives flag 0 and value 0 for a code
// not stored: 0; -1 no coverage or no tolerance file; -2 damaged. TOLSET replaces the codes given.
void TOLGET(CText cov, const int32_t& n, std::span<const int32_t> codes, std::span<int32_t> flags,
            std::span<double> values, int32_t& status);
void TOLSET(CText cov, const int32_t& n, std::span<const int32_t> codes, std::span<const int32_t> flags,
            std::span<const double> values, int32_t& status);

// Subclass and class lists. COPEN lists the subclasses of a class (6 annotation, 7 sections,
// 8 routes, 11 regions) or, with code 0, the classes present: 0; -1 no coverage; -2 the
// coverage cannot be read. CENTRY gives the next entry: kind (its class code, 0 at the end), the
// subclass name, and the existence code (1 present, 2 with an attribute table).
void COPEN(int32_t& list, CText cov, const int32_t& cls, int32_t& status);
void CENTRY(const int32_t& list, int32_t& kind, Text name, const int32_t& namelen, int32_t& exist);
void CCLOSE(const int32_t& list);
// result: -1 no coverage, 0 the class (and subclass) is missing, 1 present, 2 with attributes.
void CFCEXI(CText cov, const int32_t& cls, CText sub, int32_t& result);
// A subclass name of the class that the coverage does not use yet ("$SCR1", ...): 0 or -1.
void SCRSUB(CText cov, const int32_t& cls, Text name, int32_t& status);
