// Each class is dropped by the table of its files: attribute table first, then topology, then
// (with the geometry flag) geometry and index files. Every file removed is named in the report
// line of its class; the first removal that fails ends the operation.
#include "commands/dropfeatures/dropfeatures.h"

#include <array>
#include <string>

#include "platform/gvbase/featclass.h"
#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/oplog.h"
#include "platform/gvbase/text.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tablo.h"

namespace {
constexpr int32_t kFailed = -10;
// These values are the class codes the list and existence calls take, so they must stay as they
// are. 10 has no class here, and DROPFEATURES rejects it.
enum : int32_t { kPoints = 1, kArcs = 2, kPolys = 3, kNodes = 4, kTics = 5, kAnno = 6, kSections = 7,
                 kRoutes = 8, kLinks = 9, kRegions = 11 };

// One drop: the coverage, the subclass, the dropped list and the first failure.
struct Drop {
  CText cov;
  std::string sub;
  // The result of CFCEXI or the list entry for this class. A value of 2 is what lets table()
  // delete an attribute table; other values make it succeed without touching anything.
  int32_t exist = 0;
  bool geometry = false;
  std::string dropped;

  // Each name gets a leading comma, so AAT then ARC gives ",AAT,ARC"; report() strips the first
  // character.
  void add(const std::string& name) { dropped += "," + name; }
  // Queues the subclass name for %1% before the message is issued. The constant false lets callers
  // return the failure directly and stop their && chains.
  bool fail(const char* text) {
    if (!sub.empty()) MESCHR(Field::of(sub));
    NONFTL(Field::of(text));
    return false;
  }
  // Deletes a class table; true when done or there was none.
  bool table(int32_t cls, const char* shortName, const char* text, bool withSub) {
    if (exist != 2) return true;
    int32_t st = 0;
    TBLDAT(cov, cls, Field::of(withSub ? sub : std::string()), 1, st);
    if (st != 0) return fail(text);
    add(std::string(shortName) + (withSub ? sub : std::string()));
    return true;
  }
  // An index file by name code (subclass files through FNAME).
  bool index(int32_t code, const char* shortName, const char* text, bool withSub = false) {
    Chars<256> path;
    if (withSub) FNAME(cov, Field::of(sub), path, code);
    else ANAME(cov, path, code);
    // An empty path, or a nonzero status from MEXIST below, counts as nothing to delete and is a
    // success, so a missing index does not stop the drop.
    if (path.str().empty()) return true;
    int32_t st = 0;
    MEXIST(path, st);
    if (st != 0) return true;
    ADELET(path, st);
    if (st != 0) return fail(text);
    add(std::string(shortName) + (withSub ? sub : std::string()));
    return true;
  }
  // Takes the existence test and the deletion as callables, because the library routines differ in
  // their arguments. An absent file is a success and adds no name to the report.
  template <class Exists, class Del>
  bool file(Exists exists, Del del, const char* shortName, const char* text) {
    int32_t e = 0, st = 0;
    exists(e);
    if (!e) return true;
    del(st);
    if (st != 0) return fail(text);
    add(shortName);
    return true;
  }
  // The index is tried even when the label file is absent, but not after a failed label deletion.
  bool labels() {
    return file([&](int32_t& e) { LABEXI(cov, e); }, [&](int32_t& s) { LABDEL(cov, s); }, "LAB",
                "Error deleting label file") &&
           index(46, "XBN", "Error deleting label index file");
  }
  // Arcs and their index, unless another class still uses arc geometry.
  bool arcs(bool inUse, const char* note) {
    if (inUse) {
      INFORM(Field::of(note));
      return true;
    }
    return file([&](int32_t& e) { ARCEXI(cov, e); }, [&](int32_t& s) { ARCDEL(cov, s); }, "ARC",
                "Error deleting arc file") &&
           index(47, "ABN", "Error deleting arc index file");
  }
};

int32_t classExists(CText cov, int32_t cls) {
  int32_t r = 0;
  CFCEXI(cov, cls, Field::of(""), r);
  return r;
}
// Reading one entry is enough: the list is opened for this class, and an entry of another kind
// means there are no more. A list that cannot be opened counts as having no subclass.
bool hasSubclass(CText cov, int32_t cls) {
  int32_t list = 0, st = 0;
  COPEN(list, cov, cls, st);
  if (st != 0) return false;
  int32_t kind = 0, exist = 0;
  Chars<128> name;
  CENTRY(list, kind, name, 128, exist);
  CCLOSE(list);
  return kind == cls;
}
// Arc geometry is in use by the other classes of the coverage.
bool arcsInUse(CText cov, int32_t dropping) {
  bool polys = classExists(cov, kPolys) >= 1, arcAat = classExists(cov, kArcs) == 2,
       nodeNat = classExists(cov, kNodes) == 2;
  bool used = false;
  switch (dropping) {
    case kArcs: used = polys || nodeNat; break;
    case kPolys: used = arcAat || nodeNat; break;
    case kNodes: used = arcAat || polys; break;
    default: used = arcAat || nodeNat || polys; break;
  }
  // Sections, routes and regions count whichever class is being dropped, so dropping one section
  // subclass keeps the arcs while another is still listed.
  return used || hasSubclass(cov, kSections) || hasSubclass(cov, kRoutes) || hasSubclass(cov, kRegions);
}

// Replaces every region subclass's RXP file by an empty one, stopping at the first without.
bool emptyRegions(Drop& d) {
  int32_t list = 0, st = 0;
  COPEN(list, d.cov, kRegions, st);
  // No region list to open means there is nothing to empty, which is not a failure.
  if (st != 0) return true;
  bool ok = true;
  for (;;) {
    int32_t kind = 0, exist = 0;
    Chars<128> name;
    CENTRY(list, kind, name, 128, exist);
    if (kind != kRegions) break;
    int32_t e = 0;
    RXPEXI(d.cov, name, e);
    if (!e) break;
    RXPDEL(d.cov, name, st);
    if (st != 0) {
      ok = d.fail("Error deleting RXP file");
      break;
    }
    int32_t h = 0;
    RXPCRE(h, d.cov, name, 1, st);
    if (st != 0) {
      ok = d.fail("Error creating empty RXP file");
      break;
    }
    // Closing straight after creation, with nothing written, is what leaves the file empty.
    RXPCLS(h);
    d.add("RXP" + name.str());
  }
  // Every exit from the loop is a break, so the list is closed after failures too.
  CCLOSE(list);
  return ok;
}

// Runs the deletions of one class in order and returns false at the first failure, which has then
// already been reported. patternMode affects nothing but the blank annotation message.
bool dropClass(int32_t cls, Drop& d, bool patternMode) {
  CText cov = d.cov;
  CText sub = Field::of(d.sub);
  switch (cls) {
    case kPoints:
      return d.table(kPoints, "PAT", "Error deleting point attribute table", false) && (!d.geometry || d.labels());
    case kArcs:
      return d.table(kArcs, "AAT", "Error deleting arc attribute table", false) &&
             (!d.geometry || d.arcs(arcsInUse(cov, kArcs), "Arc geometry not deleted"));
    case kPolys: {
      if (!d.table(kPolys, "PAT", "Error deleting polygon attribute table", false)) return false;
      // Asked before the PAL file goes and the region files are emptied, so the answer describes
      // the coverage as it was found. The arcs themselves are handled last.
      bool inUse = d.geometry && arcsInUse(cov, kPolys);
      if (!d.file([&](int32_t& e) { PALEXI(cov, e); }, [&](int32_t& s) { PALDEL(cov, 1, s); }, "PAL",
                  "Error deleting PAL file"))
        return false;
      if (!emptyRegions(d)) return false;
      if (!d.index(48, "PBN", "Error deleting polygon index file")) return false;
      if (!d.file([&](int32_t& e) { PFFEXI(cov, e); }, [&](int32_t& s) { PALDEL(cov, 2, s); }, "PFF",
                  "Error deleting PFF file"))
        return false;
      if (!d.file([&](int32_t& e) { CNTEXI(cov, e); }, [&](int32_t& s) { CNTDEL(cov, s); }, "CNT",
                  "Error deleting CNT file"))
        return false;
      return !d.geometry || (d.labels() && d.arcs(inUse, "Polygon geometry not deleted"));
    }
    case kNodes:
      return d.table(kNodes, "NAT", "Error deleting node attribute table", false) &&
             (!d.geometry || d.arcs(arcsInUse(cov, kNodes), "Node geometry not deleted"));
    case kAnno:
      // With no table and no geometry flag the steps below would do nothing, so a direct request
      // for the blank subclass is told why. A pattern run passes over it silently.
      if (d.exist != 2 && !d.geometry && !patternMode && d.sub.empty())
        INFORM(Field::of("(blank) annotation does not contain attributes, no files dropped"));
      if (!d.table(kAnno, "TAT", "Error deleting ANNO.%1% attribute table", true)) return false;
      if (!d.geometry) return true;
      // The temporary string behind c_str() lives until the end of the full expression, and add()
      // copies the text before then.
      return d.file([&](int32_t& e) { ANNEXI(cov, sub, e); }, [&](int32_t& s) { ANNDEL(cov, sub, s); },
                    ("TXT" + d.sub).c_str(), "Error deleting ANNO.%1%") &&
             d.index(49, ("TBN" + d.sub).c_str(), "Error deleting annotation index file", true);
    case kSections: {
      if (!d.table(kSections, "SEC", "Error deleting section table for %1%", true)) return false;
      int32_t routes = 0;
      // The route table of the same name goes with the section. It has its own existence test
      // because table() looks at d.exist, which here describes the section.
      CFCEXI(cov, kRoutes, sub, routes);
      if (routes == 2) {
        int32_t st = 0;
        TBLDAT(cov, kRoutes, sub, 1, st);
        if (st != 0) return d.fail("Error deleting route attribute table for %1%");
        d.add("RAT" + d.sub);
      }
      return !d.geometry || d.arcs(arcsInUse(cov, kSections), "Section geometry not deleted");
    }
    case kRoutes:
      return d.table(kRoutes, "RAT", "Error deleting route attribute table for %1%", true) &&
             (!d.geometry || d.arcs(arcsInUse(cov, kRoutes), "Route geometry not deleted"));
    case kLinks:
      return d.file([&](int32_t& e) { LNKEXI(cov, e); }, [&](int32_t& s) { LNKDEL(cov, s); }, "LNK",
                    "Error deleting link file");
    // Both region files go whatever the geometry flag says, and arcs are left alone.
    case kRegions:
      if (!d.table(kRegions, "PAT", "Error deleting region attribute table for %1%", true)) return false;
      return d.file([&](int32_t& e) { PALEXI2(cov, sub, e); }, [&](int32_t& s) { PALDEL2(cov, sub, s); },
                    ("PAL" + d.sub).c_str(), "Error deleting region PAL file for %1%") &&
             d.file([&](int32_t& e) { RXPEXI(cov, sub, e); }, [&](int32_t& s) { RXPDEL(cov, sub, s); },
                    ("RXP" + d.sub).c_str(), "Error deleting region RXP file for %1%");
    default:
      return true;
  }
}

void report(Drop& d) {
  // Needed before substr(1), which throws on an empty string.
  if (d.dropped.empty()) return;
  MESCHR(Field::of(d.dropped.substr(1)));
  MESCHR(d.cov);
  INFORM(Field::of("Dropped %1% from cover %2%"));
  // The same Drop serves every match of a pattern, so names must not carry over to the next class.
  d.dropped.clear();
}
}  // namespace

