// The answer check of a list-typed INPUT field: its substituted specification is read by the
// option reader of its source and the value checked by the validator of the matching GET
// function, which may rewrite it (a whole choice for a prefix, a full path, an upper-cased item
// name); and the "Invalid ..." help text that names the kind of thing the list holds.
#include <array>
#include <string>

#include "zml/funsys/choices.h"
#include "zml/funsys/getfns.h"
#include "zml/funsys/listsrc.h"
#include "zml/sm2sys/fmintern.h"

using namespace fme;

namespace {
// The validator's status as the field's: 0 valid, -1 anything else.
int32_t checked(int32_t status) { return status == 0 ? 0 : -1; }

std::string directoryOf(const DataSetRequest& r) { return r.dir == "*" ? std::string() : r.dir; }

int32_t checkChoice(int32_t field, const std::string& spec, std::string& v, int32_t& selected) {
  int32_t count = 0, longest = 0, flags = 0, st = 0;
  std::array<int32_t, 4> placement{};
  std::string prompt, variable;
  // The list is built under the key the engine gives the field's list, messages off; the
  // rebuild must not move the list's selection except to the value it accepts.
  int32_t before = 0;
  CHCGSL(before, dialog(), field);
  SETCHOICEMSG(0);
  fmChoiceList(spec, static_cast<int32_t>(trimmed(spec).size()), count, longest, placement, flags, prompt, variable,
               dialog(), field, st);
  SETCHOICEMSG(1);
  if (st != 0) return -2;
  int32_t position = 0;
  FUNVCH(v, count, longest, flags, st, position);
  selected = position;
  const int32_t keep = st == 0 && position >= 1 ? position : before;
  CHCSSL(keep - 1, dialog(), field);
  return checked(st);
}

}  // namespace

int32_t fmListCheck(int32_t field, int32_t type, const std::string& spec, std::string& v, int32_t& selected) {
  if (type == -1) return checkChoice(field, spec, v, selected);
  if (type == -12 || type == -14 || type == -15) return 0;  // database objects and layers are taken as given
  Source r;
  if (fmParseList(type, spec, r) != 0) return -2;
  int32_t st = 0;
  switch (type) {
    case -2: FUNVIT(v, r.item, st); break;
    case -3: FUNVUN(v, r.unique, st); break;
    case -4: case -9: case -10: case -11: FUNVCV(v, r.data, st); break;
    case -5: FUNVTN(v, directoryOf(r.data), st); break;
    case -6: FUNVFL(v, r.file, st); break;
    case -7: FUNVLB(v, r.library, st); break;
    case -8: case -88: FUNVSY(v, r.symbol.cls, r.symbol.range, st); break;
    case -13: FUNVDL(r.layer.classText, r.layer.kindText, trimmed(v), st); break;
    default: return 0;
  }
  return checked(st);
}

namespace {
const char* const kFileKinds[] = {"file", "directory", "workspace", "tablo file"};
const char* const kLibraryKinds[] = {"library",          "tile",          "layer",        "point layer",
                                     "line layer",       "polygon layer", "node layer",   "tic layer",
                                     "annotation layer", "section layer", "route layer",  "link layer",
                                     "network layer",    "linked layer",  "library object"};
const char* const kDatabaseKinds[] = {"database",         "library",       "layer",        "point layer",
                                      "line layer",       "polygon layer", "node layer",   "tic layer",
                                      "annotation layer", "section layer", "route layer",  "link layer",
                                      "network layer",    "linked layer",  "database object"};
const char* const kCoverageKinds[] = {"coverage",         "point coverage",    "line coverage",   "polygon coverage",
                                      "node coverage",    "tic coverage",      "annotation coverage",
                                      "section coverage", "route coverage",    "link coverage",   "network coverage",
                                      "linked coverage",  "tin",               "real value grid", "integer grid"};

// Entry of a library or database list: its two plain codes give entries 1 and 2, layers by class.
int32_t layerEntry(int32_t code, int32_t first, int32_t cls) {
  if (code == first || code == first + 1) return code - first + 1;
  if (code == 21) return 3;
  if (code == 22 || code == 23) return 3 + cls;
  if (code == 24) return 9 + cls;
  return 15;
}

template <std::size_t N>
std::string invalid(const char* const (&names)[N], int32_t entry, int32_t fallback) {
  if (entry < 1 || entry > static_cast<int32_t>(N)) entry = fallback;
  return std::string("Invalid ") + names[entry - 1];
}
}  // namespace

bool fmListHelp(int32_t type, const std::string& spec, std::string& text) {
  // The specification read by the type's reader, the text named from what it reports.
  if (type != -6 && type != -7 && type != -12 && type != -4) return false;
  Source r;
  if (fmParseList(type, spec, r) != 0) return false;
  switch (type) {
    case -6: text = invalid(kFileKinds, r.file.cls == 50 ? 4 : r.file.code, 1); break;
    case -7: text = invalid(kLibraryKinds, layerEntry(r.library.code, 10, r.library.subcode), 15); break;
    case -12: text = invalid(kDatabaseKinds, layerEntry(r.database.code, 12, r.database.subcode), 15); break;
    default: {
      int32_t entry = 1;
      switch (r.data.cls) {
        case 2: case 3: entry = 1 + r.data.code; break;
        case 4: entry = 7 + r.data.code; break;
        case 30: entry = 13; break;
        case 40: entry = 13 + r.data.code; break;
        default: break;
      }
      text = invalid(kCoverageKinds, entry, 1);
    }
  }
  return true;
}
