/*
 * Expands environment references inside a caller's buffer and turns paths into full ones. Both
 * routines build their result in a string first and copy it only when it fits together with its
 * NUL, so a return of -1 leaves the caller's buffer as it was.
 */
#include "platform/gvbase/envpath.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
// An unset variable reads as empty, so its reference disappears: "$NONE/d" becomes "/d" when NONE
// is not set.
std::string env(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}
}  // namespace

int32_t sub_env(char* text, std::size_t size) {
  if (!text || size == 0) return -1;
  std::string in(text), out;
  for (std::size_t i = 0; i < in.size();) {
    char c = in[i];
    if (c == '$' && i + 1 < in.size() && in[i + 1] == '{') {
      std::size_t e = in.find('}', i + 2);
      // Without a closing brace the "$" is copied as a plain character and the scan goes on behind
      // it.
      if (e != std::string::npos) {
        out += env(in.substr(i + 2, e - i - 2));
        i = e + 1;
        continue;
      }
    } else if (c == '$' && i + 1 < in.size() && nameChar(in[i + 1])) {
      std::size_t e = i + 1;
      while (e < in.size() && nameChar(in[e])) ++e;
      out += env(in.substr(i + 1, e - i - 1));
      i = e;
      continue;
    } else if (c == '%') {
      std::size_t e = in.find('%', i + 1);
      if (e != std::string::npos && e > i + 1) {
        bool name = true;
        // In "50% of 20%" the text between the signs contains blanks, so it is no name and the
        // first "%" stays as written.
        for (std::size_t k = i + 1; k < e; ++k) name = name && nameChar(in[k]);
        if (name) {
          out += env(in.substr(i + 1, e - i - 1));
          i = e + 1;
          continue;
        }
      }
    }
    out += c;
    ++i;
  }
  if (out.size() >= size) return -1;
  std::memcpy(text, out.c_str(), out.size() + 1);
  return 0;
}

int32_t part2full(const char* path, char* full, std::size_t size) {
  if (!path || !full || size == 0) return -1;
  std::string p(path);
  // An empty path also takes this branch and yields the current directory.
  if (p.empty() || p[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return -1;
    p = std::string(cwd) + "/" + p;
  }
  std::vector<std::string> parts;
  // The bound includes p.size() so that the last piece ends the loop like the others. Empty and
  // "." pieces are dropped: "/a//./b/" gives "/a/b".
  for (std::size_t i = 0; i <= p.size();) {
    std::size_t e = p.find('/', i);
    if (e == std::string::npos) e = p.size();
    std::string c = p.substr(i, e - i);
    if (!c.empty() && c != ".") parts.push_back(c);
    i = e + 1;
  }
  std::string out;
  for (const auto& c : parts) {
    out.push_back('/');
    out.append(c);
  }
  // The root has no pieces, so its slash is put back here.
  if (out.empty()) out.push_back('/');
  if (out.size() >= size) return -1;
  std::memcpy(full, out.c_str(), out.size() + 1);
  return 0;
}
