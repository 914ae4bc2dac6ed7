// RPTCOV, its record and the coverage report. Every fact comes from the feature library; a
// missing file or table counts as zero. The library is called with the name as passed (the
// lower-cased name is only what the record shows, its directories as given: it need not exist).
#include "general/rptcov/rptcov.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gavlib/binsys/binsys.h"
#include "general/rptcov/rptsteps.h"
#include "platform/gvbase/justify.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/namefold.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/resets.h"
#include "platform/gvbase/strcase.h"
#include "platform/gvbase/text.h"
#include "platform/gvbase/textclean.h"
#include "platform/gvbase/virtfile.h"
#include "platform/gvfeat/counts.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

namespace {
using rptcov::badCode;
using rptcov::line;
using rptcov::centred;

// Gathers counts, table sizes, tolerances, bounds and topology state of a coverage and optionally
// prints them as a report. RPTCOV fills a local Working and local code arrays, copies the results
// into the one static CoverRecord, and only then hands over to report, which reads both. The
// RPTINT, RPTDBL, RPTCHR and RPTCH2 readers serve later callers from that record, so each
// successful RPTCOV replaces what they return. The described flag is dropped at the start and
// raised at the end, so callers should ask RPTQDS before they rely on the values. The pack and
// unpack pair moves part of the record through flat arrays.
constexpr std::size_t kListWidth = 1024;
constexpr int kMaxSubclasses = 500;

// Callers use codes that start at 1, and each array holds code k at index k - 1.
struct CoverRecord {
  std::array<double, 6> doubles{};
  std::array<int32_t, 27> ints{};
  int32_t described = 0;
  Chars<128> name, full;
  // Parallel comma lists, by index: 0 to 2 hold route system names, route counts and section
  // counts; 3, 4 and 9 annotation names, counts and index flags; 5 to 8 and 10 region names,
  // counts, bytes, states and index flags.
  std::array<std::string, 11> lists;
};
CoverRecord& rec() {
  static CoverRecord r;
  return r;
}
void recReset() { rec() = CoverRecord(); }
GAV_REGISTER_RESET("coverage description record", recReset);

// Working values of one subclass, kept for the report.
struct Subclass {
  std::string name;  // first 15 characters, trailing blanks removed
  // For regions, state 1 prints as preliminary and 2 as having topology; index is 1 when a spatial
  // index was found.
  int32_t count = 0, bytes = 0, index = 0, state = 0;
  bool blank = false, used = false;
};

using gvtext::rtrimField;
// The list is cut at kListWidth characters, which can fall inside an entry, so the last entry of a
// full list may be incomplete.
void append(std::string& list, const std::string& entry) {
  std::string& l = list;
  if (!l.empty()) l += ",";
  l += entry;
  if (l.size() > kListWidth) l.resize(kListWidth);
}

// Record count and length of a standard table of the coverage by table-name code: false when
// it does not open.
bool standardTable(CText cov, int32_t code, int32_t& count, int32_t& bytes) {
  Chars<128> dir, table;
  Chars<8> user;
  Chars<32> prefix;
  TBLGAV(cov, dir, user, prefix);
  TBLNAM(prefix, code, table);
  int32_t h = 0, st = 0;
  count = bytes = 0;
  TBLOPN(table, dir, user, 1, h, count, bytes, st);
  if (st != 0) {
    // Zeroed again because the failed open was given both variables to fill.
    count = bytes = 0;
    return false;
  }
  TBLCLS(h);
  return true;
}
// The same for the attribute table of a feature class and subclass.
bool classTable(CText cov, int32_t cls, CText sub, int32_t& count, int32_t& bytes) {
  int32_t h = 0, st = 0;
  count = bytes = 0;
  TBLOAT(h, cov, cls, sub, 1, st);
  if (st != 0) return false;
  count = TBLINF(h, 6);
  bytes = TBLINF(h, 2);
  TBLCLS(h);
  return true;
}
// The record count of the coverage's edited polygon file; false when it does not open.
bool editedPolygonCount(CText cov, int32_t& count) {
  Chars<256> path;
  ANAME(cov, path, 29);
  int32_t h = 0, st = 0;
  // Without a path there is nothing to open, and the count stays as the caller set it.
  if (path.len() == 0) return false;
  VOPEN(h, path, 0, 0, st);
  if (st != 0) return false;
  count = VRECS(h);
  VCLOSE(h);
  return true;
}

void tooMany(const char* what) {
  // The number is queued first, since the warning text shows it as %1%.
  MESINT(kMaxSubclasses);
  WARN(Field::of(what));
}

// The subclasses of a class: false (with the message) when the list does not open or a table
// of a subclass does not; `each` gets the name and fills the entry, false to fail.
template <class F>
bool walk(CText cov, CText full, int32_t cls, const char* tooManyText, bool& warned, std::vector<Subclass>& out,
          F each) {
  int32_t list = 0, st = 0;
  COPEN(list, cov, cls, st);
  if (st != 0) {
    MESCHR(full);
    NONFTL(Field::of("COPEN failed on coverage %1%"));
    return false;
  }
  for (;;) {
    int32_t kind = 0, exist = 0;
    Chars<128> sub;
    CENTRY(list, kind, sub, 128, exist);
    if (kind == 0) break;
    // Tested after an entry has been read, so exactly 500 subclasses pass silently and the 501st
    // brings the warning. The walk still succeeds with the first 500.
    if (static_cast<int>(out.size()) >= kMaxSubclasses) {
      // The caller owns warned, so two walks that share it, routes and sections, warn once between
      // them.
      if (!warned) tooMany(tooManyText);
      warned = true;
      break;
    }
    Subclass s;
    // Only the stored name is shortened; each receives the full sub, which it needs to open the
    // right table.
    s.name = rtrimField(sub.str().substr(0, 15));
    s.blank = s.name.empty();
    // The list has to be closed on this path too. Entries accepted earlier stay in out, but the
    // caller gives up on false.
    if (!each(sub, s)) {
      CCLOSE(list);
      return false;
    }
    out.push_back(s);
  }
  CCLOSE(list);
  return true;
}

// Returns false in every case, so a callback can use it as the right side of || or return it
// directly.
bool failOpen(const char* templ, CText sub) {
  MESCHR(sub);
  NONFTL(Field::of(templ));
  return false;
}

// Lives for one RPTCOV call; what must outlast it is copied into the record.
struct Working {
  std::vector<Subclass> routes, sections, regions, annos;
  int32_t turnCount = 0, turnBytes = 0, addrCount = 0, addrBytes = 0;
  // Whole percent of the bounds covered by edit masks; 0 makes the report leave the percentage
  // out.
  int32_t share = 0;
  std::array<const char*, 2> marks{"N", "N"};
};

// ---- report ----
std::string bytesField(int32_t n) {
  // Right-aligned in 10 columns, with zero or less shown as blanks: 1234 becomes six blanks and
  // 1234.
  std::string s = n > 0 ? std::to_string(n) : "";
  return std::string(10 - std::min<std::size_t>(s.size(), 10), ' ') + s;
}
// The blank answer is as wide as "Yes", which keeps the columns in place.
const char* yes(int32_t flag) { return flag ? "Yes" : "   "; }
std::string right(const std::string& s, std::size_t w) {
  return s.size() >= w ? s : std::string(w - s.size(), ' ') + s;
}
// An empty text is queued as one blank, so it still takes up its %n position.
void text(const std::string& s) { MESCHR(Field::of(s.empty() ? std::string(" ") : s)); }

// Values are queued with MESINT, text and MESDBL and then used by the next line as %1, %2 and so
// on, so their order must follow the template. A false from line or centred stops the report at
// once, and RPTCOV turns that into status 1.
bool report(CText name, const Working& w) {
  const CoverRecord& r = rec();
  auto I = [&](int k) { return r.ints[std::size_t(k - 1)]; };
  // 0 means no polygons, 1 preliminary polygons and 2 polygons with topology.
  int32_t state = I(27);
  std::string title = std::string(I(16) == 1 ? "Description of SINGLE precision coverage "
                                             : "Description of DOUBLE precision coverage ") +
                      Field::str(name);
  if (!centred(title) || !line(" ") || !centred("FEATURE CLASSES") || !line(" ")) return false;
  if (!line("                                    Number of  Attribute     Spatial") ||
      !line("Feature Class          Subclass     Features   data (bytes)  Index?   Topology?") ||
      !line("-------------          --------     ---------  ------------  -------  ---------"))
    return false;
  bool any = false;
  // Either features or table bytes are enough for a row, so a table without features still shows.
  if (I(1) > 0 || I(9) > 0) {
    MESINT(I(1)), text(bytesField(I(9))), text(yes(I(22)));
    if (!line("ARCS                               %1,-10%%2%      %3%")) return false;
    any = true;
  }
  int32_t polyBytes = I(8) > 0 ? I(8) : 0;
  if (I(4) > 0 || polyBytes > 0) {
    MESINT(I(4)), text(bytesField(polyBytes)), text(yes(I(23)));
    if (state == 1) {
      text("Preliminary");
      if (!line("POLYGONS                           %1,-10%%2%      %3%    %4,11%")) return false;
    } else {
      text(state == 2 ? "Yes" : "   ");
      if (!line("POLYGONS                           %1,-10%%2%      %3%      %4%")) return false;
    }
    any = true;
  }
  if (I(2) > 0 || I(20) > 0) {
    MESINT(I(2)), text(bytesField(I(20))), text("   ");
    if (!line("NODES                              %1,-10%%2%      %3%")) return false;
    any = true;
  }
  // Points are a feature class only while there are no polygons; otherwise the same count appears
  // under the secondary features as polygon labels.
  if ((I(6) > 0 || I(10) > 0) && state == 0) {
    MESINT(I(6)), text(bytesField(I(10))), text(yes(I(21)));
    if (!line("POINTS                             %1,-10%%2%      %3%")) return false;
    any = true;
  }
  for (std::size_t i = 0; i < w.annos.size(); ++i) {
    const Subclass& s = w.annos[i];
    // The class title stands on the first row alone; later subclasses get a blank in its place.
    text(i == 0 ? "ANNOTATIONS" : ""), text(s.blank ? "(blank)" : s.name), MESINT(s.count),
        text(bytesField(s.bytes)), text(yes(s.index));
    if (!line("%1,11%     %2,-15%    %3,-10%%4,-10%      %5,3%")) return false;
    any = true;
  }
  if (!w.routes.empty() || !w.sections.empty()) {
    // Marks sections already paired, so that each is printed once even if route names repeat after
    // being cut to 15 characters.
    std::vector<bool> used(w.sections.size(), false);
    bool first = true;
    auto row = [&](const std::string& n, const std::string& counts, const std::string& bytes) {
      text(first ? "ROUTES/SECTIONS" : std::string(15, ' ')), text(n), text(right(counts, 14)),
          text(right(bytes, 10));
      first = false;
      return line("%1,15% %2,-15%%3,-14%%4,-10%");
    };
    for (const Subclass& rt : w.routes) {
      // Counts and bytes are route/section pairs: 12 routes with 30 sections of the same name
      // print 12/30, and without such sections 12/0.
      std::string counts = std::to_string(rt.count) + "/0", bytes = std::to_string(rt.bytes) + "/0";
      for (std::size_t k = 0; k < w.sections.size(); ++k)
        if (!used[k] && w.sections[k].name == rt.name) {
          used[k] = true;
          counts = std::to_string(rt.count) + "/" + std::to_string(w.sections[k].count);
          bytes = std::to_string(rt.bytes) + "/" + std::to_string(w.sections[k].bytes);
          break;
        }
      if (!row(rt.name, counts, bytes)) return false;
    }
    // Sections that no route claimed come last, with 0 on the route side; those with no records
    // are left out.
    for (std::size_t k = 0; k < w.sections.size(); ++k)
      if (!used[k] && w.sections[k].count != 0 &&
          !row(w.sections[k].name, "0/" + std::to_string(w.sections[k].count),
               "0/" + std::to_string(w.sections[k].bytes)))
        return false;
    any = true;
  }
  for (std::size_t i = 0; i < w.regions.size(); ++i) {
    const Subclass& s = w.regions[i];
    text(i == 0 ? "REGIONS" : ""), text(s.name), MESINT(s.count), MESINT(s.bytes);
    bool ok = true;
    // Each state has its own template because the index and topology columns differ: preliminary
    // regions show no index answer, and state 0 shows neither column.
    if (s.state == 1) text("Preliminary"), ok = line("%1,7%         %2,-15%    %3,-10%%4,-10%             %5,11%");
    else if (s.state == 2)
      text(yes(s.index)), text("Yes"), ok = line("%1,7%         %2,-15%    %3,-10%%4,-10%      %5,3%      %6,3%");
    else ok = line("%1,7%         %2,-15%    %3,-10%%4,-10%");
    if (!ok) return false;
    any = true;
  }
  if (!any && !line("Coverage has no Feature Classes.")) return false;

  if (!line(" ") || !centred("SECONDARY FEATURES") || !line(" ")) return false;
  bool secondary = false;
  // A line left out counts as success, so the callers can stop on false, which then means only
  // that output ended.
  auto count = [&](bool cond, int32_t v, const char* templ) {
    if (!cond) return true;
    secondary = true;
    MESINT(v);
    return line(templ);
  };
  if (!count(I(5) > 0, I(5), "Tics                               %1,-10%")) return false;
  if (!count(I(3) > 0, I(3), "Arc Segments                       %1,-10%")) return false;
  if (state != 0 && I(6) > 0) {
    secondary = true;
    MESINT(I(6)), text(yes(I(21)));
    if (!line("Polygon Labels                     %1,-10%                %2%")) return false;
  }
  if (!count(I(12) > 0, I(12), "Links                              %1,-10%")) return false;
  if (w.addrCount > 0) {
    secondary = true;
    MESINT(w.addrCount), MESINT(w.addrBytes);
    if (!line("Geocoded Addresses                 %1,-10%%2,-10%")) return false;
  }
  if (w.turnCount > 0) {
    secondary = true;
    MESINT(w.turnCount), MESINT(w.turnBytes);
    if (!line("Network Turntable                  %1,-10%%2,-10%")) return false;
  }
  if (!secondary && !line("Coverage has no Secondary Features.")) return false;

  if (!line(" ") || !centred("TOLERANCES") || !line(" ")) return false;
  // The marks are 8-character texts.
  auto mark = [](const char* m) {
    Chars<8> f(m);
    MESCHR(f, 8);
  };
  MESDBL(r.doubles[0], 4), mark(w.marks[0]), MESDBL(r.doubles[1], 4), mark(w.marks[1]);
  if (!line("Fuzzy   =      %1,-16% %2,10% Dangle  =      %3,-16% %4,10%")) return false;
  if (!line(" ") || !centred("COVERAGE BOUNDARY") || !line(" ")) return false;
  MESDBL(r.doubles[2], 2), MESDBL(r.doubles[4], 2);
  if (!line("Xmin = %1,-24%            Xmax = %2,-24%")) return false;
  MESDBL(r.doubles[3], 2), MESDBL(r.doubles[5], 2);
  if (!line("Ymin = %1,-24%            Ymax = %2,-24%")) return false;
  if (!line(" ") || !centred("STATUS") || !line(" ")) return false;
  bool preliminaryRegion = std::any_of(w.regions.begin(), w.regions.end(), [](const Subclass& s) { return s.state == 1; });
  // One status line is printed, and the tests go by rank: the edited flag first, then preliminary
  // regions, then preliminary polygons. A new case must be placed with that order in mind.
  if (I(11) && w.share > 0) {
    MESINT(w.share);
    return line("Coverage is %1%% covered by edit masks, BUILD or CLEAN to restore topology");
  }
  if (I(11)) return line("The coverage has edit masks, use BUILD or CLEAN to restore topology");
  if (preliminaryRegion)
    return line(state == 1 ? "Use BUILD or CLEAN to create Topology from Preliminary POLYGONS or REGIONS."
                           : "Use BUILD or CLEAN to create Topology from Preliminary REGIONS.");
  if (state == 1) return line("Use BUILD or CLEAN to create Topology from Preliminary POLYGONS.");
  return line("The coverage has not been Edited since the last BUILD or CLEAN.");
}
}  // namespace

