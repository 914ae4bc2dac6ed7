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

template <class Request, class Reader, class Check>
int32_t readAndCheck(const std::string& spec, Reader read, Check check) {
  Request r;
  int32_t st = 0;
  read(spec, r, st);
  if (st != 0) return -2;
  check(r, st);
  return checked(st);
}
}  // namespace

int32_t fmListCheck(int32_t field, int32_t type, const std::string& spec, std::string& v, int32_t& selected) {
  auto dataSet = [&](auto read) {
    return readAndCheck<DataSetRequest>(spec, read, [&](const DataSetRequest& r, int32_t& st) { FUNVCV(v, r, st); });
  };
  switch (type) {
    case -1: return checkChoice(field, spec, v, selected);
    case -2: return readAndCheck<ItemRequest>(spec, FLDITM, [&](const ItemRequest& r, int32_t& st) { FUNVIT(v, r, st); });
    case -3:
      return readAndCheck<UniqueRequest>(spec, FUNSUN, [&](const UniqueRequest& r, int32_t& st) { FUNVUN(v, r, st); });
    case -4: return dataSet(FUNSCV);
    case -9: return dataSet(FUNSGR);
    case -10: return dataSet(FUNSSK);
    case -11: return dataSet(FUNSIM);
    case -5:
      return readAndCheck<DataSetRequest>(
          spec, FUNSTN, [&](const DataSetRequest& r, int32_t& st) { FUNVTN(v, directoryOf(r), st); });
    case -6: return readAndCheck<FileRequest>(spec, FUNSFL, [&](const FileRequest& r, int32_t& st) { FUNVFL(v, r, st); });
    case -7:
      return readAndCheck<LibraryRequest>(spec, FUNSLB, [&](const LibraryRequest& r, int32_t& st) { FUNVLB(v, r, st); });
    case -8: case -88:
      return readAndCheck<SymbolRequest>(
          spec, FUNSSY, [&](const SymbolRequest& r, int32_t& st) { FUNVSY(v, r.cls, r.range, st); });
    case -12: return 0;  // a database object is taken as given
    case -13:
      return readAndCheck<LayerRequest>(
          spec, FUNSLAYERS, [&](const LayerRequest& r, int32_t& st) { FUNVDL(r.classText, r.kindText, trimmed(v), st); });
    default: return 0;
  }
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
  auto named = [&](auto read, auto request, auto name) {
    int32_t st = 0;
    read(spec, request, st);
    if (st != 0) return false;
    text = name(request);
    return true;
  };
  switch (type) {
    case -6:
      return named(FUNSFL, FileRequest{},
                   [](const FileRequest& r) { return invalid(kFileKinds, r.cls == 50 ? 4 : r.code, 1); });
    case -7:
      return named(FUNSLB, LibraryRequest{},
                   [](const LibraryRequest& r) { return invalid(kLibraryKinds, layerEntry(r.code, 10, r.subcode), 15); });
    case -12:
      return named(FUNSDB, DatabaseRequest{}, [](const DatabaseRequest& r) {
        return invalid(kDatabaseKinds, layerEntry(r.code, 12, r.subcode), 15);
      });
    case -4:
      return named(FUNSCV, DataSetRequest{}, [](const DataSetRequest& r) {
        int32_t entry = 1;
        switch (r.cls) {
          case 2: case 3: entry = 1 + r.code; break;
          case 4: entry = 7 + r.code; break;
          case 30: entry = 13; break;
          case 40: entry = 13 + r.code; break;
          default: break;
        }
        return invalid(kCoverageKinds, entry, 1);
      });
    default: return false;
  }
}
