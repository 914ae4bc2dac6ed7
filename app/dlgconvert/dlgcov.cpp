// Action 2, DLG to coverage: creates the coverages, reads the header and the selected category,
// sets boundaries and tics and builds the code tables. A run that fails after creating coverages
// removes them, so no coverage with only part of the category is left behind.
#include <cstring>
#include <string>

#include "app/dlgconvert/dlgconvert.h"
#include "app/dlgconvert/internal.h"
#include "base/afile/afile.h"
#include "platform/gvbase/failpath.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/openreason.h"
#include "platform/gvbase/units.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"

namespace {
// The coverages of the run: name, whether this run created it, its tic handle.
struct Output {
  std::string name;
  bool created = false;
  int32_t tics = 0;
};
struct Run {
  std::vector<Output> outputs;  // coverage, then point and node coverages when named
  int32_t prjUnit = 0;
};
Run& run() {
  static Run r;
  return r;
}

void removeOutputs() {
  Run& r = run();
  if (r.prjUnit) ACLOSE(r.prjUnit);
  r.prjUnit = 0;
  DLG_CLOSEC(dlgcov().channel);
  // Files still open are dropped unwritten at the end of a failed command; the coverages this
  // run created go now.
  for (const Output& o : r.outputs) {
    if (!o.created) continue;
    int32_t st = 0;
    CDELET(Field::of(o.name), st);
  }
  r.outputs.clear();
}

[[noreturn]] void fatalAfterCleanup(const char* templ, CText value) {
  MESCHR(value);
  removeOutputs();
  FATAL(Field::of(templ));
}

// Creates a new coverage with tic and label files, and arcs for the main coverage. An existing
// coverage is never written into: its features would be replaced and its old code tables kept.
void createOutput(CText name, bool withArcs, int32_t& labels, int32_t* arcs) {
  Output o;
  o.name = Field::str(name);
  int32_t exists = 0, st = 0;
  CEXIST(name, exists);
  if (!exists) CCREAT(name, st);
  if (exists || st != 0) {
    std::string why = gvCoverageCreateFailure(name);
    if (!why.empty()) {
      MESCHR(Field::of(why));
      fatalAfterCleanup("Unable to create TIC file for %2%./&%1%.", name);
    }
    fatalAfterCleanup("Unable to create TIC file for %1%.", name);
  }
  o.created = true;
  run().outputs.push_back(o);
  Output& out = run().outputs.back();
  TICOPN(out.tics, name, 2, 0, st);
  if (st != 0) fatalAfterCleanup("Unable to create TIC file for %1%.", name);
  if (withArcs) {
    ARCCRE(*arcs, name, 2, 0, st);
    if (st != 0) fatalAfterCleanup("Unable to create ARC file for %1%.", name);
  }
  LABCRE(labels, name, 2, 0, st);
  if (st != 0) fatalAfterCleanup("Unable to create LAB file for %1%.", name);
}

bool empty(const std::array<double, 4>& b) { return b[0] > b[2]; }
}  // namespace

DlgCovState& dlgcov() {
  static DlgCovState s;
  return s;
}

void dlgAbandon(const char* message) {
  removeOutputs();
  ERROR(Field::of(message));
}

