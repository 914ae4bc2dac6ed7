// mkdimedef DIR [ITEM=NAME ...]: writes the template table "DIME.DEF" into the TABLO directory DIR
// (share/tablo of the source tree is made this way); each ITEM=NAME gives the template's item
// ITEM another name (tests of item names). Exit 0, or 1 when the table exists or was refused.
#include <cstdio>
#include <map>
#include <string>

#include "platform/gvfeat/journal.h"
#include "platform/gvfeat/tablo.h"
#include "tests/dime/dimefixture.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mkdimedef TABLODIR [ITEM=NAME ...]\n");
    return 2;
  }
  std::map<std::string, std::string> renamed;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    std::size_t eq = a.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == a.size()) {
      std::fprintf(stderr, "mkdimedef: %s is no ITEM=NAME\n", argv[i]);
      return 2;
    }
    renamed[a.substr(0, eq)] = a.substr(eq + 1);
  }
  bool ok = dimeWriteTemplate(argv[1], renamed);
  TBLEND();
  // The table is complete: the run's journal goes, as at the end of a command.
  ok = gvJournalEnd() && ok;
  return ok ? 0 : 1;
}
