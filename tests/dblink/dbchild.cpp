// A command below the top process for the link's tests: it starts the feature library (which
// hands it the parent key of GAV_DB_PARENT_KEY), connects the database named by its first
// argument with the server program of its second, lists the databases and ends the link.
#include <cstdio>

#include "dbms/dbms.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/session.h"
#include "platform/gvfeat/session.h"

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  MESIAM(Field::of("DBCHILD"));
  DBMSREG();
  int32_t st = 0;
  FEATINIT(st);
  std::printf("key %d attached %d\n", csaKey(), csaView() ? 1 : 0);
  CsaRequest req;
  CsaResult r = csaMakeRequest(argv[1], argv[2], "", req);
  if (r.status == 0) r = dbi_iconnectC(req);
  std::printf("connect %d %s\n", r.status, r.message);
  CsaResult l = CsaListDatabases();
  std::printf("list %d %s\n", l.status, l.message);
  std::printf("shutdown %d\n", CALL_GetFeat<kFeatDbShutdown>()());
  return 0;
}
