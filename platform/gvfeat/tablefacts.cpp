/*
 * Serves callers that hold plain C strings by turning null or empty texts into defaults and
 * passing them to the table and coverage routines. A name scan works on a snapshot: opening reads
 * the directory once, filters and sorts the names and stores them under a handle, each later call
 * hands out one name, and closing drops the list. Tables added after the opening therefore do not
 * appear in it.
 */
#include "platform/gvfeat/tablefacts.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <span>
#include <vector>

#include "platform/gvbase/strcase.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"
#include "platform/gvfeat/tabdir.h"
#include "platform/gvfeat/tablo.h"

namespace {
struct Scan {
  std::vector<std::string> names;
  std::size_t next = 0;
};
std::map<int32_t, Scan>& scans() {
  static std::map<int32_t, Scan> s;
  return s;
}
using gvtext::upper;
}  // namespace

int32_t tblgf0C(int32_t table, int32_t code, char* path, int32_t size) {
  std::string dir, name, user, data;
  if (code != 6 || !path || size < 1 || !gvfeat::tableIdentity(table, dir, name, user, data)) return -1;
  std::snprintf(path, static_cast<std::size_t>(size), "%s", data.c_str());
  return 0;
}

int32_t tblscn_oC(const char* dir, const char* user) {
  gvfeat::TabloDir d;
  std::string u = upper(user && *user ? user : "GAV");
  if (!gvfeat::readTabloDir(gvTabloDir(dir ? dir : ""), d, "tblscn_oC")) return -1;
  Scan s;
  for (const auto& e : d.entries)
    if (!e.free && upper(e.user) == u) s.names.push_back(e.name);
  std::sort(s.names.begin(), s.names.end());
  // The lowest unused number is taken, so a closed scan's handle comes back: with 1 and 3 open,
  // the next scan gets 2.
  int32_t h = 1;
  while (scans().count(h)) ++h;
  scans()[h] = std::move(s);
  return h;
}

int32_t tblscn_nC(int32_t scan, char* name, int32_t size) {
  auto it = scans().find(scan);
  // These tests come before the position moves, so a call with a null buffer or size 0 does not
  // use up a name.
  if (it == scans().end() || it->second.next >= it->second.names.size() || !name || size < 1) return -1;
  std::snprintf(name, static_cast<std::size_t>(size), "%s", it->second.names[it->second.next++].c_str());
  return 0;
}

void tblscn_cC(int32_t scan) { scans().erase(scan); }

int32_t tolgetC(const char* coverage, int32_t code, double& value) {
  value = 0;
  int32_t codes[1] = {code}, flags[1] = {0}, st = 0;
  double values[1] = {0};
  TOLGET(Field::of(coverage ? coverage : ""), 1, codes, flags, values, st);
  if (st == 0) value = values[0];
  return st;
}

int32_t boxcmpC(const double a[4], const double b[4]) {
  return BOXCMP(std::span<const double, 4>(a, 4), std::span<const double, 4>(b, 4));
}
void boxempC(double box[4]) { BOXEMP(std::span<double, 4>(box, 4)); }
