// TempStringList: texts that live for one evaluation and are released together.
#include <cstdlib>
#include <cstring>

#include "zml/funsys/funsys.h"

// Hands out zero-terminated buffers of n + 1 bytes that the list owns until strlistFree; a new one
// goes to the head, and a failed allocation returns null and leaves the list as it was.
char* strlistAlloc(TempStringList& list, std::size_t n) {
  auto* node = static_cast<TempStringList::Node*>(std::malloc(sizeof(TempStringList::Node)));
  if (!node) return nullptr;
  node->text = static_cast<char*>(std::malloc(n + 1));
  if (!node->text) {
    std::free(node);
    return nullptr;
  }
  node->text[0] = '\0';
  node->next = list.head;
  list.head = node;
  return node->text;
}

char* strlistDup(TempStringList& list, const char* text) {
  std::size_t n = text ? std::strlen(text) : 0;
  char* t = strlistAlloc(list, n);
  // For null or empty text the terminator set by strlistAlloc is enough.
  if (t && n) std::memcpy(t, text, n + 1);
  return t;
}

void strlistFree(TempStringList& list) {
  while (list.head) {
    TempStringList::Node* next = list.head->next;
    std::free(list.head->text);
    std::free(list.head);
    list.head = next;
  }
}
