// The archive client's object query for callers holding their names as strings: names of
// databases, libraries, tables, views and connections, comma-separated.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Asks query `code` with up to six names (their count, blank names at the end left out, goes
// as the sub-code): the answer (at most 4096 characters, trailing blanks dropped) and
// vx_query's status: 0, 1 to 3 for the name that was not accepted, or another non-zero value
// on failure.
void VXQURY(int32_t code, const std::vector<std::string>& names, std::string& answer, int32_t& status);
