// Keyed cursors: an external table read, positioned, written, deleted from and added to
// through one key column (feature call-backs 46-48, 52-59). Rows are read from the server on
// every positioning, or answered from the row cache of a key range (49-51).
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "dbms/csa.h"
#include "platform/gvbase/field.h"

void DBICOP(int32_t& id, CText database, CText table, CText key, const int32_t& kind, const int32_t& mode,
            CText where, int32_t& status);
void DBICCL(const int32_t& id, CText name, std::span<int32_t> words, int32_t& status);
void DBICQO(const int32_t& id, const int32_t& option, Text text, int32_t& status);
void DBICCH(const int32_t& id, const int32_t& keyBytes, const int32_t& rows, const int32_t& kind, int32_t& status);
void DBICSR(const int32_t& id, double& key, Text textKey, std::span<const int32_t> item, const int32_t& mode,
            int32_t& status);
void DBICRG(int32_t& id, const double& high, const double& low, CText highText, CText lowText, const int32_t& hash,
            const int32_t& kind, std::span<const int32_t> item, int32_t& status);
void dbi_icopysetC(int32_t oldId, int32_t newId);
int32_t dbi_icountC(const char* database, const char* sql);
// Reads every row of the new cursor's select, keeps the rows the range kind selects (1 and 3
// by the selection table, 2 and 4 by the hash function) in its cache table and, for kinds 3
// and 4, collects the item column into a new selection table: 0; 1 when no selection table
// could be built; -1 a row not cached; -3 a fetch failed.
int32_t dbi_ifillC(int32_t area, int32_t hash, int32_t kind, std::span<const int32_t> item);
void DBICFT(const double& key, const int32_t& id, int32_t& status, CText textKey);
void DBICNX(const int32_t& id, int32_t& status);
void DBICWR(const int32_t& id, int32_t& status);
void DBICDL(const int32_t& id, int32_t& status);
void DBICAD(const int32_t& id, const double& key, CText textKey, int32_t& status);
void DBICGV(double& value, const int32_t& id, const int32_t& column, int32_t& status, Text text);
void DBICPV(const double& value, const int32_t& id, const int32_t& column, int32_t& status, CText text);
void DBICEN(const int32_t& id);
// Binds the key: the key column among the named columns, of a type that suits the key kind.
CsaResult dbi_ibindC(int32_t area, int32_t kind, char* key);
void dbi_igetvalC(int32_t id, int32_t column, double& value, int32_t& status, std::string& text);
// True for a name that may stand in a statement: letters, digits, "_", "$", "#", "@", and one
// "." between owner and table when `dotted`.
bool dbiIdentifier(const std::string& name, bool dotted);
