// The class of a coverage: a short text naming where its features came from ("DXF"), kept in
// the coverage directory's "class.adf" file ("class" in a PRE-7.0 coverage).
#include <string>

#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/handles.h"
#include "platform/gvfeat/store.h"

void COVCLA(CText name, CText cls) {
  std::string dir = gvfeat::covOf(name);
  if (!gvfeat::isCoverage(dir)) return;
  std::string text = gvfeat::trimmed(cls) + "\n";
  gvfeat::writeAtomic(gvCoverageFile(dir, "class"), gvfeat::Bytes(text.begin(), text.end()));
}
