// Library names and the access test. The host form keeps names usable as file names, which
// is why a layer stored as "MAIN-ROADS" is found as "main_roads".
#include "platform/gvbase/libnames.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <cstdio>
#include <string>

#include "platform/gvbase/directories.h"
#include "platform/gvbase/names.h"
#include "platform/gvbase/pathnames.h"
#include "platform/gvbase/resets.h"

namespace {

AccessHook& hook() {
  static AccessHook h = nullptr;
  return h;
}
void resetHook() { hook() = nullptr; }

}  // namespace

GAV_REGISTER_RESET("access hook", resetHook);

void MLNAME(CText library, CText name, Text path, const int32_t& code) {
  // Copies, because leading blanks are erased from them; the caller's fields stay as they are.
  std::string lib(Field::view(library)), n(Field::view(name));
  while (!lib.empty() && lib.front() == ' ') lib.erase(lib.begin());
  while (!n.empty() && n.front() == ' ') n.erase(n.begin());
  switch (code) {
    // Without a library the name alone is the path.
    case 0: Field::set(path, lib.empty() ? n : gvPathJoin(lib, n)); break;
    case 1: Field::set(path, lib); break;
    case 2: Field::set(path, gvPathJoin(lib, "index")); break;
    case 101: Field::set(path, gvPathJoin(gvHome(), "tablo")); break;
    default: Field::blank(path);
  }
}

void mlnameC(const char* library, const char* name, char* path, int32_t size, int32_t code) {
  if (!path || size < 1) return;
  // MLNAME fills a blank-padded field, so it gets a wide one here; the significant part is then
  // cut to size - 1 characters plus the NUL.
  std::string out(4096, ' ');
  MLNAME(Field::of(library ? library : ""), Field::of(name ? name : ""), Text(out.data(), out.size()), code);
  std::string s(Field::view(Field::of(std::string_view(out))));
  std::snprintf(path, static_cast<std::size_t>(size), "%s", s.c_str());
}

// The code is not looked at. For example "MAIN-ROADS#2.v" becomes "main_roads_2.v".
void HSTNAM_F(CText name, Text out, const int32_t&) {
  std::string s(Field::view(name));
  for (char& c : s) {
    // The character functions are undefined for negative char values, hence the unsigned form.
    auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '_' || c == '.' || c == '/' || c == ' ') c = static_cast<char>(std::tolower(u));
    else c = '_';
  }
  Field::set(out, s);
}

void EUIACC(CText path, const int32_t& mode, int32_t& status) {
  std::string p(Field::view(path));
  // Any mode other than 4 or 2 falls back to the plain existence test.
  int how = mode == 4 ? R_OK : mode == 2 ? W_OK : F_OK;
  // The hook gets the caller's mode, not the access(2) flag, and its answer becomes the status
  // unchanged, even for an empty path.
  if (hook()) {
    status = hook()(p.c_str(), mode);
    return;
  }
  status = !p.empty() && ::access(p.c_str(), how) == 0 ? 0 : -1;
}

void gvSetAccessHook(AccessHook h) { hook() = h; }

int32_t dopenC(const char* dir) {
  // The status starts at -1, so a null directory is reported like one that fails to open.
  int32_t h = 0, st = -1;
  if (dir) DOPEN(Field::of(dir), h, st);
  return st == 0 ? h : -1;
}

int32_t dentscC(int32_t handle, char* name, int32_t namelen, int32_t* kind) {
  std::string path(1024, ' ');
  int32_t k = 0, st = 0;
  DENTRY(handle, Text(path.data(), path.size()), k, st);
  // Any nonzero status ends the listing, and name and kind are then left untouched.
  if (st != 0) return -1;
  std::string file = gvPathFile(Field::view(CText(path.data(), path.size())));
  if (name && namelen > 0) {
    // One byte is kept for the NUL: with namelen 8, "layers.dat" is cut to the 7 characters
    // "layers.".
    std::size_t n = std::min<std::size_t>(file.size(), static_cast<std::size_t>(namelen - 1));
    std::memcpy(name, file.data(), n);
    name[n] = '\0';
  }
  if (kind) *kind = k;
  return 0;
}

void dcloseC(int32_t handle) { DCLOSE(handle); }

void esubC(const char* dir, const char* sub, char* out, int32_t outlen) {
  if (!out || outlen <= 0) return;
  // A null part counts as an empty one; the joined path is cut to outlen - 1 characters.
  std::string p = gvPathJoin(dir ? dir : "", sub ? sub : "");
  std::size_t n = std::min<std::size_t>(p.size(), static_cast<std::size_t>(outlen - 1));
  std::memcpy(out, p.data(), n);
  out[n] = '\0';
}

int32_t ddeletC(const char* dir) {
  // Stays -1 for a null directory, so nothing is deleted and the caller sees a failure.
  int32_t st = -1;
  if (dir) DDELET(Field::of(dir), st);
  return st;
}
