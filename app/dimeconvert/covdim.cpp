// COVDIM: a coverage's arcs to a DIME file, one record per arc, or one per pair of address rows
// when the coverage's address table gives the arc several. The AAT's values land in the columns
// that the template's items of the same name give; geometry and nodes come from the arcs.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/dimeconvert/dimeconvert.h"
#include "base/afile/afile.h"
#include "platform/gvbase/exportfile.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/format.h"
#include "platform/gvbase/units.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/openreason.h"
#include "platform/gvbase/textclean.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tabcodes.h"

namespace {

constexpr int32_t kMaxItems = 99;
constexpr int32_t kUnjustified = 56;  // the template's item copied as decoded
constexpr int32_t kRowBuffer = 4096;

struct TemplateField {
  std::string name;
  int32_t first = 0, width = 0;
  TblItem aat;  // aat.start 0: the AAT lacks the item
};

// The run's open things, so that every road out leaves no table or file open.
struct CovDimRun {
  Chars<128> dir;
  Chars<8> user;
  Chars<32> prefix;
  int32_t aat = 0, copy = 0, arcs = 0, unit = -1;
  Chars<32> copyName;
  bool attributes = false;
  // The DIME file is written under this temporary name and renamed over its own name only when
  // complete: a failed run drops it, and an existing file of the output name stays as it was.
  std::string temp;

  void closeAll() {
    if (arcs) ARCCLS(arcs);
    if (unit >= 0) ACLOSE(unit);
    if (!temp.empty()) gvExportDrop(temp);
    temp.clear();
    if (aat) TBLCLS(aat);
    if (copy) {
      int32_t st = 0;
      TBLCLS(copy);
      TBLERS(copyName, dir, user, 1, st);
    }
    arcs = aat = copy = 0;
    unit = -1;
  }
};

// The address merge over the sorted copy of the address table; the row pointer runs once
// through the copy for the whole run, as the arcs come in number order.
struct AddressMerge {
  bool on = false;
  int32_t h = 0, rows = 0, p = 0;
  TblItem address, arcNumber;
  std::vector<char> buf = std::vector<char>(kRowBuffer);

