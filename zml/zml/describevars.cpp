// Computed description variables. IMG$ (RPTIMG) and TIN$ (RPTTIN) have descriptions behind
// them in this build, GRD$ and LAT$ (RPTGRD) and STK$ (RPTSTK) too, PNT$ the last point, ZML$
// the interpreter's state, DSC$ (RPTCOV) and PRJ$ the current ZML projection (SPJRPT).
// The other prefixes are not found, silently.
#include "zml/zml/describevars.h"

#include <array>
#include <string>
#include <string_view>

#include "general/rptcov/rptcov.h"
#include "general/rptcov/rptgrd.h"
#include "general/rptcov/rptimg.h"
#include "general/rptcov/rptstk.h"
#include "general/rptcov/rpttin.h"
#include "platform/gvbase/numtext.h"
#include "platform/gvbase/realtext.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/pathnames.h"
#include "project/projectsys/zmlproj.h"
#include "zml/smgsys/menukey.h"
#include "zml/zml/linelimit.h"
#include "zml/zml/records.h"
#include "zml/zml/zmlmsg.h"

namespace {
// Answers a computed variable by name. ZMLGCM resets the outputs, takes the first four characters
// as the prefix and hands PRJ$, PNT$, ZML$ and DSC$ to their own code, while the other five
// families share one table search and one switch on the value kind. The tables pair a name with a
// kind and an item code, and the code has a meaning only together with its kind, because the kind
// picks the report routine that is asked. found becomes 1 only once a value has been written; an
// unknown name leaves it 0 quietly, and a known name without its description adds an error
// message.
enum ValueKind { kInteger = 1, kLogical = 2, kReal = 3, kDouble = 4, kText = 5 };
struct Name {
  const char* name;
  ValueKind kind;
  // Numbered within its kind, so the same code recurs in one table: IMG$IMAGE, IMG$ZMIN and
  // IMG$DEPTH are all 1 and go to RPICHR, RPIDBL and RPIINT.
  int32_t code;
};
constexpr Name kImage[] = {
    {"IMG$IMAGE", kText, 1},   {"IMG$FULL_IMAGE", kText, 2}, {"IMG$FORMAT", kText, 3},  {"IMG$TYPE", kText, 4},
    {"IMG$COMPRESSED", kText, 5}, {"IMG$COLORMAP", kText, 6}, {"IMG$ROTATED", kText, 7},
    {"IMG$ZMIN", kDouble, 1},  {"IMG$ZMAX", kDouble, 2},     {"IMG$MEAN", kDouble, 3},  {"IMG$STDV", kDouble, 4},
    {"IMG$XMIN", kDouble, 5},  {"IMG$YMIN", kDouble, 6},     {"IMG$XMAX", kDouble, 7},  {"IMG$YMAX", kDouble, 8},
    {"IMG$DX", kDouble, 9},    {"IMG$DY", kDouble, 10},      {"IMG$DEPTH", kInteger, 1}, {"IMG$NCOLS", kInteger, 2},
    {"IMG$NROWS", kInteger, 3}, {"IMG$NBANDS", kInteger, 4},
};
// The only table with kReal rows. The kReal case in ZMLGCM asks RTIRL without looking at the
// family, so a kReal row added to another table would be answered from the TIN data.
constexpr Name kTin[] = {
    {"TIN$TIN", kText, 1},    {"TIN$FULL_TIN", kText, 2}, {"TIN$XMIN", kDouble, 1}, {"TIN$YMIN", kDouble, 2},
    {"TIN$XMAX", kDouble, 3}, {"TIN$YMAX", kDouble, 4},   {"TIN$ZMIN", kReal, 1},   {"TIN$ZMAX", kReal, 2},
    {"TIN$NNODES", kInteger, 1}, {"TIN$NTRIS", kInteger, 2},
};
// The double codes 1 and 3 to 6 are used by the LAT$ arithmetic as well, so a renumbering here has
// to be carried into kLattice and the double case of ZMLGCM.
constexpr Name kGrid[] = {
    {"GRD$GRID", kText, 1},    {"GRD$FULL_GRID", kText, 2}, {"GRD$DX", kDouble, 1},      {"GRD$DY", kDouble, 2},
    {"GRD$XMIN", kDouble, 3},  {"GRD$YMIN", kDouble, 4},    {"GRD$XMAX", kDouble, 5},    {"GRD$YMAX", kDouble, 6},
    {"GRD$ZMIN", kDouble, 7},  {"GRD$ZMAX", kDouble, 8},    {"GRD$MEAN", kDouble, 9},    {"GRD$STDV", kDouble, 10},
    {"GRD$NCOLS", kInteger, 1}, {"GRD$NROWS", kInteger, 2}, {"GRD$NCLASS", kInteger, 3}, {"GRD$TYPE", kInteger, 4},
    {"GRD$VAT_BYTES", kInteger, 5},
};
constexpr Name kStack[] = {
    {"STK$STACK", kText, 1},    {"STK$FULL_STACK", kText, 2}, {"STK$DX", kDouble, 1},     {"STK$DY", kDouble, 2},
    {"STK$XMIN", kDouble, 3},   {"STK$YMIN", kDouble, 4},     {"STK$XMAX", kDouble, 5},   {"STK$YMAX", kDouble, 6},
    {"STK$NCOLS", kInteger, 1}, {"STK$NROWS", kInteger, 2},   {"STK$NLAYERS", kInteger, 3}, {"STK$TYPE", kInteger, 4},
    {"STK$STK_BYTES", kInteger, 5},
};
// Lattice (cell-centre) extent of the grid: its box moved inwards by half the x cell size on
// every side (also in y), with the sign of the move.
constexpr Name kLattice[] = {
    {"LAT$XMIN", kDouble, 3}, {"LAT$YMIN", kDouble, 4}, {"LAT$XMAX", kDouble, -5}, {"LAT$YMAX", kDouble, -6}};
// DSC$ names: kind and code; kind 2 logical, and code 0 the precision text.
constexpr Name kCover[] = {
    {"DSC$COVER", kText, 1}, {"DSC$FULL_COVER", kText, 2}, {"DSC$FUZZY", kDouble, 1}, {"DSC$DANGLE", kDouble, 2},
    {"DSC$XMIN", kDouble, 3}, {"DSC$YMIN", kDouble, 4}, {"DSC$XMAX", kDouble, 5}, {"DSC$YMAX", kDouble, 6},
    {"DSC$QTOPOLOGY", kLogical, 13}, {"DSC$QFUZZY_VERIFIED", kLogical, 14}, {"DSC$QDANGLE_VERIFIED", kLogical, 15},
    {"DSC$ARCS", kInteger, 1}, {"DSC$MAX_NODE", kInteger, 2}, {"DSC$SEGMENTS", kInteger, 3},
    {"DSC$POLYGONS", kInteger, 4}, {"DSC$TICS", kInteger, 5}, {"DSC$POINTS", kInteger, 6}, {"DSC$ANNOS", kInteger, 7},
    {"DSC$PAT_BYTES", kInteger, 8}, {"DSC$AAT_BYTES", kInteger, 9}, {"DSC$XAT_BYTES", kInteger, 10},
    {"DSC$QEDIT", kLogical, 11}, {"DSC$LINKS", kInteger, 12}, {"DSC$PRECISION", kText, 0},
    {"DSC$ROUTESYSTEMS", kInteger, 19}, {"DSC$ROUTENAMES", kText, 101}, {"DSC$ROUTES", kText, 102},
    {"DSC$SECTIONS", kText, 103}, {"DSC$NAT_BYTES", kInteger, 20}, {"DSC$INDEX_POINTS", kLogical, 21},
    {"DSC$INDEX_ARCS", kLogical, 22}, {"DSC$INDEX_POLYGONS", kLogical, 23}, {"DSC$INDEX_ANNOS", kLogical, 24},
    {"DSC$INDEX_ANNOTATIONS", kText, 110}, {"DSC$ANNOTATIONSUBCLASSES", kInteger, 25},
    {"DSC$ANNOTATIONNAMES", kText, 104}, {"DSC$ANNOTATIONS", kText, 105}, {"DSC$REGIONNAMES", kText, 106},
    {"DSC$REGIONSUBCLASSES", kInteger, 26}, {"DSC$REGIONS", kText, 107}, {"DSC$REGION_PAT_BYTES", kText, 108},
    {"DSC$TOPOLOGY_REGIONS", kText, 109}, {"DSC$INDEX_REGIONS", kText, 111}, {"DSC$TOPOLOGY_POLYGONS", kInteger, 27},
};
// A DSC$ value: texts 1-2 the names, 101-111 the lists, 0 the precision.
void coverValue(const Name& e, Text value, int32_t& length) {
  // Integers and logicals both come from RPTINT and share one run of codes; the kind decides only
  // how the item is written. DSC$QEDIT (11) becomes .TRUE. for a nonzero item, DSC$LINKS (12) is
  // written as a number.
  switch (e.kind) {
    case kInteger: {
      int32_t l = 0;
      CHRINT(RPTINT(e.code), value, l);
      break;
    }
    case kLogical: {
      bool on = RPTINT(e.code) != 0;
      // The lengths are those of the two literals, 6 and 7, so this case returns without the
      // LENCHR that measures the others.
      Field::set(value, on ? ".TRUE." : ".FALSE.");
      length = on ? 6 : 7;
      return;
    }
    case kDouble: CHRDBL(RPTDBL(e.code), value); break;
    default:
      // The precision comes from integer item 16, where 1 gives SINGLE and anything else DOUBLE.
      // Codes above 100 are list numbers raised by 100 to keep them apart from the plain texts:
      // DSC$ROUTENAMES (101) asks RPTCH2 for list 1, DSC$INDEX_REGIONS (111) for list 11.
      if (e.code == 0) Field::set(value, RPTINT(16) == 1 ? "SINGLE" : "DOUBLE");
      else if (e.code > 100) RPTCH2(value, e.code - 100);
      else RPTCHR(value, e.code);
      break;
  }
  length = LENCHR(value);
}
// The PRJ$ names with their SPJRPT items.
struct PrjName {
  const char* name;
  int32_t item;
};
// The size is written out and must match the rows. A size left too large would add entries with a
// null name, which the comparison in projectionVariable cannot take.
constexpr std::array<PrjName, 35> kPrj = {{
    {"PRJ$NAME", 1},       {"PRJ$DATUM", 2},     {"PRJ$UNITS", 3},    {"PRJ$DENSIFY", 4},
    {"PRJ$FIPSZONE", 5},   {"PRJ$FLIP", 6},      {"PRJ$FORMAT", 7},   {"PRJ$GENERALIZE", 8},
    {"PRJ$QUADRANT", 9},   {"PRJ$SPHEROID", 10}, {"PRJ$XSHIFT", 11},  {"PRJ$YSHIFT", 12},
    {"PRJ$ZONE", 13},      {"PRJ$ZUNITS", 14},   {"PRJ$SP1", 101},    {"PRJ$SP2", 102},
    {"PRJ$CM", 103},       {"PRJ$FE", 104},      {"PRJ$FN", 105},     {"PRJ$LATORIG", 106},
    {"PRJ$LONGORIG", 107}, {"PRJ$TRUELAT", 108}, {"PRJ$SCALE", 109},  {"PRJ$RADIUS", 110},
    {"PRJ$HEIGHT", 111},   {"PRJ$LONG1", 112},   {"PRJ$LAT1", 113},   {"PRJ$LONG2", 114},
    {"PRJ$LAT2", 115},     {"PRJ$AZIMUTH", 116}, {"PRJ$LONG3", 117},  {"PRJ$LAT3", 118},
    {"PRJ$VEHICLE", 119},  {"PRJ$PATH", 120},    {"PRJ$TYPE", 121},
}};

// PNT$: the point of the last &GETPOINT or &GETLASTPOINT.
void pointVariable(std::string_view n, Text value, int32_t& length, int32_t& found) {
  // The name is checked before the point, so a misspelt PNT$ name stays silent even when no point
  // has been set.
  if (n != "PNT$KEY" && n != "PNT$X" && n != "PNT$Y") return;
  const auto& p = zmlcmn().prompt;
  // found is still the 0 that ZMLGCM stored, so the caller gets the message, a blank value and not
  // found.
  if (p.pointSet == 0) return zmlmsgC(kZmlError, "Variable not set by previous &GETPOINT directive");
  if (n == "PNT$KEY") {
    int32_t l = 0;
    CHRINT(p.pointKey, value, l);
  } else {
    CHRDBL(n == "PNT$X" ? p.lastX : p.lastY, value);
  }
  length = LENCHR(value);
  found = 1;
}

// ZML$: the interpreter's own state.
void stateVariable(std::string_view n, Text value, int32_t& length, int32_t& found) {
  // The names with ERROR read the record of zmllast(), while LINE, FULLFILE and FILE read the
  // current source record, so the two groups can give different places.
  const auto& last = zmllast();
  const auto& src = srcrec();
  auto integer = [&](int32_t v) {
    int32_t l = 0;
    CHRINT(v, value, l);
  };
  if (n == "ZML$SEV") integer(zmlcmn().ints.severity);
  else if (n == "ZML$LINE") integer(src.i.fillin);
  else if (n == "ZML$THREAD") Field::set(value, currentThreadName());
  else if (n == "ZML$FULLFILE") Field::set(value, src.t.filnam.view());
  else if (n == "ZML$FILE") EFILE(value, src.t.filnam);
  else if (n == "ZML$ERRORSEV") integer(last.severity);
  else if (n == "ZML$ERRORLINE") integer(last.line);
  else if (n == "ZML$ERRORTHREAD") Field::set(value, last.thread.view());
  else if (n == "ZML$ERRORFULLFILE") Field::set(value, last.file.view());
  else if (n == "ZML$ERRORFILE") EFILE(value, last.file);
  else if (n == "ZML$MESSAGE") {
    int32_t l = 0;
    MESLST(value, l);
  } else if (n == "ZML$MENUKEY") {
    // The length is fixed at 1 and the LENCHR at the end is skipped, so the result is one
    // character long whatever the key is, a blank included.
    Chars<1> key;
    SMGMKY(0, key);
    Field::set(value, key.view());
    length = 1;
    found = 1;
    return;
  } else {
    return;
  }
  length = LENCHR(value);
  found = 1;
}

// Shared by the described families and by PRJ$, so a missing projection is reported in the
// &DESCRIBE wording too. It leaves the outputs as ZMLGCM reset them.
void notDescribed() { zmlmsgC(kZmlError, "Variable not set by previous &DESCRIBE directive"); }

void projectionVariable(std::string_view n, Text value, int32_t& length, int32_t& found) {
  const PrjName* entry = nullptr;
  // The search runs to the end of the table; if a name stood there twice, the last row would win.
  for (const auto& e : kPrj)
    if (n == e.name) entry = &e;
  if (!entry) return;
  if (SPJTST() == 0) return notDescribed();
  Chars<kZmlLine> text = SPJRPT(entry->item);
  Field::set(value, text.view());
  // Cut to the caller's field: a text of 200 characters for a field of 128 gives length 128, so
  // the length does not reach past the value.
  length = static_cast<int32_t>(std::min(text.len(), value.size()));
  found = 1;
}
}  // namespace

