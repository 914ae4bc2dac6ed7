// Display lists (see displist.h): layer listings and states, selections, dirty map windows,
// the units, and the default routines of the absent capture module and map display.
#include "graphics/win32/driver/displist.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "gavlib/mapsys/mapsys.h"
#include "platform/gvbase/messages.h"

namespace {
// The one state of the module, which the drawing reaches through dlState. It owns only the dirty
// array; the layer list belongs to the caller and is not freed here.
DlState S;

void noSelections(FeatureTree*, int32_t) { SetAllSelections(); }
void noSelect(FeatureTree*, int32_t) { SelectFeature(); }
void noQuery(FeatureTree*, int32_t, const int32_t*) { WindowQuery(); }
FeatureTree* noTree(FeatureTree*, int32_t) {
  CreateSingleFeatureTree();
  return nullptr;
}
void noFree(FeatureTree*) { FreeFeatureTree(); }
void noError(const char*) { ErrorMessage(); }
// The two names are not passed on: DUMSL2 gets zeros in their place, with the class and the
// caller's two counters.
void noCounts(const char*, int32_t cls, const char*, int32_t& selected, int32_t& total) {
  int32_t name = 0, subclass = 0, c = cls;
  DUMSL2(name, c, subclass, selected, total);
}
int32_t noNext() {
  int32_t id = 0;
  DUMSL0(id);
  return id;
}
int32_t noQuestion(int32_t n) { return dumcanC(n); }
int32_t noSelectWindow(int32_t window) { return dumkurC(window, 0); }
void noTransform(int32_t value) { DUMTR2(value); }
void noExtent(int32_t, double extent[4]) {
  int32_t a = 0;
  getmape_(a);
  for (int i = 0; i < 4; ++i) extent[i] = 0;
}

const DlServices kDefault{noSelections, noSelect, noQuery,  noTree,         noFree,      noError,
                          noCounts,     noNext,   noQuestion, noSelectWindow, noTransform, noExtent};
// A copy of the whole table, so the caller's own need not live on. The routines are called without
// a null check, so a replacement must fill every member.
DlServices services = kDefault;

constexpr const char* kClassNames[] = {"", "POINT", "ARC", "POLY", "NODE", "", "ANNO", "", "", "", "", "REGION"};

// Stops at the NUL or at the field's 129 bytes, so a name that fills its field is still compared
// within bounds.
bool same(const char* a, const char* b) { return std::strncmp(a, b, kDlNameLength) == 0; }

// The layer's entry: "id name class[.subclass][ state]" plus the comma of the listings.
std::string entry(const DisplayLayer& l, bool withState) {
  // Large enough for the longest entry: two names cut to 128, an id of up to 11 characters, the
  // class name, the state and the separators come to 280.
  char buffer[512];
  const char* state = l.state ? "ON" : "OFF";
  int n;
  if (l.subclass[0])
    n = withState ? std::snprintf(buffer, sizeof buffer, "%d %.128s %s.%.128s %s", l.id, l.name,
                                  dlClassName(l.featureClass), l.subclass, state)
                  : std::snprintf(buffer, sizeof buffer, "%d %.128s %s.%.128s", l.id, l.name,
                                  dlClassName(l.featureClass), l.subclass);
  else
    n = withState ? std::snprintf(buffer, sizeof buffer, "%d %.128s %s %s", l.id, l.name, dlClassName(l.featureClass),
                                  state)
                  : std::snprintf(buffer, sizeof buffer, "%d %.128s %s", l.id, l.name, dlClassName(l.featureClass));
  return n > 0 ? std::string(buffer) : std::string();
}

// The display itself is a list head: its own id, name and state are not used, and the layers begin
// at its next.
DisplayLayer* firstLayer() { return S.display ? S.display->next : nullptr; }

void list(char* text, size_t size, bool visibleOnly) {
  // Must come first, since a size of 0 would make size - 1 wrap round and leave no byte for the
  // NUL.
  if (!text || size == 0) return;
  size_t at = 0;
  text[0] = '\0';
  for (DisplayLayer* l = firstLayer(); l; l = l->next) {
    if (visibleOnly && l->state == 0) continue;
    std::string e = entry(*l, !visibleOnly) + ",";
    // at stays at or below size - 1, which keeps one byte for the NUL. With size 10, "1 a ARC,"
    // takes 8, so room is 1 and the next entry leaves just its "2".
    size_t room = size - 1 - at;
    size_t n = std::min(room, e.size());
    std::memcpy(text + at, e.data(), n);
    at += n;
    text[at] = '\0';
    if (n < e.size()) return;
  }
}

void print(bool visibleOnly) {
  for (DisplayLayer* l = firstLayer(); l; l = l->next) {
    if (visibleOnly && l->state == 0) continue;
    // One line of at most 255 characters.
    std::string e = entry(*l, !visibleOnly).substr(0, 255);
    informC(e.c_str());
  }
  std::fflush(stdout);
}

// The first coverage of the layer with that name and subclass.
DisplayCoverage* coverageOf(DisplayLayer& l, const char* name, const char* subclass) {
  for (DisplayCoverage* c = l.coverages; c; c = c->next)
    if (same(c->name, name) && same(c->subclass, subclass)) return c;
  return nullptr;
}

// Clears the tree, then switches on the listed ids. nextSelected takes no coverage, so the
// selectionCounts call for this coverage must come just before. The id 0 ends the list.
void selectListed(FeatureTree* tree) {
  services.setAllSelections(tree, 0);
  for (int32_t id = services.nextSelected(); id != 0; id = services.nextSelected()) services.selectFeature(tree, id);
}

int32_t toUnit(double v, double origin) {
  double u = (v - origin) * S.scale;
  // The cast of a NaN or of a value outside int32_t is undefined, so the first becomes 0 and
  // finite values are clamped below. The cast cuts towards zero: 7.5 gives 7.
  if (!std::isfinite(u)) return 0;
  return static_cast<int32_t>(std::fmax(-2147483648.0, std::fmin(2147483647.0, u)));
}
}  // namespace

