/*
 * Wraps workspace, coverage and library calls for C-style callers, turning null names into blank
 * fields and padded fields back into strings. The functions keep no data between calls; a long
 * coverage listing continues through the running number its caller holds. The feature class list
 * is gathered entry by entry, then filtered and sorted, because whether labels count depends on
 * the whole coverage.
 */
#include "vaultix/services.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "gavlib/mllsys/mllsys.h"
#include "gavlib/wrksys/wrksys.h"
#include "platform/gvbase/getdate.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/vwords.h"
#include "platform/gvfeat/coverage.h"
#include "platform/gvfeat/features.h"

namespace {
// Width of one name slot, used both as the field width passed to the library and as the stride
// when names are unpacked.
constexpr int kNameWidth = 128;
bool listed(int32_t code) { return code == 1 || code == 2 || code == 3 || code == 4 || code == 6 || code == 7 || code == 8 || code == 11; }

// The value must be set before the template is expanded, since it supplies %1%.
VxResult failure(int32_t status, const char* templ, const char* value) {
  mesrtnC("vx_get_fclass_list");
  if (value) meschrC(value);
  char text[257];
  messubC(templ, text, sizeof text);
  return VxResult{status, text};
}
}  // namespace

int32_t vx_is_workspace(const char* name) {
  int32_t exists = 0;
  WRKEXI(Field::of(name ? name : ""), exists);
  return exists ? 1 : 0;
}

// The buffer needs 129 bytes: up to 128 characters and the NUL.
char* vx_current_workspace(char* buffer) {
  Chars<kNameWidth> name;
  WRKGET(name);
  std::string s = name.str();
  std::memcpy(buffer, s.c_str(), s.size() + 1);
  return buffer;
}

int32_t vx_create_workspace(const char* name) {
  int32_t status = 0;
  WRKCRE(Field::of(name ? name : ""), status);
  return status;
}

int32_t vx_list_coverages(const char* workspace, int32_t max, int32_t& running, std::vector<std::string>& names,
                          int32_t& count) {
  names.clear();
  count = 0;
  // Besides giving an empty answer, this keeps a negative max from becoming a huge buffer size
  // below.
  if (max < 1) return 0;
  // Names lie end to end without separators, so the third starts at byte 256.
  std::vector<char> buffer(static_cast<std::size_t>(max) * kNameWidth, ' ');
  int32_t status = 0;
  WRKCOV(Field::of(workspace ? workspace : ""), max, running, Text(buffer.data(), buffer.size()), kNameWidth, count,
         status);
  for (int32_t i = 0; i < count; ++i)
    names.push_back(Field::str(CText(buffer.data() + static_cast<std::size_t>(i) * kNameWidth, kNameWidth)));
  return status;
}

int32_t vx_network_indexed(const char* coverage) {
  char a[4096], b[4096];
  anameC(coverage, a, sizeof a, 79);
  anameC(coverage, b, sizeof b, 95);
  return VexistC(a) && VexistC(b) ? 1 : 0;
}

VxResult vx_get_fclass_list(const char* coverage, std::vector<VxFeatureClass>* list, int32_t& count) {
  count = 0;
  // These checks come before the list is touched, so a refused call leaves its contents as they
  // were.
  if (!coverage || !*coverage || *coverage == ' ') return failure(-17, "Invalid coverage name.", nullptr);
  if (!list) return failure(-17, "Invalid pointer.", nullptr);
  list->clear();
  int32_t handle = 0, st = 0;
  COPEN(handle, Field::of(coverage), 0, st);
  if (st != 0) return failure(-38, "Unable to access coverage %1%.", coverage);
  for (;;) {
    int32_t kind = 0, exist = 0;
    Chars<kNameWidth> sub;
    CENTRY(handle, kind, sub, kNameWidth, exist);
    if (kind == 0) break;
    // Skipped entries stay inside the loop, so the handle is still closed after the last one.
    if (!listed(kind) || (kind == 6 && sub.len() == 0)) continue;
    // Nodes are a class of their own only with their attribute table; label points of a
    // polygon coverage are its polygons' labels, not a point class.
    if (kind == 4 && exist != 2) continue;
    list->push_back({kind, sub.str()});
  }
  CCLOSE(handle);
  // This has to wait until all entries are read, as labels may come before polygons: codes 1, 2, 3
  // become 2, 3 and are sorted to 3, 2.
  if (std::any_of(list->begin(), list->end(), [](const VxFeatureClass& c) { return c.code == 3; }))
    list->erase(std::remove_if(list->begin(), list->end(), [](const VxFeatureClass& c) { return c.code == 1; }),
                list->end());
  // Highest class code first, in the order of an exchange sort (entries of one code keep their
  // relative order only as that sort leaves it).
  for (std::size_t i = 0; i < list->size(); ++i)
    for (std::size_t j = i + 1; j < list->size(); ++j)
      if ((*list)[j].code > (*list)[i].code) std::swap((*list)[i], (*list)[j]);
  // Counted after the removal, so it matches what the caller receives.
  count = static_cast<int32_t>(list->size());
  return VxResult{};
}

void vx_free_fclass_list(std::vector<VxFeatureClass>* list, int32_t) {
  if (list) list->clear();
}

int32_t vx_open_library_table(const char* library, int32_t code, int32_t& table, int32_t& count, int32_t& third) {
  int32_t status = 0;
  MLOPEN(Field::of(library ? library : ""), code, table, count, third, status);
  return status;
}

int32_t vx_parse_datetime(const char* text, std::time_t& time) {
  // Every refusal leaves the time at 0, never at a partial result.
  time = 0;
  std::string t = text ? text : "";
  while (!t.empty() && t.back() == ' ') t.pop_back();
  t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
  std::string upper = t;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Only the copy is in capitals; the date parser gets the text in its original case.
  if (upper.empty() || upper == "#" || upper == "NOW") {
    time = std::time(nullptr);
    return 0;
  }
  std::tm tm{};
  if (gv_getdate(t.c_str(), tm) != 0) return -17;
  // Reads the fields as local time, so the result depends on the process's time zone.
  std::time_t v = std::mktime(&tm);
  if (v == static_cast<std::time_t>(-1)) {
    mesrtnC("vx_parse_datetime");
    meschrC(t.c_str());
    nonftlC("Invalid datetime value or format: %1%.");
    return -17;
  }
  time = v;
  return 0;
}
