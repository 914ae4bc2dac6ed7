/*
 * Adds or removes the history suffix on the last component of a path. Both functions drop trailing
 * slashes first, so ws/roads/ becomes ws/roads_hst in mode 0.
 */
#include "platform/gvbase/histnames.h"

#include <cstring>
#include <string>

namespace {
constexpr const char* kSuffix = "_hst";
constexpr std::size_t kSuffixLen = 4;

std::string withoutSlash(const char* name) {
  std::string s(name);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}
}  // namespace

int32_t qhstnam(const char* name) {
  if (!name) return 0;
  std::string s = withoutSlash(name);
  std::size_t slash = s.rfind('/');
  std::string last = slash == std::string::npos ? s : s.substr(slash + 1);
  // The component must be longer than the suffix, so one that is just _hst does not count as a
  // history name.
  return last.size() > kSuffixLen && last.compare(last.size() - kSuffixLen, kSuffixLen, kSuffix) == 0 ? 1 : 0;
}

int32_t hstnam(char* name, int32_t size, int32_t mode) {
  if (!name || size < 1) return -1;
  std::string s = withoutSlash(name);
  bool is = qhstnam(s.c_str()) == 1;
  if (mode == 0 && !is) s += kSuffix;
  else if (mode == 1 && is) s.resize(s.size() - kSuffixLen);
  else if (mode != 0 && mode != 1) return -1;
  // The buffer is written only after this check, which includes the NUL: ws/roads_hst needs 13
  // bytes.
  if (s.size() + 1 > static_cast<std::size_t>(size)) return -1;
  std::memcpy(name, s.c_str(), s.size() + 1);
  return 0;
}
