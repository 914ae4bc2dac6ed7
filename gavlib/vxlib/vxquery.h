// The archive client's object query: names of databases, libraries, tables, views and
// connections, comma-separated.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Asks query `code` with up to six names: the answer (at most 4096 characters) and status 0,
// 1 to 3 for the name that was not accepted, or another non-zero value on failure. No archive
// database is registered in this system: every query answers an empty list.
void VXQURY(int32_t code, const std::vector<std::string>& names, std::string& answer, int32_t& status);
