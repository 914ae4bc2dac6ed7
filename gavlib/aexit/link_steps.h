// The external-database link's start-up steps, which every command hands to AENTER. The link
// (dbms/dbms.h, databaseLinkSteps) provides them, so the start-up module needs nothing from
// the layers above it.
#pragma once

#include "platform/gvbase/callslots.h"
#include "platform/gvfeat/session.h"

struct LinkSteps {
  // Feature call-back 1, registered by REGBCB: resolves an external table name.
  FeatCbTableName tableName;
  // REGFCB: registers the link's feature call-backs (5 to 62).
  void (*registerLink)();
  // Base call-back 78, registered last by REGFCB: polls for a pending server event.
  BaseCbNoArgs eventPoll;
};
