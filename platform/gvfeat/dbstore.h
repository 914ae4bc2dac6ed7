// Inside the feature library: TABLO tables held in an external database, the table store that
// reaches them through the feature call-backs of the database link (8, 12, 13, 15, 16-21,
// 22-30). A TABLO directory whose settings file "gavdb.cfg" holds the line "database=FILE"
// (a SQLite file, relative to the TABLO directory unless absolute) creates its new tables
// there; tables already in files stay files. The server is $GAV_DBSERVER, else dbserver
// beside the running program. The directory entry of such a table carries the
// external mark, and its data file, the holder, names the table:
//
//   database@owner@table      (the external name: the link's database name, "main", the SQL table)
//   file=FILE                 (the database file, as the setting gave it)
//   id=TOKEN                  (the holder's token: the table in the database belongs to it)
//
// In the database the rows are the table "table" (one column per item, typed from the item)
// and its TABLO items and record length are rows of "gav_items" and "gav_tables", so the
// definition rolls back with the rows. The run's writes stay in one transaction of each
// database, committed once when the run ends well and rolled back when it fails.
#pragma once
#include <string>

namespace gvfeat {

constexpr const char* kDbSettingsFile = "gavdb.cfg";

// Registers the store with the table stores (once per process; FEATINIT calls it).
void dbStoreRegister();
// Ends the run's transactions: commit when `commit`, else rollback. False when a commit failed
// (reported, NONFTL). Afterwards an erased table only loses its holder: the database is done.
bool dbStoreEnd(bool commit);

}  // namespace gvfeat
