// The open-file list: one entry per open file, removed when the file is closed.
#include "platform/gvbase/openfiles.h"

#include <algorithm>

namespace {
std::vector<OpenFile>& list() {
  static std::vector<OpenFile> l;
  return l;
}
}  // namespace

void ISOPENFILE(CText kind, CText path, int32_t mode, int32_t, int32_t unit) {
  list().push_back({Field::str(kind), Field::str(path), mode, unit});
}

void ISCLOSEDFILE(CText kind, CText, int32_t unit) {
  std::string k = Field::str(kind);
  auto& l = list();
  l.erase(std::remove_if(l.begin(), l.end(),
                         [&](const OpenFile& f) { return f.kind == k && f.unit == unit; }),
          l.end());
}

const std::vector<OpenFile>& gvOpenFiles() { return list(); }
