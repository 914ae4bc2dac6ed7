// The server's backend on PostgreSQL through libpq, named by the connection text's
// "backend=postgresql" line; "conninfo=" holds PostgreSQL's own connection text (a password
// there is refused: it comes from PostgreSQL's password file or the environment). Statements
// are prepared with their named parameters as $n, selects are read in blocks through a
// server-side cursor, and a select of one table names its rows by their ctid.
#pragma once
#include <memory>

#include "platform/dbserver/backend.h"

std::unique_ptr<Backend> makePostgresBackend();
