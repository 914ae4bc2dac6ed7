// Name tables of the variables: 151 hash buckets of chained entries mapping a name (exact,
// case-sensitive) to the string-pool handle of its value. New entries go to the head of
// their bucket. Plus the string-pool bridges for NUL-terminated callers.
#pragma once
#include <array>
#include <cstdint>
#include <string>

struct HashNode {  // hashnode
  std::string name;
  int32_t value = 0;  // string-pool handle, set by the caller after insertion
  HashNode* next = nullptr;
};
// The stamp of a table is given anew when it is made and whenever an entry leaves it (a
// deletion or a clear); no two stamps are ever the same. A lookup of an entry remembered with
// the table's stamp still holds while the stamp is the same: an insertion leaves every entry
// that was there as it was, and a lookup that found nothing is never remembered.
inline uint64_t hshLastStamp = 0;
inline uint64_t hshNewStamp() { return ++hshLastStamp; }
struct HashTable {
  static constexpr int kBuckets = 151;
  std::array<HashNode*, kBuckets> bucket{};
  uint64_t stamp = hshNewStamp();
};
// Iteration state of hshfst/hshnxt.
struct HashCursor {
  int bucket = 0;
  HashNode* node = nullptr;
  const char* name = nullptr;
  int32_t value = 0;
};
// A wild-card list: names and values shared with the table.
struct WildNode {
  const char* name = nullptr;
  int32_t value = 0;
  WildNode* next = nullptr;
};

// The bucket of a name: the sum of its unsigned bytes modulo 151.
int hshkey(const char* name);
HashTable* hshnew();
// Frees every entry (releasing its value handle); the table stays.
void hshclr(HashTable* table);
// hshclr, then the table itself.
void hshfre(HashTable* table);
// Inserts the name: its bucket, or -1 when it is present (nothing inserted).
int hshadd(HashTable* table, const char* name);
// Removes the entry with that name (its handle is the caller's).
void hshdel(HashTable* table, const char* name);
HashNode* hshfnd(HashTable* table, const char* name);
int hshcnt(const HashTable* table);
// Iteration in bucket order, each chain from its head: 1 with the cursor filled, 0 at the end.
int hshfst(HashTable* table, HashCursor* cursor);
int hshnxt(HashTable* table, HashCursor* cursor);
// Prints every entry; true when at least one was printed.
bool hshdmp(HashTable* table);
// The entries whose names match the pattern (chrmwdC), in reverse scan order; null for none.
WildNode* hshwld(HashTable* table, const char* pattern);
void hshwfr(WildNode* list);

// String-pool bridges: set a handle's text; copy it NUL-terminated into a buffer of capacity
// bytes (length out); a new handle holding the text.
void strputC(int32_t handle, const char* text, int32_t length);
void strgetC(int32_t handle, char* buffer, int32_t& length, int32_t capacity);
int32_t strcreC(const char* text, int32_t length);
// The text of a handle without trailing blanks.
std::string strgetc(int32_t handle);