  bool read(int32_t row) {
    int32_t st = 0;
    TBLGET(h, row, buf, st);
    return st == 0;
  }
  // The arc number of a row; 0 when the row cannot be read.
  int32_t arcOf(int32_t row) {
    if (row < 1 || row > rows || !read(row)) return 0;
    double v = 0;
    Chars<45> text;
    int32_t st = 0;
    TBLDEC(buf, static_cast<int32_t>(buf.size()), arcNumber, v, text, st);
    return st == 0 ? static_cast<int32_t>(v) : 0;
  }
  // The first 45 characters of ADDRESS of the row read last.
  std::string addressText() {
    double v = 0;
    Chars<45> text;
    int32_t st = 0;
    TBLDEC(buf, static_cast<int32_t>(buf.size()), address, v, text, st);
    return std::string(text.data(), 45);
  }
  // The next pair of address rows of arc n: D and E, or false when the arc has none left.
  bool nextPair(int32_t n, std::string& d, std::string& e) {
    if (!on) return false;
    for (;;) {
      if (++p > rows) {
        on = false;  // the rows ran out: no pair for this arc or any after it
        return false;
      }
      int32_t a = arcOf(p);
      if (a > n) {
        --p;
        return false;
      }
      if (a == n) break;
    }
    d = addressText();
    // A lone row past the end counts as a row of another arc: the last arc's odd row gives no
    // pair, rather than a pair made from a stale buffer.
    if (arcOf(p + 1) != n) return false;
    ++p;
    e = addressText();
    return true;
  }
  bool anotherFollows() { return p < rows && arcOf(p + 1) == arcOf(p) && arcOf(p) != 0; }
};

bool writeRecord(int32_t unit, const DimeRecord& r) {
  return gvFormatWrite(unit, "(A)", {r.view()}) == kFmtOk;
}

void placePair(DimeRecord& r, const std::string& d, const std::string& e, bool repeat) {
  auto cut = [](const std::string& s, std::size_t from, std::size_t n) { return std::string_view(s).substr(from, n); };
  r.put(57, 6, cut(d, 0, 6));
  r.put(63, 6, cut(d, 7, 6));
  r.put(69, 6, cut(e, 0, 6));
  r.put(75, 6, cut(e, 7, 6));
  r.put(1, 2, cut(d, 14, 2));
  r.put(3, 20, cut(d, 17, 20));
  r.put(23, 4, cut(d, 38, 4));
  r.put(27, 2, cut(d, 43, 2));
  if (repeat) r.c[28] = '9';
}

// The AAT's values of arc n placed into the record; an arc without a row keeps its fields blank.
void placeAttributes(int32_t aat, int32_t n, const std::vector<TemplateField>& fields,
                     std::vector<char>& row, DimeRecord& r) {
  int32_t st = 0;
  TBLGET(aat, n, row, st);
  if (st != 0) return;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const TemplateField& f = fields[i];
    if (f.aat.start == 0) continue;
    double value = 0;
    Chars<45> text;
    TBLDEC(row, static_cast<int32_t>(row.size()), f.aat, value, text, st);
    if (f.aat.type == kTblChar) {
      if (static_cast<int32_t>(i) + 1 == kUnjustified) {
        r.put(f.first, std::min(f.width, f.aat.width), std::string_view(text.data(), 45));
      } else {
        CHRJST(text, 45, -1);
        r.put(f.first, f.width, std::string_view(text.data(), 45));
      }
    } else {
      r.put(f.first, f.width, dimeNumberDigits(value, f.aat.width));
    }
  }
}

// The DIME template's items: their names and places in a DIME record.
std::vector<TemplateField> templateFields(CovDimRun& run) {
  int32_t tmpl = 0, reclen = 0, st = 0;
  dimeOpenTemplate(tmpl, reclen, st);
  if (st != 0 || reclen != kDimeLength) {
    if (st == 0) TBLCLS(tmpl);
    run.closeAll();
    ERROR(" ERROR Someone has altered DIME template");
  }
  std::vector<char> names(static_cast<std::size_t>(kMaxItems) * 16, ' ');
  int32_t nitems = 0;
  ITMALL(tmpl, kMaxItems, names, 16, nitems);
  std::vector<TemplateField> fields;
  for (int32_t i = 0; i < std::clamp(nitems, 0, kMaxItems); ++i) {
    CText nm = CText(names).subspan(static_cast<std::size_t>(i) * 16, 16);
    TblItem info;
    int32_t exists = 0;
    TBLEXI(tmpl, nm, info, exists);
    TemplateField f;
    f.name = Field::str(nm);
    if (exists) f.first = info.start, f.width = info.width;
    fields.push_back(f);
  }
  TBLCLS(tmpl);
  return fields;
}

// Keeps the template items that the AAT holds and lists them; with none, no attributes.
void chooseAttributes(CovDimRun& run, std::vector<TemplateField>& fields) {
  if (run.attributes) {
    INFORM("/&These arc attributes will be written:");
    int32_t present = 0;
    for (auto& f : fields) {
      int32_t exists = 0;
      TBLEXI(run.aat, Field::of(f.name), f.aat, exists);
      if (exists && f.width > 0) {
        ++present;
        MESCHR(Field::of(f.name));
        INFORM("%1%");
      } else {
        f.aat = TblItem();
      }
    }
    if (present == 0) {
      run.attributes = false;
      TBLCLS(run.aat);
      run.aat = 0;
      INFORM("** NONE **");
    }
  } else {
    WARN(" WARNING no arc attributes");
  }
}