void RPTCOV(CText name, const int32_t& print, int32_t& status) {
  CoverRecord& r = rec();
  // Dropped before anything can fail, so every early return leaves the record marked as not
  // described.
  r.described = 0;
  status = 0;
  Chars<128> full;
  ANAME(name, full, 0);
  CHRFLW(full);  // the data set's own name in lower case; its directories keep theirs
  int32_t precision = 0;
  CTYPE(name, precision);
  if (precision == 0) {
    if (print) {
      MESCHR(name);
      NONFTL(Field::of("Coverage %1% not found"));
    }
    status = -1;
    return;
  }
  // The record is changed from here on; a coverage that is not found returns above and leaves the
  // earlier values in place.
  EFILE(r.name, full);
  r.full = full;
  Working w;
  // Slot 0 is unused so that codes index directly; the copy into the record shifts them down by
  // one.
  std::array<int32_t, 28> I{};  // by code, 1-based
  std::array<double, 6> D{};

  int32_t maxNode = 0;
  // Only the printing path obtains maxNode. In a quiet call it stays 0, and so does the node count
  // when there is no node table.
  if (print) CNTARC(name, I[1], I[3], maxNode);
  else QKCNTA(name, I[1], I[3]);
  CNTLAB(name, I[6]);
  std::array<double, 4> box{};
  int32_t st = 0;
  BOXGET(name, box, st);
  // An empty boundary (a coverage without features) reads as zeros.
  if (st == 0 && box[0] <= box[2]) D[2] = box[0], D[3] = box[1], D[4] = box[2], D[5] = box[3];
  {
    const int32_t codes[2] = {1, 4};
    int32_t flags[2] = {0, 0};
    double values[2] = {0, 0};
    TOLGET(name, 2, codes, flags, values, st);
    D[0] = values[0], D[1] = values[1];
    I[14] = flags[0] == 1, I[15] = flags[1] == 1;
    // The report prints V where the tolerance flag is 1 and N otherwise.
    w.marks = {flags[0] == 1 ? "V" : "N", flags[1] == 1 ? "V" : "N"};
  }
  int32_t count = 0, bytes = 0;
  // Only the record length of this table is wanted; count is overwritten later.
  standardTable(name, 2, count, I[9]);
  int32_t patBytes = 0;
  // Area and perimeter of the table's first row decide further down whether the table may stand in
  // for a missing polygon file. They stay 0 if the table, an item or the row cannot be read.
  double area = 0, perimeter = 0;
  bool patFailed = true;
  {
    Chars<128> dir, table;
    Chars<8> user;
    Chars<32> prefix;
    TBLGAV(name, dir, user, prefix);
    TBLNAM(prefix, 1, table);
    int32_t h = 0, n = 0;
    TBLOPN(table, dir, user, 1, h, n, patBytes, st);
    if (st == 0) {
      patFailed = false;
      TblItem ia, ip;
      int32_t ea = 0, ep = 0;
      TBLEXI(h, Field::of("AREA"), ia, ea);
      TBLEXI(h, Field::of("PERIMETER"), ip, ep);
      if (ea == 1 && ep == 1) {
        // At least one byte, so the buffer is never empty even when the record length is 0.
        std::vector<char> buf(static_cast<std::size_t>(std::max(patBytes, 1)), ' ');
        TBLGET(h, 1, buf, st);
        if (st == 0) {
          Chars<64> t;
          int32_t s1 = 0, s2 = 0;
          TBLDEC(buf, patBytes, ia, area, t, s1);
          TBLDEC(buf, patBytes, ip, perimeter, t, s2);
          // Zeroing area makes the later test of both values fail when the perimeter could not be
          // decoded.
          if (s2 != 0) area = 0;
        }
      }
      TBLCLS(h);
    } else {
      patBytes = 0;
    }
  }
  Chars<1> blankSub;
  // Without a node table the highest node number from the arc count serves as the number of nodes.
  if (classTable(name, 4, blankSub, count, bytes)) I[2] = count, I[20] = bytes;
  else I[2] = maxNode, I[20] = 0;
  standardTable(name, 10, w.turnCount, w.turnBytes);
  standardTable(name, 11, w.addrCount, w.addrBytes);

  // Shared by the route and section walks, whose warning text is the same.
  bool warned = false;
  const char* kRouteWarn = "Maximum number of subclasses for routes/sections exceeded./&Only first %1% subclasses are displayed.";
  if (!walk(name, full, 8, kRouteWarn, warned, w.routes, [&](CText sub, Subclass& s) {
        return classTable(name, 8, sub, s.count, s.bytes) || failOpen("Error opening RAT file for subclass %1%.", sub);
      }))
    return status = -1, void();
  if (!walk(name, full, 7, kRouteWarn, warned, w.sections, [&](CText sub, Subclass& s) {
        return classTable(name, 7, sub, s.count, s.bytes) || failOpen("Error opening SEC file for subclass %1%.", sub);
      }))
    return status = -1, void();
  bool regionWarned = false;
  std::array<std::string, 11>& L = r.lists;
  // Cleared before the region and annotation callbacks append to them; the route lists are filled
  // only near the end, once routes and sections can be paired.
  for (auto& l : L) l.clear();
  if (!walk(name, full, 11, "Maximum number of subclasses for regions exceeded./&Only first %1% subclasses are displayed.",
            regionWarned, w.regions, [&](CText sub, Subclass& s) {
              int32_t e = 0, est = 0;
              BINEX2(name, sub, 5, e, est);
              s.index = e == 1;
              if (!classTable(name, 11, sub, s.count, s.bytes))
                return failOpen("Error opening Region PAT file for subclass %1%.", sub);
              // Supplies the 1 or 2 that the report and the region state list use.
              RXPPRL(name, sub, s.state);
              append(L[5], rtrimField(Field::str(sub)));
              append(L[6], std::to_string(s.count));
              append(L[7], std::to_string(s.bytes));
              append(L[8], std::to_string(s.state));
              append(L[10], s.index ? ".TRUE." : ".FALSE.");
              return true;
            }))
    return status = -1, void();
  {
    int32_t h = 0;
    TICOPN(h, name, 1, 1, st);
    // Success is judged by the handle, not by st; without one the tic count stays 0.
    if (h) TICREC(h, I[5]), TICCLS(h);
  }
  bool annoWarned = false;
  if (!walk(name, full, 6, "Maximum number of annotation subclasses exceeded./&Only first %1% subclasses are displayed.",
            annoWarned, w.annos, [&](CText sub, Subclass& s) {
              int32_t e = 0, est = 0;
              BINEX2(name, sub, 4, e, est);
              s.index = e == 1;
              int32_t h = 0, ast = 0;
              ANNOPN(h, name, sub, 1, 1, ast);
              if (!h) return failOpen("Error opening Annotation file for subclass %1%.", sub);
              ANNREC(h, s.count);
              ANNCLS(h);
              // The sum over all the annotation subclasses walked, while s.count is for this one.
              I[7] += s.count;
              int32_t n = 0;
              // The result is ignored on purpose of the count: annotation without an attribute
              // table is valid and shows 0 bytes.
              classTable(name, 6, sub, n, s.bytes);
              // A dash stands for the blank subclass, so the name list keeps in step with the
              // counts and index flags.
              append(L[3], s.blank ? "-" : rtrimField(Field::str(sub)));
              append(L[4], std::to_string(s.count));
              append(L[9], s.index ? ".TRUE." : ".FALSE.");
              return true;
            }))
    return status = -1, void();
  I[25] = static_cast<int32_t>(w.annos.size());
  I[26] = static_cast<int32_t>(w.regions.size());

  // Edit mask and its share of the bounds.
  int32_t edited = 0;
  MSKRD(name, 21, st);
  if (st == 0) {
    edited = 1;
    std::array<double, 4> b{};
    BNDGET(name, b, st);
    // A minimum above the maximum marks empty bounds, for which no share can be computed.
    if (b[0] > b[2]) {
      w.share = 0;
    } else {
      double a = (b[2] - b[0]) * (b[3] - b[1]);
      if (a > 0) {
        // Rounded to the nearest percent: bounds of 10 by 20 give 200, and a mask size of 75 gives
        // 37.5 + 0.5, stored as 38.
        w.share = static_cast<int32_t>(MSKSIZ(name) / a * 100 + 0.5);
        // A share above 100 is dropped to 0, and the report then uses the status line without a
        // percentage.
        if (w.share > 100) w.share = 0;
      } else {
        // Bounds of no area, such as a single point or a straight line along an axis, count as
        // fully covered and avoid a division by zero.
        w.share = 100;
      }
    }
  }
  // Polygons.
  int32_t topology = 1, fromTable = 0, polygons = 0;
  {
    int32_t h = 0;
    PALOPN(h, name, 1, 1, st);
    if (h) {
      PALREC(h, polygons);
      PALCLS(h);
    } else if (editedPolygonCount(name, polygons)) {
      // Polygons being edited: the coverage counts as edited, its topology preliminary.
      edited = 1;
    } else {
      topology = 0;
      // A nonzero area and perimeter in the first row are required, so a table that serves plain
      // points is not counted as polygons.
      if (area != 0 && perimeter != 0 && classTable(name, 3, blankSub, count, bytes)) polygons = count, fromTable = 1;
    }
  }
  // The same table describes polygons or points, so its record length goes to code 8 or code 10,
  // not to both.
  if (patBytes != 0) {
    if (topology || fromTable) I[8] = patBytes;
    else I[10] = patBytes;
  }
  // Done after the bytes were assigned, so a polygon file with no records still has its table
  // length under code 8.
  if (polygons == 0) topology = 0;
  I[4] = polygons;
  {
    int32_t h = 0;
    LNKOPN(h, name, 1, 1, st);
    if (h) LNKREC(h, I[12]), LNKCLS(h);
  }
  // Classes 1 to 4 land in codes 21 to 24; the report reads 21 for points and labels, 22 for arcs
  // and 23 for polygons.
  for (int32_t cls = 1; cls <= 4; ++cls) {
    int32_t e = 0, est = 0;
    BINEXI(name, cls, e, est);
    I[static_cast<std::size_t>(20 + cls)] = e == 1;
  }
  I[11] = edited;
  I[13] = topology;
  I[16] = precision;
  int32_t state = 0;
  // A polygon file without edits gives 2; edits, or a count taken from the table, give 1. With
  // neither source the state stays 0.
  if (topology || fromTable) state = edited || fromTable ? 1 : 2;
  // Polygons whose attribute table did not open are preliminary even without edits.
  if (topology && patFailed) state = 1;
  I[27] = state;
  for (int k = 1; k <= 27; ++k) r.ints[std::size_t(k - 1)] = I[std::size_t(k)];
  r.doubles = D;

  // Route systems.
  if (!w.routes.empty() || !w.sections.empty()) {
    // Pairs routes with sections as the report does, so the three lists stay parallel: a route
    // without sections gets "0", and leftover sections get "0" routes.
    std::vector<bool> used(w.sections.size(), false);
    int32_t systems = 0;
    for (const Subclass& rt : w.routes) {
      append(L[0], rt.name);
      append(L[1], std::to_string(rt.count));
      std::string sections = "0";
      for (std::size_t k = 0; k < w.sections.size(); ++k)
        if (!used[k] && w.sections[k].name == rt.name) {
          used[k] = true;
          sections = std::to_string(w.sections[k].count);
          break;
        }
      append(L[2], sections);
      ++systems;
    }
    for (std::size_t k = 0; k < w.sections.size(); ++k)
      if (!used[k] && w.sections[k].count > 0) {
        ++systems;
        append(L[0], w.sections[k].name);
        append(L[1], "0");
        append(L[2], std::to_string(w.sections[k].count));
      }
    r.ints[18] = systems;
  }
  // Raised before printing, so a report that is cut short returns status 1 but leaves a complete
  // record.
  r.described = 1;
  if (print && !report(name, w)) status = 1;
}

