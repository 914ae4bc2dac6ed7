// The Vaultix query: questions about archive databases, libraries, layers and TABLO tables that
// can be answered from disk (definition files and directories); questions that need the server
// are answered by vx_noconn.
#pragma once
#include <cstdint>

// names: six texts (null or empty counts as missing, as does one that begins with a blank);
// answer: room for max + 1 bytes (max at most 4096 is used). Status 0 answered; 1-3 name 1-3
// missing, malformed or not found; -1 sub-code not allowed or a server needed; -17 no answer
// buffer, max below 1, a code outside 1-24, or a library that cannot be read; -33 the location
// cannot be examined; -40 a directory cannot be opened; -111 the answer was cut.
int32_t vx_query(int32_t code, int32_t sub, const char* const names[6], int32_t max, char* answer);
