// The archive client's object query for the callers of the command runtime: names of databases,
// libraries, tables, views and connections, comma-separated. VXQURY with padded texts, and for
// callers holding their names as strings.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gvbase/field.h"

// The archive query vx_query with six texts (padded), the answer padded into the caller's
// field; the maximum length is lowered to 4096 and to the field's length. status: vx_query's.
void VXQURY(const int32_t& code, const int32_t& sub, CText n1, CText n2, CText n3, CText n4, CText n5, CText n6,
            const int32_t& max, Text answer, int32_t& status);
// Asks query `code` with up to six names (their count, blank names at the end left out, goes
// as the sub-code): the answer (at most 4096 characters, trailing blanks dropped) and
// vx_query's status: 0, 1 to 3 for the name that was not accepted, or another non-zero value
// on failure.
void VXQURY(int32_t code, const std::vector<std::string>& names, std::string& answer, int32_t& status);
