// A command for the end-to-end test of the connection verbs: it reads a database name and a
// server program from the argument stream and calls the feature call-backs by id, printing
// each status: 8 connect, a table made and filled, 13 commit, 15 control verbs, 9 disconnect.
#include <cstdio>

#include "dbms/dbms.h"
#include "dbms/stmtarea.h"
#include "gavlib/aexit/aexit.h"
#include "platform/gvbase/calltab.h"
#include "platform/gvbase/session.h"
#include "platform/gvfeat/session.h"
#include "process/argsys/argsys.h"

int main() {
  AENTER(databaseLinkSteps());
  MESIAM(Field::of("DBVERBS"));
  ARGRCV();
  Chars<320> db, server;
  ARGRCH(db);
  ARGRCH(server);
  ARGEND();

  std::string texts = std::string(db.data(), 320) + std::string(server.data(), 320);
  int32_t count = 2, st = -99;
  CALL_GetFeat<kFeatDbConnect>()(Field::of(texts), count, st);
  std::printf("8 %d pid %d\n", st, csaServerPid(0));
  char name[32];
  std::snprintf(name, sizeof name, "%s", db.str().c_str());
  for (const char* sql : {"create table roads(id integer, name varchar(20))", "insert into roads values (1, 'Main')"}) {
    CsaResult r = dbi_openC(name, sql);
    std::printf("sql %d\n", r.status < 0 ? r.status : 0);
    if (r.status >= 0) dbi_icloseC(r.status);
  }
  CALL_GetFeat<kFeatDbCommit>()(db, st);
  std::printf("13 %d\n", st);
  int32_t type = 1, option = 1;
  CALL_GetFeat<kFeatDbControl>()(db, type, option, st);
  std::printf("15 1 1 %d\n", st);
  option = 2;
  CALL_GetFeat<kFeatDbControl>()(db, type, option, st);
  std::printf("15 1 2 %d\n", st);
  type = 2;
  option = 0;
  CALL_GetFeat<kFeatDbControl>()(db, type, option, st);
  std::printf("15 2 0 %d\n", st);
  CALL_GetFeat<kFeatDbDisconnect>()(db);
  CsaResult l = CsaListDatabases();
  std::printf("9 %d\n", l.status);
  std::fflush(stdout);
  AEXNRM();
}
