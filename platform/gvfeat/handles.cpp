// The table of open feature files: a handle is an index into it (from 1). A file is read whole
// when it opens and written back by rename when a written handle closes; a file made anew
// streams its records into its temporary file as they come.
#include "platform/gvfeat/handles.h"

#include <memory>
#include <vector>

#include "platform/gvbase/files.h"
#include "platform/gvfeat/internal.h"
#include "platform/gvfeat/journal.h"

namespace gvfeat {

namespace {
constexpr std::size_t kMaxHandles = 512;
std::vector<std::unique_ptr<Open>> g_open;
}  // namespace

int32_t openFeat(const std::string& covdir, const std::string& path, const std::string& kind,
                 int32_t mode, bool create, const char* routine, int32_t& status) {
  status = -1;
  if (!isCoverage(covdir)) return 0;
  auto o = std::make_unique<Open>();
  o->cov = covdir;
  if (create) {
    o->f.path = path;
    o->f.kind = kind;
    o->f.precision = coverPrecision(covdir);
    o->write = true;
    o->dirty = true;
    streamFeatFile(o->f);
  } else {
    if (!fileExists(path)) return 0;
    std::string why;
    if (!loadFeatFile(path, kind, o->f, why)) {
      reportDamage(routine, path, why);
      status = -2;
      return 0;
    }
    o->write = mode == 2;
  }
  for (std::size_t i = 0; i < g_open.size(); ++i)
    if (!g_open[i]) {
      g_open[i] = std::move(o);
      status = 0;
      return static_cast<int32_t>(i + 1);
    }
  if (g_open.size() >= kMaxHandles) {
    status = -3;
    return 0;
  }
  g_open.push_back(std::move(o));
  status = 0;
  return static_cast<int32_t>(g_open.size());
}

Open* handleOf(int32_t h) {
  if (h < 1 || static_cast<std::size_t>(h) > g_open.size()) return nullptr;
  return g_open[static_cast<std::size_t>(h - 1)].get();
}

bool closeFeat(int32_t h) {
  Open* o = handleOf(h);
  if (!o) return false;
  bool ok = true;
  if (o->write && o->dirty) {
    DirLock lock(o->cov, "COVCLS");
    ok = saveFeatFile(o->f);
  }
  g_open[static_cast<std::size_t>(h - 1)].reset();
  return ok;
}

void closeAllFeat(bool write) {
  // Every file is tried; a failure is reported by the write and marks the run failed.
  for (std::size_t i = 0; i < g_open.size(); ++i)
    if (g_open[i]) {
      if (write) closeFeat(static_cast<int32_t>(i + 1));
      else g_open[i].reset();
    }
}

}  // namespace gvfeat