void ZMLGCM(CText name, Text value, int32_t& length, int32_t& found) {
  // The not-found exits below simply return and rely on this reset, so it has to come before the
  // first of them.
  Field::blank(value);
  length = 0;
  found = 0;
  std::string_view n = Field::view(name);
  // substr takes what there is: a name shorter than four characters gives a shorter prefix,
  // matches no family and leaves at the test of hit.
  std::string_view prefix = n.substr(0, 4);
  if (prefix == "PRJ$") return projectionVariable(n, value, length, found);
  if (prefix == "PNT$") return pointVariable(n, value, length, found);
  if (prefix == "ZML$") return stateVariable(n, value, length, found);
  if (prefix == "DSC$") {
    for (const Name& e : kCover)
      if (n == e.name) {
        // Asked only for a name that is in the table, so DSC$ARC is silent while DSC$ARCS without
        // a described coverage gives the message.
        if (RPTQDS() == 0) return notDescribed();
        coverValue(e, value, length);
        found = 1;
        return;
      }
    return;
  }
  // LAT$ is a family of its own although it reads grid data, because its doubles need the
  // half-cell shift; in the other choices it goes along with GRD$.
  enum Family { kNoFamily, kImg, kTinFamily, kGrd, kLat, kStk } family = kNoFamily;
  const Name* hit = nullptr;
  // hit and family are set together. Once hit is not null, the last branch of the choices below
  // can only mean GRD$ or LAT$.
  auto find = [&](const auto& table, Family f) {
    for (const Name& e : table)
      if (n == e.name) hit = &e, family = f;
  };
  if (prefix == "GRD$") find(kGrid, kGrd);
  else if (prefix == "IMG$") find(kImage, kImg);
  else if (prefix == "STK$") find(kStack, kStk);
  else if (prefix == "TIN$") find(kTin, kTinFamily);
  else if (prefix == "LAT$") find(kLattice, kLat);
  if (!hit) return;
  int32_t described = family == kImg          ? RPIQDS()
                      : family == kTinFamily ? RTIQDS()
                      : family == kStk       ? RPKQDS()
                                             : RPGQDS();
  if (described == 0) return notDescribed();
  switch (hit->kind) {
    case kInteger: {
      int32_t v = family == kImg          ? RPIINT(hit->code)
                  : family == kTinFamily ? RTIINT(hit->code)
                  : family == kStk       ? RPKINT(hit->code)
                                         : RPGINT(hit->code);
      int32_t l = 0;
      CHRINT(v, value, l);
      break;
    }
    case kReal: CHRREL(RTIRL(hit->code), value); break;
    case kDouble: {
      // For LAT$ the sign of the code is the direction of the shift, and the code without its sign
      // is the grid item. With an x cell size of 10 and a box from 100 to 400 in x, code 3 gives
      // 100 + 5 = 105 and code -5 gives 400 - 5 = 395.
      double v = 0;
      if (family == kImg) v = RPIDBL(hit->code);
      else if (family == kTinFamily) v = RTIDBL(hit->code);
      else if (family == kGrd) v = RPGDBL(hit->code);
      else if (family == kStk) v = RPKDBL(hit->code);
      else v = hit->code > 0 ? RPGDBL(hit->code) + RPGDBL(1) / 2 : RPGDBL(-hit->code) - RPGDBL(1) / 2;
      CHRDBL(v, value);
      break;
    }
    // Reached by kText alone, as none of the five tables has a kLogical row; such a row would be
    // read here as a text item.
    default:
      if (family == kImg) RPICHR(value, hit->code);
      else if (family == kTinFamily) RTICHR(value, hit->code);
      else if (family == kStk) RPKCHR(value, hit->code);
      else RPGCHR(value, hit->code);
      break;
  }
  length = LENCHR(value);
  found = 1;
}
