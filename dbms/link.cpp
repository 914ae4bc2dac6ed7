// The feature call-backs of the link. The entries from id 16 on not built yet (all but table
// creation and loading) answer that no database is connected (status -1 and the message), so the feature library reports a table
// in an external database as missing until those layers are built.
#include <algorithm>
#include <string>

#include "dbms/dbms.h"
#include "dbms/keyed.h"
#include "dbms/tableload.h"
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
  // The typed entries take their places in the table's order.
  auto typed = [](int32_t id) {
    switch (id) {
      case kFeatDbTableBegin: CALL_SetFeat<kFeatDbTableBegin>(&DBITBG); break;
      case kFeatDbTableColumn: CALL_SetFeat<kFeatDbTableColumn>(&DBITCO); break;
      case kFeatDbTableEnd: CALL_SetFeat<kFeatDbTableEnd>(&DBITEN); break;
      case kFeatDbTableCreate: CALL_SetFeat<kFeatDbTableCreate>(&DBITCR); break;
      case kFeatDbTableDrop: CALL_SetFeat<kFeatDbTableDrop>(&DBITDR); break;
      case kFeatDbInsertPrepare: CALL_SetFeat<kFeatDbInsertPrepare>(&DBITIP); break;
      case kFeatDbInsertValue: CALL_SetFeat<kFeatDbInsertValue>(&DBITIV); break;
      case kFeatDbInsertRow: CALL_SetFeat<kFeatDbInsertRow>(&DBITIX); break;
      case kFeatDbLoadEnd: CALL_SetFeat<kFeatDbLoadEnd>(&DBITLE); break;
      case kFeatDbDropTable: CALL_SetFeat<kFeatDbDropTable>(&DBIDRP); break;
      case kFeatDbKeyOpen: CALL_SetFeat<kFeatDbKeyOpen>(&DBICOP); break;
      case kFeatDbKeyColumn: CALL_SetFeat<kFeatDbKeyColumn>(&DBICCL); break;
      case kFeatDbKeyQuery: CALL_SetFeat<kFeatDbKeyQuery>(&DBICQO); break;
      case kFeatDbKeyCache: CALL_SetFeat<kFeatDbKeyCache>(&DBICCH); break;
      case kFeatDbKeySearch: CALL_SetFeat<kFeatDbKeySearch>(&DBICSR); break;
      case kFeatDbKeyRange: CALL_SetFeat<kFeatDbKeyRange>(&DBICRG); break;
      case kFeatDbKeyFind: CALL_SetFeat<kFeatDbKeyFind>(&DBICFT); break;
      case kFeatDbKeyNext: CALL_SetFeat<kFeatDbKeyNext>(&DBICNX); break;
      case kFeatDbKeyWrite: CALL_SetFeat<kFeatDbKeyWrite>(&DBICWR); break;
      case kFeatDbKeyDelete: CALL_SetFeat<kFeatDbKeyDelete>(&DBICDL); break;
      case kFeatDbKeyAdd: CALL_SetFeat<kFeatDbKeyAdd>(&DBICAD); break;
      case kFeatDbKeyGet: CALL_SetFeat<kFeatDbKeyGet>(&DBICGV); break;
      case kFeatDbKeyPut: CALL_SetFeat<kFeatDbKeyPut>(&DBICPV); break;
      case kFeatDbKeyEnd: CALL_SetFeat<kFeatDbKeyEnd>(&DBICEN); break;
      default: break;
    }
  };
  int32_t last = kFeatDbEntries - 1;
  for (const auto& link : dbmsLinkRoutines()) {
    for (int32_t id = last + 1; id < link.id; ++id) typed(id);
    gvSetFeatDbLink(link.id, link.fn);
    last = std::max(last, link.id);
  }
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
