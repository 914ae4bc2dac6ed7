// The feature call-backs of the link. The entries from id 16 on answer that no
// database is connected (status -1 and the message), so the feature library reports a table
// in an external database as missing until those layers are built.
#include <string>

#include "dbms/dbms.h"
#include "platform/gvfeat/session.h"

#define GAV_DBMS_DEFINE(id, name)                            \
  void name(int32_t& status, Text message) {                 \
    status = -1;                                             \
    Field::set(message, "Not connected to a database (" #name ")"); \
  }
GAV_DBMS_LINK(GAV_DBMS_DEFINE)
#undef GAV_DBMS_DEFINE

const std::vector<DbmsLink>& dbmsLinkRoutines() {
#define GAV_DBMS_ROW(id, name) {id, &name, #name},
  static const std::vector<DbmsLink> rows = {GAV_DBMS_LINK(GAV_DBMS_ROW)};
#undef GAV_DBMS_ROW
  return rows;
}

void DBMSREG() {
  CALL_SetFeat<kFeatDbInit>(&CsaInitCb);
  CALL_SetFeat<kFeatDbParent>(&CsaAttachParent);
  CALL_SetFeat<kFeatDbShutdown>(&CsaShutdownCb);
  CALL_SetFeat<kFeatDbConnect>(&DBICON);
  CALL_SetFeat<kFeatDbRollbackAll>(&DBIRBA);
  CALL_SetFeat<kFeatDbRollback>(&DBIRBK);
  CALL_SetFeat<kFeatDbCommit>(&DBICMT);
  CALL_SetFeat<kFeatDbControlAll>(&DBICTA);
  CALL_SetFeat<kFeatDbControl>(&DBICTL);
  for (const auto& link : dbmsLinkRoutines()) gvSetFeatDbLink(link.id, link.fn);
  CALL_SetFeat<kFeatDbCommitAll>(&DBICMA);
  CALL_SetFeat<kFeatDbDisconnect>(&DBIDIS);
}

void DBINAM(CText name, Text table, Text owner, Text database, int32_t& status) {
  Field::blank(table);
  Field::blank(owner);
  Field::blank(database);
  status = -1;
  std::string n = Field::str(name);
  std::size_t b = n.find_first_not_of(' ');
  n = b == std::string::npos ? std::string() : n.substr(b);
  Text parts[3] = {table, owner, database};
  std::size_t pos = 0;
  for (int k = 0; k < 3; ++k) {
    std::size_t at = n.find('@', pos);
    std::string part = n.substr(pos, at == std::string::npos ? std::string::npos : at - pos);
    if (part.size() > parts[k].size()) return;
    Field::set(parts[k], part);
    if (at == std::string::npos) {
      status = 0;
      return;
    }
    pos = at + 1;
  }
  // A fourth part.
}
