// gvdump: prints a coverage, a TABLO table or a coverage's features as GeoJSON, for tests and
// for people checking a conversion. Exit status 0, 1 when the data set is missing or damaged.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "dbms/dbms.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/end.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/dump.h"
#include "platform/gvfeat/journal.h"
#include "platform/gvfeat/session.h"

namespace {
const char kUsage[] =
    "usage: gvdump coverage PATH         the coverage as text\n"
    "       gvdump table TABLODIR NAME   a TABLO table: its items and rows\n"
    "       gvdump geojson PATH          the coverage's features as GeoJSON, on standard output\n"
    "exit status: 0, 1 when the data set is missing or damaged, 2 a usage error\n";

// Every line the system shows goes to standard error: standard output holds only the dump.
void toStderr(Severity sev, const std::string& line) {
  std::fprintf(stderr, "%s\n", gvLineText(sev, line).c_str());
}

// A GeoJSON collection begun on standard output and not yet closed.
bool collectionOpen = false;

// A message that ends the run (a database that cannot be reached, ...): the data set could not
// be read whole. A collection already begun is closed, so the file stays valid JSON; status 1.
void endHandler(int32_t& status) {
  if (status == 1) return;
  if (collectionOpen) std::fputs("\n]}\n", stdout);
  gvProcessEnd(1);
}

// The end of a dump on standard output: what was written is flushed, then the message goes to
// standard error (a failure's reason last; on success a note on what the output lacks).
int finish(int rc, const std::string& err, const char* what) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "gvdump: cannot write the %s: %s\n", what, std::strerror(errno));
    return 1;
  }
  if (!err.empty()) std::fputs(("gvdump: " + err).c_str(), stderr);
  return rc == 0 ? 0 : 1;
}

// The GeoJSON goes out a feature at a time; a message goes to standard error, never into the
// output a user redirects to a file.
int geojson(const char* path) {
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  std::string err;
  int rc = gvDumpGeoJson(
      path,
      [](const std::string& piece) {
        collectionOpen = true;
        std::fwrite(piece.data(), 1, piece.size(), stdout);
      },
      err);
  collectionOpen = false;
  return finish(rc, err, "GeoJSON");
}
}  // namespace

int main(int argc, char** argv) {
  std::string out, err;
  int rc = -1;
  // Only reading: a dead run's coverage is reported incomplete, not removed.
  gvJournalSetRecovery(false);
  gvSetLineSink(toStderr);
  CALL_SetBase<kBaseEndHandler>(&endHandler);
  // Tables held in a database are read through the link, which ends with gvdump.
  DBMSREG();
  CALL_SetBase<kBaseDbEvent>(&CsaCheckForCallback);
  int32_t st = 0;
  FEATINIT(st);
  if (argc == 3 && std::strcmp(argv[1], "coverage") == 0) rc = gvDumpCoverage(argv[2], out, err);
  else if (argc == 4 && std::strcmp(argv[1], "table") == 0) rc = gvDumpTable(argv[2], argv[3], out, err);
  else if (argc == 3 && std::strcmp(argv[1], "geojson") == 0) return geojson(argv[2]);
  else if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  } else {
    std::fputs(kUsage, stderr);
    return 2;
  }
  FEATEND(st);
  // What could be read, of a damaged data set too, as in a good run.
  std::fputs(out.c_str(), stdout);
  return finish(rc, err, "dump");
}
