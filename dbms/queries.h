// Queries on an external database read in TABLO terms (feature call-backs 16-21), and the two
// formatters of a result column: its describe line and its printed value in the current row.
// A query id is the index 0-9 of its statement area.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "dbms/csa.h"
#include "platform/gvbase/field.h"

// Opens the query on the database: status 0 with the id and the number of named columns, or
// the negative status of the open (reported as information).
void DBIQOP(int32_t& id, CText database, CText query, int32_t& count, int32_t& status);
// The column's name (as the server gives it) and its TABLO item descriptor (column, width,
// item type, decimals, output width); an unknown type leaves the descriptor as it was.
void DBIQCD(const int32_t& id, const int32_t& column, Text name, std::span<int32_t> descriptor);
// "BLOBLOCATION dir/" or "BLOBLOCATION path" sets where the column's blob files are made:
// status 0 (also for options that are not a blob location), -1 not a blob column or no
// locator for it.
void DBIQBL(const int32_t& id, const int32_t& column, const int32_t& unused, CText option, int32_t& status);
// The next row: 0 a row is current, 100 no more rows, negative an error (also the result).
int32_t DBIQNX(const int32_t& id, int32_t& status);
// The column's value in the current row as a number and a text (both empty for a null); a date
// item given an ISODATE or ISODATETIME column gets the date as yyyymmdd.
void DBIQVL(const int32_t& id, const int32_t& column, std::span<const int32_t> item, double& number, Text text);
void DBIQCL(const int32_t& id);

// The server's name of a type code, blank-padded to 12 ("UNKNOWN     " outside 1-17).
const char* dbiTypeName(int32_t code);
// The describe line of column c (name, width or precision, type name, nullability) as the
// message of the result.
CsaResult dbi_icollineC(int32_t area, int32_t column);
// The value of column c in the current row as text, labelled with the column's name unless
// `plain`: status 0, or -1 "Unknown data type".
CsaResult dbi_iprintC(int32_t area, int32_t column, int32_t plain, std::string& text);
