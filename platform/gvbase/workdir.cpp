/*
 * Puts the process's current directory into a field, or "." when getcwd fails.
 */
#include "platform/gvbase/workdir.h"

#include <unistd.h>

#include <climits>

void ECWD(Text dir) {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf)) Field::set(dir, buf);
  else Field::set(dir, ".");
}
