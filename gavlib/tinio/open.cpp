// Open, save and close of a TIN data set.
#include <string>

#include "gavlib/tinio/tinopen.h"
#include "platform/gvbase/cfiles.h"
#include "platform/gvbase/messages.h"

namespace {
int32_t saveMode(const TinOption* options, int32_t count) {
  int32_t mode = 4;
  for (int32_t i = 0; i < count; ++i)
    if (options[i].key == 1) {
      if (options[i].value == 1 || options[i].value == 2) mode = 4;
      else if (options[i].value == 3) mode = 1;
    }
  return mode;
}

std::string filePath(const char* name, int32_t code) {
  char p[4096];
  TIN_FilePath(name, code, p, sizeof p);
  return p;
}
}  // namespace

int32_t TIN_WriteTin(TinState* s, const char* name, const TinOption* options, int32_t count) {
  (void)saveMode(options, count);
  if (s) TINHDW(s);
  std::string dir = filePath(name, 0);
  char folded[4096];
  std::snprintf(folded, sizeof folded, "%s", dir.c_str());
  chrflwC(folded);
  int32_t status = 0;
  if (dexistC(folded) == 0 && dcreatC(folded) < 0) {
    meschrC(folded);
    nonftlC("Unable to create directory %1% ");
    return -2;
  }
  if (!s) return status;
  return status;
}