// The address merge, when the coverage has an address table with every item it needs: a
// sorted copy of that table, read alongside the arcs.
void openAddresses(CovDimRun& run, CText cover, AddressMerge& merge) {
  Chars<48> name;
  int32_t st = 0, count = 0, reclen = 0;
  TBLGAV(cover, run.dir, run.user, run.prefix);
  TBLNAM(run.prefix, kTabAddress, name);
  int32_t add = 0;
  TBLOPN(name, run.dir, run.user, 1, add, count, reclen, st);
  if (st == 0) {
    INFORM("Addresses will be read from ADD file");
    const std::string p = run.prefix.str();
    const std::string required[] = {"ADDRESS", "ZONE", "SIDE", "PARITY", "SOUNDEX", p + "#", p + "-ID"};
    bool complete = true;
    for (const auto& item : required) {
      TblItem info;
      int32_t exists = 0;
      TBLEXI(add, Field::of(item), info, exists);
      if (!exists) complete = false;
      if (item == "ADDRESS") merge.address = info;
      if (item == p + "#") merge.arcNumber = info;
    }
    if (complete) {
      TBLTMP(run.dir, run.user, run.copyName);
      TBLDEF(run.copyName, run.dir, run.user, add, run.copy, st);
      if (st == 0) {
        const std::string keyNames[6] = {p + "#", "STREET.NAME", "STREET.TYPE", "PRE.DIR", "SUF.DIR", "SIDE"};
        std::vector<char> keys(6 * 16, ' ');
        for (std::size_t k = 0; k < 6; ++k) Field::set(Text(keys).subspan(k * 16, 16), keyNames[k]);
        const int32_t flags[6] = {1, 1, 1, 1, 1, 1};
        TBLSRT(add, run.copy, count, keys, 16, flags, 6, {}, st);
        // A copy that did not sort holds no rows to merge; reading it would give stale rows.
        merge.on = st == 0;
        merge.h = run.copy;
        merge.rows = std::min(count, TBLINF(run.copy, 6));
        std::size_t len = static_cast<std::size_t>(std::max(TBLINF(run.copy, 2), 0));
        if (len > merge.buf.size()) merge.buf.resize(len);
      } else {
        run.copy = 0;
      }
    }
    TBLCLS(add);
  }
}

// The arc attribute table (without it the DIME records carry no attributes).
void openArcAttributes(CovDimRun& run, CText cover) {
  TBLGAV(cover, run.dir, run.user, run.prefix);
  Chars<48> name;
  int32_t st = 0, count = 0, reclen = 0;
  TBLNAM(run.prefix, kTabArcs, name);
  TBLOPN(name, run.dir, run.user, 1, run.aat, count, reclen, st);
  run.attributes = st == 0;
  if (!run.attributes) {
    run.aat = 0;
    WARN(" WARNING Cannot open AAT, no arc attributes");
  }
}

// The coverage's arcs and the DIME file, made under its temporary name; the arc count.
int32_t openArcsAndOutput(CovDimRun& run, CText cover, CText dimefile, const std::string& path) {
  int32_t st = 0;
  // A coverage that never had arcs has no arc file: it gives an empty DIME file.
  int32_t isCover = 0, hasArcs = 0;
  CEXIST(cover, isCover);
  // A coverage another run is still making would give a DIME file of a part of its arcs.
  if (isCover != 0) {
    std::string why = gvCoverageReadRefusal(cover);
    if (!why.empty()) {
      run.closeAll();
      MESCHR(cover);
      MESCHR(Field::of(why));
      ERROR("Cannot open ARC file for %1%/&%2%");
    }
  }
  ARCEXI(cover, hasArcs);
  if (isCover == 0 || hasArcs != 0) ARCOPN(run.arcs, cover, 1, 1, st);
  if (st != 0) {
    run.arcs = 0;
    run.closeAll();
    // The reason is the arc file's: the coverage directory itself always opens ("Is a
    // directory" would be shown for a damaged arc file).
    std::string covdir = gvCoverageDir(gvExpandName(Field::view(cover), 0));
    MESCHR(cover);
    MESCHR(Field::of(gvOpenFailure(gvCoverageFile(covdir, "arc"))));
    ERROR("Cannot open ARC file for %1%/&%2%");
  }
  int32_t narcs = 0;
  if (run.arcs) ARCREC(run.arcs, narcs);
  int32_t isDir = -1;
  if (!path.empty()) DEXIST(Field::of(path), isDir);
  st = -1;
  if (!path.empty() && isDir != 0) {
    run.temp = gvExportTemp(path);
    ACREAT(run.unit, Field::of(run.temp), st);
  }
  if (st != 0) {
    run.unit = -1;
    run.closeAll();
    MESCHR(dimefile);
    MESCHR(Field::of(gvCreateFailure(path)));
    ERROR("Cannot create %1%/&%2%");
  }
  return narcs;
}

}  // namespace

