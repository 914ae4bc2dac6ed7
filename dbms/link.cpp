// The feature call-backs of the link, registered in the order of the table.
#include <string>

#include "dbms/dbms.h"
#include "platform/gvfeat/session.h"
#include "vaultix/extnames.h"

// Fills the feature table with the database call-backs and hands the link the steps that start
// this work. databaseLinkSteps only passes out the address of DBMSREG, so nothing is registered
// until the holder of the steps calls it. Entries before the lambda are set directly. The bulk go
// through a switch that turns a running number into a compile-time feature constant, driven by a
// loop over a number range and a short list. The last two are again set directly.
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
    // CALL_SetFeat takes the feature as a template argument, which must be a constant, so the
    // run-time id has to be matched to a case first. The case label and the template argument must
    // name the same constant, because nothing else ties the call-back to its number. Two constants
    // with equal values would not compile here.
    switch (id) {
      case kFeatDbQueryOpen: CALL_SetFeat<kFeatDbQueryOpen>(&DBIQOP); break;
      case kFeatDbQueryDescribe: CALL_SetFeat<kFeatDbQueryDescribe>(&DBIQCD); break;
      case kFeatDbQueryBlob: CALL_SetFeat<kFeatDbQueryBlob>(&DBIQBL); break;
      case kFeatDbQueryNext: CALL_SetFeat<kFeatDbQueryNext>(&DBIQNX); break;
      case kFeatDbQueryValue: CALL_SetFeat<kFeatDbQueryValue>(&DBIQVL); break;
      case kFeatDbQueryClose: CALL_SetFeat<kFeatDbQueryClose>(&DBIQCL); break;
      case kFeatDbAccess: CALL_SetFeat<kFeatDbAccess>(&DBIACC); break;
      case kFeatDbExecute: CALL_SetFeat<kFeatDbExecute>(&DBMSEXECUTE); break;
      case kFeatDbExecNext: CALL_SetFeat<kFeatDbExecNext>(&DBIXNX); break;
      case kFeatDbExecPrint: CALL_SetFeat<kFeatDbExecPrint>(&DBIXFM); break;
      case kFeatDbExecClose: CALL_SetFeat<kFeatDbExecClose>(&DBIXCL); break;
      case kFeatDbListOpen: CALL_SetFeat<kFeatDbListOpen>(&DBILOP); break;
      case kFeatDbListLine: CALL_SetFeat<kFeatDbListLine>(&DBILFM); break;
      case kFeatDbListClose: CALL_SetFeat<kFeatDbListClose>(&DBILCL); break;
      case kFeatDbDescColumn: CALL_SetFeat<kFeatDbDescColumn>(&DBIDCO); break;
      case kFeatDbDescOpen: CALL_SetFeat<kFeatDbDescOpen>(&DBIDOP); break;
      case kFeatDbDescName: CALL_SetFeat<kFeatDbDescName>(&DBIDCN); break;
      case kFeatDbDescClose: CALL_SetFeat<kFeatDbDescClose>(&DBIDCL); break;
      case kFeatDbInfo: CALL_SetFeat<kFeatDbInfo>(&DBIDBI); break;
      case kFeatDbTables: CALL_SetFeat<kFeatDbTables>(&DBILTB); break;
      case kFeatDbValueClose: CALL_SetFeat<kFeatDbValueClose>(&DBIVCL); break;
      case kFeatDbValueGet: CALL_SetFeat<kFeatDbValueGet>(&DBIVGT); break;
      case kFeatDbValueOpen: CALL_SetFeat<kFeatDbValueOpen>(&DBIVOP); break;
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
      // A number in the range without a case is passed over silently, so gaps in the numbering do
      // no harm, but a forgotten case gives no message either.
      default: break;
    }
  };
  // Registration follows the numbers, not the order of the cases. A new feature needs a case and a
  // number within these bounds, or a place in the list below.
  for (int32_t id = kFeatDbEntries; id <= kFeatDbKeyEnd; ++id) typed(id);
  // These three are named outright, so they are registered wherever their numbers lie relative to
  // the range above.
  for (int32_t id : {kFeatDbValueOpen, kFeatDbValueGet, kFeatDbValueClose}) typed(id);
  // This entry and the next have no case in the switch, so they are set only here.
  CALL_SetFeat<kFeatDbCommitAll>(&DBICMA);
  CALL_SetFeat<kFeatDbDisconnect>(&DBIDIS);
}

// The steps are built on the first call and live until the program ends, so callers may keep the
// reference. Later calls return the same object.
const LinkSteps& databaseLinkSteps() {
  static const LinkSteps steps{static_cast<FeatCbTableName>(&DBINAM), &DBMSREG, &CsaCheckForCallback};
  return steps;
}
