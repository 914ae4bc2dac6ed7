// External table names: "database@owner@table part" or "owner@table part", the table part
// "directory!user!table" (or with ":"), naming a TABLO table inside a Vaultix database. The
// feature library resolves them through call-back 1 (DBINAM). A process-wide list of
// (database, owner) pairs completes names that leave the database or owner out.
#pragma once
#include <cstdint>
#include <string>

#include "platform/gvbase/field.h"

struct DbiName {
  std::string dir, user, table, database, owner, sub;
};

// Resolves the name to the TABLO directory that holds the table: 0, or -1 when it is not an
// external name or not resolvable (outputs empty). Names whose owner or directory part is
// absolute or holds a ".." component, or whose directory part is given empty, are not
// resolvable: a name never reaches outside its database's location.
int32_t dbi_inameC(const char* name, DbiName& out);
// Splits and completes the name without looking for the table: 0 or -1.
int32_t dbi_iparseC(const char* name, DbiName& out);
// Composes "DATABASE@OWNER@directory!user!TABLE" into out: 0 or -1.
int32_t dbi_imakeC(const char* database, const char* owner, const char* dirPath, const char* user,
                   const char* table, std::string& out);
// The default owner list: add (0; an equal pair is not added twice), remove (both empty: all;
// one empty: the pairs of the other), get (kind 0 the only pair, 1 by owner, 2 by database).
int32_t dbi_idefaddC(const char* database, const char* owner);
int32_t dbi_idefremC(const char* database, const char* owner);
int32_t dbi_idefgetC(int32_t kind, const char* text, std::string& database, std::string& owner);

// Feature call-back 1.
void DBINAM(CText name, Text dir, Text user, Text table, Text database, Text owner, Text sub,
            int32_t& status);
void DBIPRS(CText name, Text database, Text owner, Text dir, Text user, Text table, int32_t& status);
void DBIMKN(CText database, CText owner, CText dir, CText user, CText table, Text name, int32_t& status);
void DBIDFA(CText database, CText owner, int32_t& status);
void DBIDFR(CText database, CText owner, int32_t& status);
void DBIDFG(const int32_t& kind, CText text, Text database, Text owner, int32_t& status);

// Empties the default owner list (start-up and tests).
void dbiResetDefaults();
