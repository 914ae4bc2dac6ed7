/*
 * Both routines set the status to -1 before doing anything and to 0 only once the last file system
 * call has succeeded, so each early return reports failure. They take regular files only and
 * refuse empty names.
 */
#include "platform/gvbase/filecopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {
bool isFile(const std::string& p) {
  struct stat sb{};
  return ::stat(p.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}
}  // namespace

void ACOPY(CText from, CText to, int32_t& status) {
  status = -1;
  std::string src(Field::view(from)), dst(Field::view(to));
  if (src.empty() || dst.empty() || !isFile(src)) return;
  std::FILE* in = std::fopen(src.c_str(), "rb");
  if (!in) return;
  std::string tmp = dst + ".cpy" + std::to_string(::getpid());
  // The x makes the open fail when the temporary name already exists, so such a file is left
  // alone.
  std::FILE* out = std::fopen(tmp.c_str(), "wbx");
  if (!out) {
    std::fclose(in);
    return;
  }
  char buf[65536];
  bool ok = true;
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
    if (std::fwrite(buf, 1, n, out) != n) ok = false;
  if (std::ferror(in)) ok = false;
  std::fclose(in);
  // Closing flushes the last buffered bytes, so a full disk may show only here, before the rename.
  if (std::fclose(out) != 0) ok = false;
  if (ok && std::rename(tmp.c_str(), dst.c_str()) == 0) {
    status = 0;
    return;
  }
  std::remove(tmp.c_str());
}

void ARENAM(CText from, CText to, int32_t& status) {
  std::string src(Field::view(from)), dst(Field::view(to));
  status = -1;
  if (src.empty() || dst.empty() || !isFile(src)) return;
  // link + unlink refuses an existing target, where rename would replace it.
  if (::link(src.c_str(), dst.c_str()) == 0) {
    if (::unlink(src.c_str()) == 0) status = 0;
    else ::unlink(dst.c_str());
  }
}
