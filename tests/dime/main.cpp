// mkdimedef DIR: writes the template table "DIME.DEF" into the TABLO directory DIR (share/tablo
// of the source tree is made this way). Exit 0, or 1 when the table exists or was refused.
#include <cstdio>

#include "platform/gvfeat/tablo.h"
#include "tests/dime/dimefixture.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkdimedef TABLODIR\n");
    return 2;
  }
  bool ok = dimeWriteTemplate(argv[1]);
  TBLEND();
  return ok ? 0 : 1;
}
