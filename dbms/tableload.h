// Creating a TABLO table in an external database and loading it: the feature call-backs
// 22-30 and 45. A definition builds three texts (create, insert, values); the load encodes each
// item's value into the insert block of the insert's statement area and sends the rows in
// batches of the server's capacity.
#pragma once
#include <cstdint>
#include <span>

#include "dbms/csa.h"
#include "platform/gvbase/field.h"

// The largest definition text: a definition that would pass it is refused.
constexpr std::size_t kDefinitionText = 4095;

void DBITBG(CText table);
void DBITCO(CText item, const int32_t& type, const int32_t& width, const int32_t& decimals, CText dbmsName,
            CText typeText, CText extra);
void DBITEN(CText storage);
void DBITCR(CText database, int32_t& status);
void DBITDR(CText database, CText table);
void DBITIP(int32_t& id, CText database, int32_t& status);
// item: the TabloItemDescriptor (column, width, item type, decimals, output width).
void DBITIV(const int32_t& id, const int32_t& column, std::span<const int32_t> item, const double& value,
            CText text);
void DBITIX(const int32_t& id, int32_t& status);
void DBITLE(const int32_t& id, int32_t& status);
int32_t DBIDRP(CText database, CText table, int32_t& status);

// The texts of the definition under way (for tests): create, insert (with its values part
// once the definition is ended).
const char* dbiCreateText();
const char* dbiInsertText();
// Stores one value into the current row of the insert block: column from 0; item as DBITIV.
CsaResult Iencode(int32_t id, int32_t column, std::span<const int32_t> item, double value, const char* text);
// Stores a raw value: length negative with an indicator means the 16-bit indicator at it.
CsaResult Iencode_SQL(int32_t id, int32_t column, int32_t length, int32_t unused, const void* value,
                      const int16_t* indicator);