const DlServices& dlDefaultServices() { return kDefault; }
void dlSetServices(const DlServices& s) { services = s; }
const DlServices& dlServices() { return services; }
DlState& dlState() { return S; }
void dlResetState() {
  // Must come before S is overwritten, which would lose the only pointer to the array.
  delete[] S.dirty;
  S = DlState{};
  services = kDefault;
}

const char* dlClassName(int32_t cls) {
  if (cls < 0 || cls >= static_cast<int32_t>(std::size(kClassNames))) return "";
  return kClassNames[cls];
}

void dlSetDisplay(DisplayLayer* display) { S.display = display; }
// Only the lower corner is kept, as the origin of toUnit; the upper one is ignored.
void dlSetExtent(double x0, double y0, double, double) {
  S.x0 = x0;
  S.y0 = y0;
}
void dlSetScale(double s) { S.scale = s; }
int32_t dlSetResolution(int32_t percentage) { return S.resolution = percentage; }
int32_t dlGetResolution(int32_t& percentage) { return percentage = S.resolution; }

void dlListLayers(char* text, size_t size) { list(text, size, false); }
void dlListVisibleLayers(char* text, size_t size) { list(text, size, true); }
void dlPrintLayers() { print(false); }
void dlPrintVisibleLayers() { print(true); }

void dlSetAllLayersState(int32_t state) {
  for (DisplayLayer* l = firstLayer(); l; l = l->next) l->state = state;
}

// Only the first layer with the id is changed. The state is stored as given, and nothing is
// redrawn or marked dirty.
void dlSetLayerState(int32_t id, int32_t state, int32_t& status) {
  for (DisplayLayer* l = firstLayer(); l; l = l->next)
    if (l->id == id) {
      l->state = state;
      status = 0;
      return;
    }
  status = -1;
}

void dlLayerExists(int32_t id, int32_t& status) {
  for (DisplayLayer* l = firstLayer(); l; l = l->next)
    if (l->id == id) {
      status = 0;
      return;
    }
  status = -1;
}

// Hidden layers are included, so their trees are ready when they are turned on.
void dlSelectAll() {
  for (DisplayLayer* l = firstLayer(); l; l = l->next)
    for (DisplayCoverage* c = l->coverages; c; c = c->next) services.setAllSelections(c->tree, 1);
}

void dlSelectAllInCoverage(const char* name, int32_t, int32_t cls, const char* subclass, int32_t) {
  if (!name || !subclass) return;
  for (DisplayLayer* l = firstLayer(); l; l = l->next) {
    // The selection class decides here, not the feature class. The search goes on after a hit,
    // since several layers may show the same coverage.
    if (l->selectionClass != cls) continue;
    if (DisplayCoverage* c = coverageOf(*l, name, subclass)) services.setAllSelections(c->tree, 1);
  }
}

