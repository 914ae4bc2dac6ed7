// The external-database link as the feature library reaches it: the numbered call-backs that
// every command registers. The transport (servers, segment, calls) is in csa.h, the statement
// areas in stmtarea.h, queries in queries.h, table creation and loading in tableload.h, keyed
// cursors in keyed.h, statements, listings and value queries in execute.h.
#pragma once
#include <cstdint>

#include "dbms/csa.h"
#include "dbms/execute.h"
#include "dbms/keyed.h"
#include "dbms/queries.h"
#include "dbms/tableload.h"
#include "gavlib/aexit/link_steps.h"
#include "platform/gvbase/field.h"

// Feature call-backs 8-15: connect, disconnect, commit and rollback, control verbs.
// DBICON(count texts of 320 characters, count, status): database name, server program,
// then the connection text's lines; a failure is shown (non-fatal) and its status handed back.
void DBICON(CText texts, int32_t& count, int32_t& status);
// Disconnects the database; its statement areas are freed. Failures are shown.
void DBIDIS(CText database);
// "commit work" / "rollback work" on every connected database (a database skipped for want
// of a free area, and a failed commit or rollback, are shown as non-fatal).
void DBICMA();
void DBIRBA();
// "rollback work" / "commit work" on one database: 0, -1 not connected, or the failure.
void DBIRBK(CText database, int32_t& status);
void DBICMT(CText database, int32_t& status);
// Control verbs: type 1 disconnect action (option 0 commit, 1 rollback), 2 and 3 accepted.
void DBICTA(int32_t& type, int32_t& option, int32_t& status);
void DBICTL(CText database, int32_t& type, int32_t& option, int32_t& status);
CsaResult dbi_idbsctC(char* database, int32_t type, int32_t option);

// Registers the link with the feature library: 5, 6, 7, 8, 11..59, 62, 61, 60, 10, 9.
void DBMSREG();
// The link's start-up steps that every command hands to AENTER: DBINAM, DBMSREG and the
// server event poll.
const LinkSteps& databaseLinkSteps();
