// The bucket count is fixed; a lookup is one pass over the name and one over its chain.
#include "zml/zml/nametab.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "platform/gvbase/field.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/wildcard.h"
#include "zml/zml/strpool.h"

// Keeps named integer values in a hash table with a fixed number of chains, and wraps the string
// pool for callers that pass plain pointers and lengths. A name's bucket is the sum of its bytes
// modulo the bucket count, and adding, finding and deleting all rely on that same sum. Values are
// string-pool handles, which clearing the table releases. Cursors and wildcard lists point
// straight into the nodes, so they hold good only while those nodes stay in the table.
int hshkey(const char* name) {
  unsigned sum = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) sum += *p;
  return static_cast<int>(sum % HashTable::kBuckets);
}

HashTable* hshnew() {
  auto* t = new (std::nothrow) HashTable();
  if (!t) FATAL(Field::of("No memory for hash table creation"));
  return t;
}

void hshclr(HashTable* table) {
  if (!table) return;
  // The table gets a new stamp whenever nodes may go away, here and in hshdel; adding leaves it
  // alone, since existing nodes stay where they are.
  table->stamp = hshNewStamp();
  for (auto& head : table->bucket) {
    for (HashNode* n = head; n;) {
      // The successor is read before the node is deleted, as it cannot be read afterwards.
      HashNode* next = n->next;
      strrel(n->value);
      delete n;
      n = next;
    }
    head = nullptr;
  }
}

// A null table is accepted: hshclr returns at once and deleting null does nothing.
void hshfre(HashTable* table) {
  hshclr(table);
  delete table;
}

// Answers the bucket number, which may be 0, or -1 when the name is already there, so test for a
// negative value. The table and the name must not be null.
int hshadd(HashTable* table, const char* name) {
  if (hshfnd(table, name)) return -1;
  auto* n = new (std::nothrow) HashNode();
  if (!n) FATAL(Field::of("No memory for adding to hash table"));
  n->name = name;
  int k = hshkey(name);
  // New nodes go to the head of the chain. "ab" and "ba" have the same sum, 195, so they share a
  // chain and are told apart only by the full name.
  n->next = table->bucket[static_cast<std::size_t>(k)];
  table->bucket[static_cast<std::size_t>(k)] = n;
  return k;
}

void hshdel(HashTable* table, const char* name) {
  table->stamp = hshNewStamp();
  HashNode*& head = table->bucket[static_cast<std::size_t>(hshkey(name))];
  if (!head) {
    informC("Nothing found to delete at this entry\n");
    return;
  }
  // The walk holds the address of the pointer that leads to each node, so removing the first node
  // needs no special case: the write through link updates the bucket head itself.
  for (HashNode** link = &head; *link; link = &(*link)->next) {
    if ((*link)->name == name) {
      HashNode* gone = *link;
      *link = gone->next;
      delete gone;
      return;
    }
  }
  informC("No match found to delete a symbol\n");
}

HashNode* hshfnd(HashTable* table, const char* name) {
  if (!table || !name) return nullptr;
  for (HashNode* n = table->bucket[static_cast<std::size_t>(hshkey(name))]; n; n = n->next)
    if (n->name == name) return n;
  return nullptr;
}

int hshcnt(const HashTable* table) {
  int n = 0;
  if (!table) return 0;
  for (HashNode* head : table->bucket)
    for (HashNode* p = head; p; p = p->next) ++n;
  return n;
}

namespace {
// Puts the cursor on the first node at or after bucket from. When there is none the node becomes
// null, which makes each later hshnxt answer 0; name and value keep their last contents.
int settle(HashTable* table, HashCursor* c, int from) {
  for (int b = from; b < HashTable::kBuckets; ++b) {
    if (HashNode* n = table->bucket[static_cast<std::size_t>(b)]) {
      c->bucket = b;
      c->node = n;
      c->name = n->name.c_str();
      c->value = n->value;
      return 1;
    }
  }
  c->bucket = HashTable::kBuckets;
  c->node = nullptr;
  return 0;
}
}  // namespace

int hshfst(HashTable* table, HashCursor* cursor) {
  if (!table || !cursor) return 0;
  return settle(table, cursor, 0);
}

// The cursor's node is read to find the next one, so it must not have been deleted since the last
// call. To delete while walking, step past the node first.
int hshnxt(HashTable* table, HashCursor* cursor) {
  if (!table || !cursor || !cursor->node) return 0;
  if (HashNode* n = cursor->node->next) {
    cursor->node = n;
    cursor->name = n->name.c_str();
    cursor->value = n->value;
    return 1;
  }
  return settle(table, cursor, cursor->bucket + 1);
}

bool hshdmp(HashTable* table) {
  bool any = false;
  if (!table) return false;
  for (int b = 0; b < HashTable::kBuckets; ++b) {
    for (HashNode* n = table->bucket[static_cast<std::size_t>(b)]; n; n = n->next) {
      char line[600];
      // The last number is the bucket of the next node, which equals b inside a chain, or 0 at its
      // end. The name is cut at 512 characters to fit the line.
      std::snprintf(line, sizeof line, "i,s,next are: %d %.512s  %d", b, n->name.c_str(),
                    n->next ? hshkey(n->next->name.c_str()) : 0);
      gvEmitLine(Severity::Report, line);
      any = true;
    }
  }
  return any;
}

WildNode* hshwld(HashTable* table, const char* pattern) {
  WildNode* list = nullptr;
  if (!table) return nullptr;
  for (HashNode* head : table->bucket) {
    for (HashNode* n = head; n; n = n->next) {
      if (chrmwdC(pattern, n->name.c_str()) != 0) continue;
      auto* w = new (std::nothrow) WildNode();
      if (!w) FATAL(Field::of("No memory available for wildcard table creation"));
      w->name = n->name.c_str();
      w->value = n->value;
      // Each match is put in front, so the list runs in the reverse of table order. The names are
      // not copied and belong to the table's nodes.
      w->next = list;
      list = w;
    }
  }
  return list;
}

// Frees the list entries only; the names and values stay with the table.
void hshwfr(WildNode* list) {
  while (list) {
    WildNode* next = list->next;
    delete list;
    list = next;
  }
}

void strputC(int32_t handle, const char* text, int32_t length) {
  // A null text or a negative length is passed on as an empty string.
  strput(handle, CText(text ? text : "", text ? static_cast<std::size_t>(std::max(length, 0)) : 0));
}

void strgetC(int32_t handle, char* buffer, int32_t& length, int32_t capacity) {
  length = 0;
  if (!buffer || capacity <= 0) return;
  std::string t = strtext(handle);
  // One place is kept for the closing zero, so "roads" with a capacity of 4 gives "roa" and length
  // 3.
  std::size_t n = std::min(t.size(), static_cast<std::size_t>(capacity - 1));
  std::memcpy(buffer, t.data(), n);
  buffer[n] = '\0';
  length = static_cast<int32_t>(n);
}

int32_t strcreC(const char* text, int32_t length) {
  return strcre(CText(text ? text : "", text ? static_cast<std::size_t>(std::max(length, 0)) : 0));
}

// Trailing blanks are dropped, so a value of blanks alone comes back empty.
std::string strgetc(int32_t handle) {
  std::string t = strtext(handle);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}