void DROPFEATURES(CText cov, CText clsText, const int32_t& geometry, int32_t& status) {
  // Set first so that every early return reports failure; only the last line changes it to 0.
  status = kFailed;
  Chars<128> text(Field::view(clsText)), subf;
  CHRFCS(text);
  int32_t code = 0;
  FC2COD(text, code, subf);
  // A negative code marks a subclass pattern: -11 becomes 11, regions. Other negative codes stay
  // negative and fail the range test below.
  bool patternMode = code == -6 || code == -7 || code == -8 || code == -11;
  if (patternMode) code = -code;
  if (code < 1 || code > 11 || code == 10) {
    NONFTL(Field::of("Invalid or unknown feature class"));
    return;
  }
  STALOG(Field::of("DROPFEATURES"));
  int32_t list = 0, st = 0;
  COPEN(list, cov, code, st);
  if (st == -1 || st == -2) {
    MESCHR(cov);
    NONFTL(Field::of(st == -1 ? "Coverage %1% not found." : "Improper access to coverage %1%"));
    return;
  }
  Drop d;
  d.cov = cov;
  d.geometry = geometry == 1;
  bool selected = false;
  if (!patternMode) {
    // A single class needs the list only to show that the coverage can be opened.
    CCLOSE(list);
    int32_t exist = 0;
    CFCEXI(cov, code, subf, exist);
    if (exist == -1) {
      MESCHR(cov);
      NONFTL(Field::of("Coverage %1% not found"));
      return;
    }
    if (exist == 0) {
      MESCHR(Field::view(clsText));
      MESCHR(cov);
      NONFTL(Field::of("Feature class %1% not found in coverage %2%"));
      return;
    }
    if (code == kTics) {
      NONFTL(Field::of("Dropping tics not allowed"));
      return;
    }
    selected = true;
    d.sub = subf.str();
    d.exist = exist;
    if (!dropClass(code, d, false)) return;
    report(d);
  } else {
    for (;;) {
      int32_t kind = 0, exist = 0;
      Chars<128> name;
      CENTRY(list, kind, name, 128, exist);
      if (kind != code) break;
      int32_t m = 1;
      CHRMWD(subf, name, m);
      // CHRMWD leaves 0 in m for a name that matches the pattern.
      if (m != 0) continue;
      selected = true;
      d.sub = name.str();
      d.exist = exist;
      if (!dropClass(code, d, true)) {
        CCLOSE(list);
        return;
      }
      report(d);
    }
    CCLOSE(list);
  }
  // Reached only by a pattern without matches, since a single class sets selected or returns
  // earlier. Status stays -10.
  if (!selected) {
    MESCHR(subf);
    MESCHR(cov);
    WARN(Field::of("No feature classes matching %1% found in coverage %2%"));
    return;
  }
  // The coverage bounds are worked out again after the drop, falling back on BNDGET when BOXCOV
  // fails. If both fail the update is skipped, and a failed BOXSET is reported, but neither
  // changes the final status of 0.
  std::array<double, 4> box{};
  BOXCOV(cov, box, st);
  if (st != 0) BNDGET(cov, box, st);
  if (st == 0) {
    BOXSET(cov, box, st);
    if (st != 0) NONFTL(Field::of("Unable to update BND of coverage"));
  }
  ENDLOG(cov, Field::of("DROPFEATURES"));
  status = 0;
}
