// Test support for the describe reports: the captured report lines, trailing blanks dropped.
#pragma once
#include <string>
#include <vector>

#include "tests/support/gavtest.h"

namespace rptcovtest {
inline std::vector<std::string> reportLines(const MessageCapture& cap) {
  std::vector<std::string> out;
  for (const auto& l : cap.lines()) {
    std::string s = l.second;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    out.push_back(s);
  }
  return out;
}
}  // namespace rptcovtest