void COVDIM(CText dimefile, CText cover, const int32_t& mode) {
  const bool geo = mode == 1;
  std::string path = gvExportPath(Field::view(dimefile)), why;
  if (gvExportGuard(path, why) != 0) {
    MESCHR(dimefile);
    MESCHR(Field::of(why));
    ERROR("DIME file %1% refused: %2%");
  }
  CovDimRun run;
  openArcAttributes(run, cover);
  std::vector<TemplateField> fields = templateFields(run);
  chooseAttributes(run, fields);
  AddressMerge merge;
  openAddresses(run, cover, merge);

  ArcRecord arc;
  int32_t st = 0;
  int32_t narcs = openArcsAndOutput(run, cover, dimefile, path);

  std::vector<char> row(kRowBuffer);
  if (run.attributes) row.resize(std::max<std::size_t>(row.size(), static_cast<std::size_t>(std::max(TBLINF(run.aat, 2), 0))));
  int32_t written = 0, n = 0, recno = 0;
  while (run.arcs) {
    ARCRD(run.arcs, recno, arc, st);
    if (st != 0) break;
    ++n;
    DimeRecord r;
    dimeNodeDigits(arc.from, r, 123);
    dimeNodeDigits(arc.to, r, 127);
    if (run.attributes) placeAttributes(run.aat, n, fields, row, r);
    if (arc.npts() >= 1) {
      double x1 = arc.xy[0], y1 = arc.xy[1];
      double xn = arc.xy[arc.xy.size() - 2], yn = arc.xy[arc.xy.size() - 1];
      if (geo && x1 > 180.0) {
        run.closeAll();  // the DIME file keeps the records written so far
        ERROR("Coordinate value too large to be geographic");
      }
      if (!dimeCoordinates(geo, x1, y1, xn, yn, r)) {
        // A value wider than its columns would be written as asterisks and the arc lost.
        run.closeAll();
        MESINT(n);
        ERROR("Arc %1% has a coordinate too large for a DIME record");
      }
    }
    std::string d, e;
    bool first = true;
    while (merge.nextPair(n, d, e)) {
      placePair(r, d, e, !first);
      bool more = merge.anotherFollows();
      if (writeRecord(run.unit, r)) ++written;
      first = false;
      if (!more) break;
    }
    // An arc whose pairs were all written is done; one without any gets its record as it is.
    if (first && writeRecord(run.unit, r)) ++written;
  }
  int err = 0;
  gvUnitFinish(run.unit, err);
  ACLOSE(run.unit);
  run.unit = -1;
  if (err == 0) err = gvExportCommit(run.temp);
  if (err == 0) run.temp.clear();
  run.closeAll();
  if (err != 0) {
    MESCHR(dimefile);
    MESCHR(Field::of(std::strerror(err)));
    ERROR("Unable to write DIME file %1%: %2%");
  }
  MESINT(narcs);
  INFORM("/&%1% Arcs were read");
  MESINT(written);
  INFORM("%1% DIME records were written");
}
