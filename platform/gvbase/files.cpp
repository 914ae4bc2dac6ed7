// File tests over the POSIX file system.
#include "platform/gvbase/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace {
std::string pathOf(CText name) { return Field::str(name); }
}  // namespace

void AEXIST(CText name, int32_t& status) {
  struct stat st;
  status = ::stat(pathOf(name).c_str(), &st) == 0 ? 0 : -1;
}
int32_t aexistC(const char* name) {
  struct stat st;
  return name && ::stat(name, &st) == 0 ? 1 : 0;
}
void MEXIST(CText name, int32_t& status) { AEXIST(name, status); }
void DEXIST(CText name, int32_t& status) {
  struct stat st;
  // The mode is looked at only after stat succeeds, since st is not initialised.
  status = (::stat(pathOf(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? 0 : -1;
}
void ADELET(CText name, int32_t& status) {
  // On Linux unlink does not remove directories, so a directory's name gives -1.
  status = ::unlink(pathOf(name).c_str()) == 0 ? 0 : -1;
}
void SETACL(CText name, int32_t& status) {
  status = ::chmod(pathOf(name).c_str(), 0644) == 0 ? 0 : -1;
}

namespace {
// Only the last component changes case: the directories are the user's and keep theirs.
template <int (*Fold)(int)>
std::string foldName(std::string_view path) {
  std::string p(path);
  std::size_t slash = p.find_last_of('/');
  // Without a slash folding starts at 0; "Data/MyTin" lower-cases to "Data/mytin", and a path
  // ending in a slash comes back unchanged.
  for (std::size_t i = slash == std::string::npos ? 0 : slash + 1; i < p.size(); ++i)
    p[i] = static_cast<char>(Fold(static_cast<unsigned char>(p[i])));
  return p;
}
int lowerByte(int c) { return std::tolower(c); }
int upperByte(int c) { return std::toupper(c); }
}  // namespace

std::string gvLowerName(std::string_view path) { return foldName<lowerByte>(path); }
std::string gvUpperName(std::string_view path) { return foldName<upperByte>(path); }

std::string gvLowerNameOrTyped(std::string_view path) {
  std::string folded = gvLowerName(path), typed(path);
  // The folded name wins when both exist, and also when neither does, so a new file gets the
  // lower-case name. "Rep.ZML" comes back as typed only when it exists and "rep.zml" does not.
  if (folded == typed || aexistC(folded.c_str()) == 1 || aexistC(typed.c_str()) == 0) return folded;
  return typed;
}
