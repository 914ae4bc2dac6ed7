/*
 * Picks names out of one flat block of fixed-length entries and sets them in columns, a full line
 * at a time, through P23WRT, whose status ends the listing early. A single information line goes
 * straight to gvEmitLine instead, and the window call only reports whether it could be done.
 */
#include "platform/gvbase/listing.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/gvbase/messages.h"
#include "platform/gvbase/report.h"
#include "platform/gvbase/wildcard.h"

namespace {
// An empty pattern takes every name. Without a wild card the pattern must begin the name, so "ro"
// takes "ROADS".
bool matches(const std::string& pattern, const std::string& name) {
  if (pattern.empty()) return true;
  if (pattern.find_first_of("*?") != std::string::npos) return chrmwdC(pattern.c_str(), name.c_str()) == 0;
  if (name.size() < pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(pattern[i])) != std::toupper(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}
}  // namespace

void DSPLST(CText pattern, CText names, int32_t entryLength, int32_t count, int32_t width,
            int32_t& status) {
  status = 0;
  std::string p = Field::str(pattern);
  p.erase(0, std::min(p.size(), p.find_first_not_of(' ')));
  width = std::max<int32_t>(width, 1);
  // A width of 30 gives two columns; one above 80 divides to 0 and is raised to one.
  const int32_t perLine = std::max<int32_t>(80 / width, 1);
  std::string line;
  int32_t inLine = 0;
  auto flush = [&] {
    if (inLine == 0) return;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    P23WRT(Field::of(line), static_cast<int32_t>(line.size()), status);
    line.clear();
    inLine = 0;
  };
  for (int32_t i = 0; i < count && status == 0; ++i) {
    auto at = static_cast<std::size_t>(i) * static_cast<std::size_t>(entryLength);
    if (at + static_cast<std::size_t>(entryLength) > names.size()) break;
    std::string name = Field::str(names.subspan(at, static_cast<std::size_t>(entryLength)));
    if (name.empty() || !matches(p, name)) continue;
    // A name longer than the column is not cut, so it pushes the rest of its line to the right.
    if (name.size() < static_cast<std::size_t>(width)) name.resize(static_cast<std::size_t>(width), ' ');
    line += name;
    if (++inLine == perLine) flush();
  }
  if (status == 0) flush();
}

void INFZML(CText text) {
  // gvEmitLine does not look at the off level, so it is tested here.
  if (VALMES() != 0) return;
  std::string t = Field::str(text);
  gvEmitLine(Severity::Inform, t.empty() ? std::string(" ") : t);
}

void MESPOP(int32_t on, int32_t, int32_t, int32_t, int32_t, int32_t& status) { status = on ? -1 : 0; }
