// The Vaultix archive client without its server link: database definition files read from
// "<root>/vaultix/<database>" and the fixed answers of the server requests (the stubs).
#pragma once
#include <cstdint>
#include <optional>
#include <string>

struct VxDatabase {
  std::string name;      // at most 16 characters
  std::string location;  // the database's directory
  std::string node;      // at most 65 characters
  uint16_t number = 0;
  int32_t charset = 2;   // 1 EXTENDED, 2 POSIX
  int32_t timeout = 0;
};

// Reads the definition file of the database in dir ("<dir>/vaultix/<name>"), or under the
// installation root (GAVHOME, else share/) when dir is null or empty. nullopt when the file
// is missing or malformed, or names no location, node or number. A name that holds "/" or
// ".." names no database.
std::optional<VxDatabase> vx_dbfile(const char* name, const char* dir);
std::optional<VxDatabase> vx_dbfind(const char* name);

// Every Vaultix request that needs a server: reports "No Vaultix database connection
// available.", empties the answer text (of answerLen bytes) and returns -1.
int32_t vx_noconn(const char* request, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                  int32_t f, int32_t g, char* answer, int32_t answerLen);

// The stubs. Missing outputs give -17 where a real answer would need them.
int32_t vx_stubA(const char* name, int32_t a, const char* n1, const char* n2, const char* n3, int32_t b);
int32_t vx_stubB(const char* name);
int32_t vx_stubC(const char* name);
int32_t vx_stubH(const char* name);
int32_t vx_is_view(const char* name, int32_t* out);
int32_t vx_view_target(const char* name, int32_t a, int32_t b, int32_t* pair, char* text, int32_t textLen);
int32_t vx_stubD(const char* name, int32_t a, const char* n1, const char* n2, char* text, int32_t textLen);
int32_t vx_stubE(const char* name, int32_t a, int32_t b);
int32_t vx_stubF(int32_t a, int32_t b, char* text);
int32_t vx_stubG();
int32_t vx_stubJ();
int32_t vx_stubI(const char* name, int32_t a);
int32_t vx_stubK(const char* name, int32_t value, char* t1, char* t2, char* t3, int32_t* valueOut);
int32_t vx_stubL(const char* n1, const char* n2, const char* n3, int32_t a, char* text);
void vx_stubM(int32_t a);
int32_t vx_stubN(const char* n1, const char* n2, const char* n3, const char* n4, const char* n5, int32_t a);
// The lock request of a library layer: nothing is locked and no output is touched.
void VX_LOCK_STUB(const char* library, const char* layer, int32_t code, int32_t* info, int32_t* status);
