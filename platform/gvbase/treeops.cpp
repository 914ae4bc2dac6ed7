/*
 * Copies and renames file trees named by fixed-length fields, reducing system errors to status -1.
 */
#include "platform/gvbase/treeops.h"

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

void DDCOPY(CText from, CText to, int32_t& status) {
  std::string a = Field::str(from), b = Field::str(to);
  std::error_code ec;
  // symlink_status looks at the link itself, so even a dangling link counts as an existing target.
  if (!fs::is_directory(a, ec) || fs::exists(fs::symlink_status(b, ec))) return status = -1, void();
  fs::copy(a, b, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  status = ec ? -1 : 0;
}

void DRENAM(CText from, CText to, int32_t& status) {
  std::string a = Field::str(from), b = Field::str(to);
  // The kernel checks for the target and renames in one step, leaving no gap between the two.
  status = ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0 ? 0 : -1;
}