int32_t RPTINT(const int32_t& code) {
  // Codes 17 and 18 lie inside the range but are refused like those outside it.
  if (code < 1 || code > 27 || code == 17 || code == 18) badCode("RPTINT");
  return rec().ints[std::size_t(code - 1)];
}
double RPTDBL(const int32_t& code) {
  if (code < 1 || code > 6) badCode("RPTDBL");
  return rec().doubles[std::size_t(code - 1)];
}
void RPTCHR(Text field, const int32_t& code) {
  // Code 1 gives the name made by EFILE and code 2 the full path name.
  if (code < 1 || code > 2) badCode("RPTCHR");
  Field::set(field, (code == 1 ? rec().name : rec().full).view());
}
void RPTCH2(Text field, const int32_t& code) {
  if (code < 1 || code > 11) badCode("RPTCH2");
  Field::set(field, rec().lists[std::size_t(code - 1)]);
}
int32_t RPTQDS() { return rec().described; }
// Only the flag is dropped; the readers still return the old values.
void RPTCLR() { rec().described = 0; }

// Six doubles take 48 bytes, or words 0 to 11, and 25 integers take words 12 to 36, which fills
// the 37. Codes 26 and 27 and the lists are not carried.
void rptCoverPack(std::array<int32_t, 37>& words, std::array<char, 256>& names) {
  const CoverRecord& r = rec();
  std::memcpy(words.data(), r.doubles.data(), 48);
  std::memcpy(words.data() + 12, r.ints.data(), 25 * 4);
  std::memcpy(names.data(), r.name.c.data(), 128);
  std::memcpy(names.data() + 128, r.full.c.data(), 128);
}
void rptCoverUnpack(const std::array<int32_t, 37>& words, const std::array<char, 256>& names) {
  CoverRecord& r = rec();
  std::memcpy(r.doubles.data(), words.data(), 48);
  std::memcpy(r.ints.data(), words.data() + 12, 25 * 4);
  // An unpacked record does not count as described, and its codes 26 and 27 and its lists keep
  // whatever they held before.
  r.described = 0;
  std::memcpy(r.name.c.data(), names.data(), 128);
  std::memcpy(r.full.c.data(), names.data() + 128, 128);
}
