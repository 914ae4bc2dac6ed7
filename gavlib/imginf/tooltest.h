// Test support for the image tests that check results with independent tools (GDAL, libtiff's
// tiffdump, netpbm): whether a tool is installed, and what a command prints.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

namespace imginftest {
inline bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}
// The standard output of the command; empty when it cannot be started.
inline std::string capture(const std::string& cmd) {
  std::string out;
  if (std::FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}
}  // namespace imginftest
