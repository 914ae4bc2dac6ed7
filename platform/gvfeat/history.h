// History support of the feature library for the archive client: items added to and dropped
// from a table, history tables, and the historical feature files of a coverage.
// - A history table of a table is the TABLO table of the same directory and user named after
//   it with "$H" (its first 30 characters when longer), with the table's items.
// - Historical feature files (file kind 5) of a coverage are the files of its history
//   counterpart, the coverage of its history name (hstnam) beside it, made when first needed.
//   File kind 1 is the coverage's own file.
#pragma once
#include <cstdint>

// Items of an open table: 1 when the item exists, else 0; additC adds one (type code 66, letter
// "B", is a binary integer; other letters: C character, I integer, N decimal number, F float,
// D date): 0 or -1; dropitC removes one (not a redefined item): 0 or -1.
int32_t tblexiC(int32_t table, const char* item);
int32_t additC(int32_t table, const char* item, int32_t width, int32_t outWidth, int32_t typeCode, char letter,
               int32_t decimals);
int32_t dropitC(int32_t table, const char* item);
// History tables of an open table (class tables and plain TABLO tables alike): 1 when it has
// one, else 0; created (with the table's items) and dropped: 0 or -1. The mode is not used.
int32_t tblhaeC(int32_t table);
int32_t tblhfeC(int32_t table);
int32_t tblhfaC(int32_t table, int32_t mode);
int32_t tblhfdC(int32_t table, int32_t mode);
// Feature files by kind: created (a handle above 0, or a negative status), tested (1 exists,
// 0 not) and deleted (0 or negative). Mode as for the upper-case routines.
int32_t labcreC(const char* coverage, int32_t mode, int32_t kind);
int32_t arccreC(const char* coverage, int32_t mode, int32_t kind);
int32_t cntcreC(const char* coverage, int32_t mode, int32_t kind);
int32_t palcreC(const char* coverage, int32_t mode, int32_t kind);
int32_t anncreC(const char* coverage, const char* subclass, int32_t mode, int32_t kind);
int32_t palcre3C(const char* coverage, const char* subclass, int32_t mode);
int32_t rxpcreC(const char* coverage, const char* subclass, int32_t mode);
int32_t labexiC(const char* coverage);
int32_t arcexiC(const char* coverage);
int32_t cntexiC(const char* coverage);
int32_t palexiC(const char* coverage);
int32_t annexiC(const char* coverage, const char* subclass);
int32_t palexi2C(const char* coverage, const char* subclass);
int32_t rxpexiC(const char* coverage, const char* subclass);
int32_t labdelC(const char* coverage, int32_t kind);
int32_t arcdelC(const char* coverage, int32_t kind);
int32_t cntdelC(const char* coverage, int32_t kind);
int32_t paldelC(const char* coverage, int32_t mode);
int32_t anndelC(const char* coverage, const char* subclass, int32_t kind);
int32_t paldel2C(const char* coverage, const char* subclass);
int32_t rxpdelC(const char* coverage, const char* subclass);
// Opens a label file of the kind for reading (mode 1) or update: a handle above 0, or a
// negative status; reads the next label: 0, or -1 at the end.
struct LabelRecord;
int32_t labopnC(const char* coverage, int32_t mode, int32_t kind);
int32_t labrdC(int32_t handle, LabelRecord& label);
// Closes a feature file handle of any class.
void featclsC(int32_t handle);
