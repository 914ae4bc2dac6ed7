// The upper-case forms of the display-list entries: each turns its text fields into
// NUL-terminated text without trailing blanks, runs the display-list routine, and writes a text
// result back into the caller's field padded with blanks.
#include <string>
#include <vector>

#include "graphics/win32/driver/displist.h"
#include "graphics/win32/driver/entries.h"

namespace {
std::string text(CText field) { return Field::str(field); }

// A listing of at most the field's length, then the field padded with blanks.
void listInto(Text field, void (*listing)(char*, size_t)) {
  std::vector<char> buffer(field.size() + 1, '\0');
  listing(buffer.data(), buffer.size());
  Field::set(field, buffer.data());
}
}  // namespace

int32_t INITTRAVERSEFEATURES(int32_t& window, std::span<const double, 4> extent, int32_t& ignored, int32_t& clear) {
  return InitTraverseFeatures(window, extent.data(), ignored, clear);
}
void DLMARKWINDOWSDIRTY() { dlMarkWindowsDirty(); }
void DLINITWINDOWFLAGS() { dlInitWindowFlags(); }
void DLLISTLAYERS(Text field) { listInto(field, dlListLayers); }
void DLLISTVISIBLELAYERS(Text field) { listInto(field, dlListVisibleLayers); }
void DLPRINTLAYERS() { dlPrintLayers(); }
void DLPRINTVISIBLELAYERS() { dlPrintVisibleLayers(); }
void DLSETALLLAYERSSTATE(int32_t& state) { dlSetAllLayersState(state); }
void DLSETLAYERSTATE(int32_t& id, int32_t& state, int32_t& status) { dlSetLayerState(id, state, status); }
void DLLAYEREXISTS(int32_t& id, int32_t& status) { dlLayerExists(id, status); }
void DLDRAWCOVERAGE(CText name, int32_t& ignored1, int32_t& cls, CText subclass, int32_t& ignored2, int32_t& feature) {
  dlDrawCoverage(text(name).c_str(), ignored1, cls, text(subclass).c_str(), ignored2, feature);
}
int32_t DLSETRESOLUTION(int32_t& percentage) { return dlSetResolution(percentage); }
int32_t DLGETRESOLUTION(int32_t& percentage) { return dlGetResolution(percentage); }
void DLSELECTALL() { dlSelectAll(); }
void DLSELECTALLINCOVERAGE(CText name, int32_t& ignored1, int32_t& cls, CText subclass, int32_t& ignored2) {
  dlSelectAllInCoverage(text(name).c_str(), ignored1, cls, text(subclass).c_str(), ignored2);
}
void DLAPPLYSELECTIONS() { dlApplySelections(); }
void DLAPPLYCOVERAGESELECTION(CText name, int32_t& ignored1, int32_t& cls, CText subclass, int32_t& ignored2) {
  dlApplyCoverageSelection(text(name).c_str(), ignored1, cls, text(subclass).c_str(), ignored2);
}
