// Finding ZML files, menus, tools and start-up files along the search paths: the name as
// given first (files and menus), then each directory of the kind's path, each candidate with
// the encoded extension, the plain one, and as written.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gvbase/files.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "zml/zml/records.h"
#include "zml/zml/sources.h"
#include "zml/zml/zmlmsg.h"

namespace {
bool exists(const std::string& p) {
  int32_t st = -1;
  AEXIST(Field::of(p), st);
  return st == 0;
}
// The found path with its own name lower-cased, or as found when that name does not exist
// (names on this file system keep their case).
std::string found(const std::string& p) {
  std::error_code ec;
  std::string full = std::filesystem::absolute(p, ec).lexically_normal().string();
  if (ec) full = p;
  std::string lower = gvLowerName(full);
  return exists(lower) ? lower : full;
}
}  // namespace

std::string ZMLREX(int32_t code) {
  switch (code) {
    case -2: return ".emf";
    case -1: return ".ezf";
    case 1: return ".zml";
    case 2: return ".menu";
    case 3: return ".exe";
    case 4: return ".wat";
    case 5: return ".icon";
    default: zmlmsgC(kZmlFatal, "Invalid FILTYP (ZMLREX)");
  }
  return "";
}

std::string SRCFND(CText name, int32_t kind) {
  if (kind < 1 || kind > 5) zmlmsgC(kZmlFatal, "Invalid type (SRCFND)");
  std::string n(Field::view(name));
  Chars<16> ext;
  EEXTSN(ext, Field::of(n));
  bool addExt = ext.len() == 0;
  std::vector<int32_t> exts;
  if (kind == 2) exts = {-2, 2};
  else if (kind == 5) exts = {5};
  else exts = {-1, 1};
  std::vector<std::string> candidates;
  if (kind == 1 || kind == 2 || kind == 5) candidates.push_back(gvExpandName(n, -17));
  int32_t path = kind == 5 ? 2 : kind;
  for (std::string dir : srcPathDirs(path)) {
    if (kind == 3 && gvHasProgramPlaceholder(dir)) {
      Chars<128> sub;
      ESUB(sub, Field::of(dir), zmlcmn().prompt.program);
      dir = sub.str();
    }
    Chars<256> joined;
    EJOIN(joined, Field::of(dir), Field::of(n));
    candidates.push_back(joined.str());
  }
  for (const auto& c : candidates) {
    if (addExt)
      for (int32_t e : exts)
        if (exists(c + ZMLREX(e))) return found(c + ZMLREX(e));
    if (exists(c)) return found(c);
  }
  return "";
}

void ZMLFND(Text result, CText name, const int32_t& kind) {
  Field::set(result, SRCFND(name, kind));
}
