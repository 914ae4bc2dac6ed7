// Start, end and session sections of the feature library. The coverage section holds the
// current coverage name as a text; the ISP section one word. Empty content means defaults.
#include "platform/gvfeat/session.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/session.h"
#include "platform/gvbase/toplevel.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/dbstore.h"

namespace {
constexpr int32_t kSecRelate = 8;

std::vector<void (*)()>& endHooks() {
  static std::vector<void (*)()> h;
  return h;
}

[[noreturn]] void damaged(const char* routine) {
  MESRTN(Field::of(routine));
  MESCHR(Field::of(routine));
  FATAL("Cannot read session state (%1%)");
}
}  // namespace

FeatSession& gvFeatSession() {
  static FeatSession s{};
  return s;
}

// The database link starts with the library and ends after the files are in place.
void FEATINIT(int32_t& status) {
  gvfeat::dbStoreRegister();
  if (auto init = CALL_GetFeat<kFeatDbInit>()) init();
  const char* parent = gvDbParentKey();
  if (*parent)
    if (auto attach = CALL_GetFeat<kFeatDbParent>()) attach(Field::of(parent));
  status = 0;
}

void FEATEND(int32_t& status) {
  // A hook may register another; run each once, in order.
  auto hooks = endHooks();
  endHooks().clear();
  for (auto h : hooks) h();
  // Open feature files and tables are written and put in place (dropped after an error end).
  status = gvfeatEnd() ? 0 : -1;
  if (auto shutdown = CALL_GetFeat<kFeatDbShutdown>()) shutdown();
}

void MIXINT() {}

void gvFeatAtEnd(void (*hook)()) {
  for (auto h : endHooks())
    if (h == hook) return;
  endHooks().push_back(hook);
}

void CSND() {
  std::vector<int32_t> w;
  gvPackText(gvFeatSession().coverage, w);
  gvWriteSection(kSecCoverage, w);
}

void CRCV() {
  std::vector<int32_t> w;
  if (gvReadSection(kSecCoverage, w) != 0) damaged("CRCV");
  auto& s = gvFeatSession();
  s.coverage[0] = '\0';
  if (w.empty()) return;
  std::string name;
  std::size_t pos = 0;
  if (gvUnpackText(w, pos, name) != 0 || pos != w.size() || name.size() >= sizeof s.coverage)
    damaged("CRCV");
  std::memcpy(s.coverage, name.c_str(), name.size() + 1);
}

void ISPSND() { gvWriteSection(kSecIsp, {gvFeatSession().isp}); }

void ISPRCV() {
  std::vector<int32_t> w;
  if (gvReadSection(kSecIsp, w) != 0 || w.size() > 1) damaged("ISPRCV");
  gvFeatSession().isp = w.empty() ? 0 : w[0];
}

void RELSND() { gvWriteSection(kSecRelate, {}); }

CallTable* FEAT_Call(int32_t) { return gvCallFamily("feature"); }
