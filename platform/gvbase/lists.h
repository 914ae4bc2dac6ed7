// Keyword lookup of the base library: a word against a list of fixed-width entries.
// Letter case does not matter; an exact entry wins, else an unambiguous leading part selects.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gvbase/field.h"

// Looks the first wordLen characters of word (without trailing blanks, cut to `width`
// characters) up among count entries of entryLen characters in list, each compared over its
// first `width` characters. index := the 1-based entry, 0 when none matches, -1 when the
// word begins several entries and equals none.
void FNDLST(CText word, int32_t wordLen, CText list, int32_t entryLen, int32_t count,
            int32_t width, int32_t& index);

// FNDLST's answer over a list fixed once, found by binary search on the upper-cased entries
// instead of a scan: an exact entry wins (the first of equal ones), else the one entry the word
// begins, else -1 for several and 0 for none. Entries and word are compared over `width`
// characters without trailing blanks, as FNDLST compares them.
class SortedList {
 public:
  SortedList() = default;
  SortedList(const std::vector<std::string_view>& entries, std::size_t width);
  int32_t find(std::string_view word) const;

 private:
  struct Name {
    std::string upper;
    int32_t index;
  };
  std::vector<Name> sorted_;
  std::size_t width_ = 0;
};