void DLGCOV(int32_t format, CText dlgFile, CText cover, CText pointCover, CText nodeCover,
            int32_t areaOption, double xshift, double yshift, CText category) {
  DlgCovState& s = dlgcov();
  s = DlgCovState{};
  run() = Run{};
  s.format = format;
  s.xshift = xshift;
  s.yshift = yshift;
  BOXEMP(s.coverBox);
  BOXEMP(s.pointBox);
  BOXEMP(s.nodeBox);
  s.pointCover = Field::len(pointCover) > 0;
  s.nodeCover = Field::len(nodeCover) > 0;

  DLG_INITC();
  int32_t st = 0;
  DLG_OPENC(s.channel, dlgFile, format == 1 ? 144 : 80, st);
  if (st == -2) {
    // The file is of the other format: nothing is created, and the run fails so that no
    // caller takes the coverage for converted.
    DLG_CLOSEC(s.channel);
    INFORM(Field::of(format == 1 ? "DLG OPTIONAL format file detected."
                                 : "DLG STANDARD format file detected."));
    MESCHR(dlgFile);
    ERROR(Field::of(format == 1 ? "%1% is not a DLG file in standard format."
                                : "%1% is not a DLG file in optional format."));
  }
  // A directory opens for reading here, but no record reads from it.
  std::string unreadable = st == 0 ? gvOpenReasonTyped(Field::view(dlgFile)) : gvOpenFailure(Field::view(dlgFile));
  if (st == 0 && !unreadable.empty()) DLG_CLOSEC(s.channel);
  if (st != 0 || !unreadable.empty()) {
    MESCHR(dlgFile);
    MESCHR(Field::of(unreadable));
    FATAL(Field::of("Unable to open DLG file %1%,/&%2%"));
  }
  gvOnFailure(&removeOutputs);  // a signal ends the run through the same cleanup
  createOutput(cover, true, s.labels, &s.arcs);
  if (s.pointCover) createOutput(pointCover, false, s.pointLabels, nullptr);
  if (s.nodeCover) createOutput(nodeCover, false, s.nodeLabels, nullptr);

  Chars<128> prjPath;
  PRJPTH(cover, 1, prjPath, st);
  if (st == 0) ACREAT(run().prjUnit, prjPath, st);
  if (st != 0) {
    run().prjUnit = 0;
    fatalAfterCleanup("Unable to create projection file %1%.", prjPath);
  }
  HEADER(format, category, run().prjUnit, st);
  if (st != 0) {
    std::string why = gvTakeReason();
    MESCHR(dlgFile);
    MESCHR(Field::of(why));
    removeOutputs();
    ERROR(Field::of(why.empty() ? " " : "The DLG file %1% cannot be converted: %2%."));
  }
  int err = 0;
  gvUnitFinish(run().prjUnit, err);
  ACLOSE(run().prjUnit);
  run().prjUnit = 0;
  if (err != 0) {
    MESCHR(prjPath);
    MESCHR(Field::of(std::strerror(err)));
    NONFTL(Field::of("Unable to write projection file %1%: %2%"));
    dlgAbandon(" ");
  }
  if (s.pointCover) PRJCPY(cover, pointCover, st);

  NODES(format);
  AREAS(format, areaOption);
  LINES(format, st);
  if (st != 0) dlgAbandon("Error reading LINE data.");

  struct Written {
    CText name;
    std::array<double, 4>* box;
  };
  std::vector<Written> written = {{cover, &s.coverBox}};
  if (s.pointCover) written.push_back({pointCover, &s.pointBox});
  if (s.nodeCover) written.push_back({nodeCover, &s.nodeBox});
  for (const Written& w : written) {
    if (empty(*w.box)) continue;  // nothing of this kind was read: the boundary stays empty
    BOXSET(w.name, *w.box, st);
    if (st != 0) fatalAfterCleanup("Unable to set %1%'s BND.", w.name);
  }

  bool ticsZero = true;
  for (const auto& t : s.tics)
    if (t.x != 0 || t.y != 0) ticsZero = false;
  if (ticsZero) {
    std::array<double, 4> b = s.pointBox;
    BOXMAX(s.coverBox, b);
    if (!empty(b)) s.tics = {{1, b[2], b[1]}, {2, b[0], b[1]}, {3, b[0], b[3]}, {4, b[2], b[3]}};
  }
  for (const Output& o : run().outputs)
    for (const auto& t : s.tics) TICWT(o.tics, t.id, t.x, t.y, st);

  // Closing writes the feature files; one that cannot be written fails the run.
  bool good = true;
  for (Output& o : run().outputs) {
    good = gvFeatClose(o.tics) && good;
    o.tics = 0;
  }
  for (int32_t h : {s.arcs, s.labels, s.pointLabels, s.nodeLabels})
    if (h) good = gvFeatClose(h) && good;
  DLG_CLOSEC(s.channel);
  if (!good) dlgAbandon("Unable to write the coverage's features.");
  ATTRBT(cover, pointCover, nodeCover);
  // The coverages stay named for the failure path until the command ends: a table or feature
  // file that cannot be written at the end still takes them away.
  std::vector<Output> made = std::move(run().outputs);
  run() = Run{};
  run().outputs = std::move(made);
}
