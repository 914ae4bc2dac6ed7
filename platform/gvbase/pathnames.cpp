// Path names on Linux: "/" separates components; the extension is what follows the last point
// of the last component. Results are cut to the caller's field.
#include "platform/gvbase/pathnames.h"
#include <algorithm>
#include <cctype>

// "/a" gives "/", since an empty result would mean no directory; "a/b/" gives "a/b".
std::string gvPathDir(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

// A path ending in "/" has an empty last component.
std::string gvPathFile(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Searching only the last component keeps a point in a directory name out: "a.b/c" has no
// extension. ".set" is all extension, and nameOnly gives it an empty name.
std::string gvPathExt(std::string_view path) {
  std::string file = gvPathFile(path);
  std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? std::string() : file.substr(dot);
}

// A directory that already ends in "/", such as the root, gets no second one: "/" and "x" give
// "/x". The name is appended even if it starts with "/".
std::string gvPathJoin(std::string_view dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string out(dir);
  if (out.back() != '/') out.push_back('/');
  return out + std::string(name);
}

namespace {
// Where the program-name placeholder begins in a directory text (any case), or npos.
std::size_t placeholderAt(std::string_view dir) {
  // Only the directory's characters are lowered for the comparison, so the constant itself must
  // stay in lower case.
  const std::string_view p = kProgramPlaceholder;
  // Written as a sum because dir.size() - p.size() would wrap around for a directory shorter than
  // the placeholder.
  for (std::size_t i = 0; i + p.size() <= dir.size(); ++i) {
    bool same = true;
    for (std::size_t k = 0; k < p.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(dir[i + k])) == p[k];
    if (same) return i;
  }
  return std::string_view::npos;
}
std::string nameOnly(std::string_view path) {
  std::string file = gvPathFile(path);
  std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? file : file.substr(0, dot);
}
std::string extended(std::string_view name, std::string_view ext) {
  // The extension may come with or without its point: "set" and ".set" both turn "any" into
  // "any.set". Just one point is removed, and an empty extension leaves "any.".
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  return std::string(name) + "." + std::string(ext);
}
}  // namespace

void EDIR(Text dir, CText path) { Field::set(dir, gvPathDir(Field::view(path))); }
void EFILE(Text file, CText path) { Field::set(file, gvPathFile(Field::view(path))); }
void ENAME(Text name, CText path) { Field::set(name, nameOnly(Field::view(path))); }
void EEXTSN(Text ext, CText path) { Field::set(ext, gvPathExt(Field::view(path))); }
void EJOIN(Text path, CText dir, CText name) {
  Field::set(path, gvPathJoin(Field::view(dir), Field::view(name)));
}
void EEXTND(Text out, CText name, CText ext) {
  Field::set(out, extended(Field::view(name), Field::view(ext)));
}
void ESUB(Text out, CText dir, CText sub) {
  Field::set(out, gvPathSub(Field::view(dir), Field::view(sub)));
}

bool gvHasProgramPlaceholder(std::string_view dir) { return placeholderAt(dir) != std::string_view::npos; }

std::string gvPathSub(std::string_view dir, std::string_view sub) {
  std::size_t at = placeholderAt(dir);
  // Without a placeholder sub is an ordinary subdirectory and keeps its case.
  if (at == std::string_view::npos) return gvPathJoin(dir, sub);
  std::string name(sub);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string out;
  // dir shrinks past each placeholder, and the inserted name is not searched again, so the loop
  // ends even if sub itself contains the placeholder. "/opt/{PROGRAM}/x/{program}" with
  // "DxfImport" gives "/opt/dxfimport/x/dxfimport".
  while (at != std::string_view::npos) {
    out.append(dir.substr(0, at)).append(name);
    dir.remove_prefix(at + kProgramPlaceholder.size());
    at = placeholderAt(dir);
  }
  // What remains of dir is the text after the last placeholder.
  return out.append(dir);
}

void EDIRS(CText path, Text dir) { EDIR(dir, path); }
void EFILES(CText path, Text file) { EFILE(file, path); }
void ENAMES(CText path, Text name) { ENAME(name, path); }
void EEXTSNS(CText path, Text ext) { EEXTSN(ext, path); }
void EJOINS(CText dir, CText name, Text path) { EJOIN(path, dir, name); }
void EEXTNDS(CText name, CText ext, Text out) { EEXTND(out, name, ext); }

namespace {
// The text arrives as a string of its own, so out may be the very buffer the path was read from.
// With outlen 4, "/opt" is cut to "/op"; a null out or a length below 1 writes nothing.
void putC(const std::string& s, char* out, int32_t outlen) {
  if (!out || outlen <= 0) return;
  std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(outlen - 1));
  s.copy(out, n);
  out[n] = '\0';
}
// A null pointer counts as an empty text, which a string_view cannot be built from directly.
std::string_view viewC(const char* s) { return s ? std::string_view(s) : std::string_view(); }
}  // namespace

void edirC(const char* path, char* out, int32_t outlen) { putC(gvPathDir(viewC(path)), out, outlen); }
void enameC(const char* path, char* out, int32_t outlen) { putC(nameOnly(viewC(path)), out, outlen); }
void eextsnC(const char* path, char* out, int32_t outlen) { putC(gvPathExt(viewC(path)), out, outlen); }
void eextndC(const char* name, const char* ext, char* out, int32_t outlen) {
  putC(extended(viewC(name), viewC(ext)), out, outlen);
}
