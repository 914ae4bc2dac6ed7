// FUNTAB: the function names in alphabetical order with their codes, and for each code its
// entry, so that lookups go both ways; filled from the function rows, which are in that order.
#include "zml/zml/records.h"
#include "zml/zml/startup.h"

#include "zml/zml/vocabulary.h"

void FUNBD() {
  auto& f = funtab();
  int32_t i = 0;
  for (const FunctionRow& r : zmlFunctionRows()) {
    auto k = static_cast<std::size_t>(i++);
    f.names[k].set(r.name);
    f.code[k] = r.code;
    f.entry[static_cast<std::size_t>(r.code)] = i;
  }
}
