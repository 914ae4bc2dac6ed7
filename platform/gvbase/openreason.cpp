/*
 * Explains open and create failures by repeating the system calls and turning errno into text. The
 * typed-name functions build on the plain path check, trying the lower-cased name as well, and an
 * empty reason means that the file opens. Answers describe the moment of the call, which may
 * differ from that of the failed open.
 */
#include "platform/gvbase/openreason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/gvbase/files.h"
#include "platform/gvbase/messages.h"

std::string gvOpenReason(std::string_view path) {
  std::string p(path);
  while (!p.empty() && p.back() == ' ') p.pop_back();
  if (p.empty()) return "No file name was given";
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return std::strerror(errno);
  // Tested before the open, because opening a directory read-only succeeds on Linux.
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  // Permission to read the file shows only in a real open; stat needs no more than access to the
  // directories on the way.
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  if (!S_ISREG(st.st_mode)) return "Not a regular file";
  return {};
}

std::string gvOpenReasonTyped(std::string_view name) {
  std::string typed(name);
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  std::string reason = gvOpenReason(typed);
  if (reason.empty()) return reason;
  std::string lower = gvLowerName(typed);
  if (lower != typed && gvOpenReason(lower).empty()) return {};
  return reason;
}

std::string gvOpenFailure(std::string_view name) {
  std::string reason = gvOpenReasonTyped(name);
  if (!reason.empty()) return reason;
  // A size of -1, for no regular file, falls through to the general text.
  if (gvFileSize(name) == 0) return "The file is empty";
  return "The file could not be read";
}

long long gvFileSize(std::string_view name) {
  std::string typed(name);
  while (!typed.empty() && typed.back() == ' ') typed.pop_back();
  struct stat st;
  // A typed name that is a directory does not end the search; the lower-cased name is still tried.
  if (::stat(typed.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
  std::string lower = gvLowerName(typed);
  if (::stat(lower.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
  return -1;
}

std::string gvOpenReasonLine(std::string_view templ, std::string_view name) {
  std::string reason = gvOpenReasonTyped(name);
  std::string out(templ);
  if (reason.empty()) return out;
  // The reason takes the next place in the message queue, so the file name for %1% must be queued
  // before this call.
  MESCHR(Field::of(reason));
  return out + "/&%2%";
}

std::string gvCreateFailure(std::string_view path) {
  std::string p(path);
  while (!p.empty() && p.back() == ' ') p.pop_back();
  if (p.empty()) return "No file name was given";
  struct stat st;
  if (::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  std::size_t slash = p.find_last_of('/');
  // "a" gives ".", "/a" gives "/" and "d/a" gives "d".
  std::string dir = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : p.substr(0, slash);
  if (::stat(dir.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  // Making an entry in a directory takes both write and search permission on it.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return "The file could not be created";
}
