// gvdump: prints a coverage, a TABLO table or a coverage's features as GeoJSON, for tests and
// for people checking a conversion. Exit status 0, 1 when the data set is missing or damaged.
#include <cstdio>
#include <cstring>
#include <string>

#include "dbms/dbms.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvfeat/dump.h"
#include "platform/gvfeat/journal.h"
#include "platform/gvfeat/session.h"

int main(int argc, char** argv) {
  std::string out;
  int rc = -1;
  // Only reading: a dead run's coverage is reported incomplete, not removed.
  gvJournalSetRecovery(false);
  // Tables held in a database are read through the link, which ends with gvdump.
  DBMSREG();
  CALL_SetBase<kBaseDbEvent>(&CsaCheckForCallback);
  int32_t st = 0;
  FEATINIT(st);
  if (argc == 3 && std::strcmp(argv[1], "coverage") == 0) rc = gvDumpCoverage(argv[2], out);
  else if (argc == 4 && std::strcmp(argv[1], "table") == 0) rc = gvDumpTable(argv[2], argv[3], out);
  else if (argc == 3 && std::strcmp(argv[1], "geojson") == 0) rc = gvDumpGeoJson(argv[2], out);
  else {
    std::fprintf(stderr, "usage: gvdump coverage PATH | table TABLODIR NAME | geojson PATH\n");
    return 2;
  }
  FEATEND(st);
  std::fputs(out.c_str(), stdout);
  return rc == 0 ? 0 : 1;
}
