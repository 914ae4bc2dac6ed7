// The user-level database entries: one SQL statement executed and its rows printed, access
// tests, column and table listings, describes as TABLO items, connection facts and single
// values read by a select on one column (feature call-backs 31-44 and 60-62). A statement id
// is the index 0-9 of its statement area. Table, column and owner names are taken only when
// they are plain names; where clauses are conditions written by the caller and go as given.
#pragma once
#include <cstdint>

#include "platform/gvbase/field.h"

// Tests that the columns of the table can be read (mode "RW...": also that the table is not
// registered with the archive): 0, 1 (read and write, a where clause given but not applied),
// -7 a registered Vaultix table, or the failure of the statement.
void DBIACC(CText database, CText table, CText columns, CText mode, CText where, int32_t& status);
// Executes one statement: status 100 a select is open (id and named column count set), 0 a
// statement without rows done, -1 a failure (also a statement with parameters, a blank or an
// over-long statement).
void DBMSEXECUTE(int32_t& id, CText database, CText statement, int32_t& count, int32_t& status);
// The next row of an executed select: 0 a row, 100 the end, negative an error (also the result).
int32_t DBIXNX(const int32_t& id, int32_t& status);
// Column `column` of the current row printed: form 0 with the column's name, else the value alone.
void DBIXFM(const int32_t& id, const int32_t& column, const int32_t& form, Text line);
void DBIXCL(const int32_t& id);
// Opens "select * from table" for a column listing (DBILOP) or a describe (DBIDOP): 0 with the
// id and the named column count, or -1 (id and count 0).
void DBILOP(int32_t& id, CText database, CText table, int32_t& count, int32_t& status);
void DBIDOP(int32_t& id, CText database, CText table, int32_t& count, int32_t& status);
// The describe line of a column.
void DBILFM(const int32_t& id, const int32_t& column, Text line);
void DBILCL(const int32_t& id);
// A column (from 0) as a TABLO item: name and its length, type code, width, decimals, output
// width; status 0 (zeros and "Unknown data type." for types without an item), -1 no such column.
void DBIDCO(const int32_t& id, const int32_t& column, Text name, int32_t& nameLength, int32_t& type,
            int32_t& width, int32_t& decimals, int32_t& outWidth, int32_t& status);
// The name of column `column` counted from 1.
void DBIDCN(const int32_t& id, const int32_t& column, Text name);
void DBIDCL(const int32_t& id);
// "*": the number of connected databases and their names joined by ","; a name: number 0 and
// the database, server and connection text joined by ","; -1 "No such database name".
void DBIDBI(CText database, int32_t& number, Text text, int32_t& status);
// The tables of the database (of one owner, or all for "*") joined by ",", ending with "..."
// when they do not fit the field: count of names listed, status 0 or -1.
void DBILTB(CText database, CText owner, Text list, int32_t& count, int32_t& status);
// Opens "select column from table where ..." for single values: 0 with the id, or -1.
void DBIVOP(int32_t& id, CText database, CText table, CText column, const int32_t& ignored, CText where,
            int32_t& status);
// The first column of the next row as a number (0 for a null) and, for a text column, a text:
// status 0, 100 no more rows, or the failure.
void DBIVGT(double& value, const int32_t& id, int32_t& status, Text text);
void DBIVCL(const int32_t& id);