void dlApplySelections() {
  for (DisplayLayer* l = firstLayer(); l; l = l->next)
    for (DisplayCoverage* c = l->coverages; c; c = c->next) {
      // Zeros stand if the routine writes nothing, and a total of 0 then shows all features.
      // Otherwise 10 of 10 also shows all, and 3 of 10 only those three.
      int32_t selected = 0, total = 0;
      services.selectionCounts(c->name, l->selectionClass, l->subclass, selected, total);
      // An empty selection of a non-empty set shows everything here.
      if (total == 0 || (selected == total && selected > 0) || (selected == 0 && total > 0))
        services.setAllSelections(c->tree, 1);
      else
        selectListed(c->tree);
    }
}

void dlApplyCoverageSelection(const char* name, int32_t, int32_t cls, const char* subclass, int32_t) {
  if (!name || !subclass) return;
  for (DisplayLayer* l = firstLayer(); l; l = l->next) {
    if (l->selectionClass != cls) continue;
    DisplayCoverage* c = coverageOf(*l, name, subclass);
    if (!c) continue;
    int32_t selected = 0, total = 0;
    services.selectionCounts(name, cls, subclass, selected, total);
    // Same cases as dlApplySelections except for 0 of 10, which hides the whole coverage here.
    if (total == 0 || (selected == total && selected > 0))
      services.setAllSelections(c->tree, 1);
    else if (selected == 0 && total > 0)
      services.setAllSelections(c->tree, 0);  // nothing of this coverage is shown
    else
      selectListed(c->tree);
  }
}

// Draws one feature through a temporary tree. Both classes of the layer must match, its state is
// not looked at, and the first layer that holds the coverage ends the search even if no tree could
// be made.
void dlDrawCoverage(const char* name, int32_t, int32_t cls, const char* subclass, int32_t, int32_t feature) {
  if (!name || !subclass) return;
  for (DisplayLayer* l = firstLayer(); l; l = l->next) {
    if (l->featureClass != cls || l->selectionClass != cls) continue;
    DisplayCoverage* c = coverageOf(*l, name, subclass);
    if (!c) continue;
    FeatureTree* single = services.createSingleFeatureTree(c->tree, feature);
    if (single) {
      // The first window with a root is enough; the others are not drawn.
      for (int32_t w = 0; w < single->windows; ++w)
        if (single->perWindow && single->perWindow[w].root) {
          dlRedrawTree(single->perWindow[w].root, cls, 0);
          break;
        }
      services.freeFeatureTree(single);
    }
    return;
  }
}

void dlInitWindowFlags() {
  int32_t n = services.question(1);
  delete[] S.dirty;
  // Cleared before the allocation, so that a throwing new leaves no dangling pointer in S.
  S.dirty = nullptr;
  S.dirtyCount = 0;
  if (n < 0) n = 0;
  // Windows are numbered from 1, so slot 0 is spare and n windows need n + 1 flags. The
  // parentheses set them all to 0.
  S.dirty = new int16_t[static_cast<size_t>(n) + 1]();
  S.dirtyCount = n;
  dlMarkWindowsDirty();
}

void dlMarkWindowsDirty() {
  // All answers are taken before the marking, because mark selects other windows and the current
  // one must be known to be restored at the end.
  int32_t count = services.question(1), current = services.question(2), c3 = services.question(3),
          c4 = services.question(4);
  if (!S.dirty) return;
  auto mark = [&](int32_t w) {
    // The count is asked anew and may exceed the array made by dlInitWindowFlags. This also drops
    // window 0, which the default routines give as the current one.
    if (w < 1 || w > S.dirtyCount) return;
    // question(6) is asked after the selection because it takes no window number. Flags are only
    // set here, not cleared.
    if (services.selectWindow(w) == 0 && services.question(6) == 1) S.dirty[w] = 1;
  };
  if (c4 != 1 && c3 != 0)
    for (int32_t w = 1; w <= count; ++w) mark(w);
  else
    mark(current);
  // Hands back the third answer as read before the loop, then selects the window that was current
  // on entry.
  services.transform(c3);
  services.selectWindow(current);
}

void dlQueryWindow(int32_t window, const double extent[4]) {
  // The extent comes x first, the box goes out y first, as in DisplayItem. With origin (100, 200)
  // and scale 10, {101, 202, 103, 205} becomes {20, 10, 50, 30}. The origin and scale must be set
  // before; at the initial scale of 0 every side is 0.
  const int32_t box[4] = {toUnit(extent[1], S.y0), toUnit(extent[0], S.x0), toUnit(extent[3], S.y0),
                          toUnit(extent[2], S.x0)};
  for (DisplayLayer* l = firstLayer(); l; l = l->next)
    for (DisplayCoverage* c = l->coverages; c; c = c->next) services.windowQuery(c->tree, window, box);
}
