#include "platform/gvfeat/pseudoitems.h"

#include <strings.h>

#include <iterator>

namespace {
struct PseudoItem {
  const char* name;
  double value;
};
// Arcs the system adds carry user number 0: no user feature is ever numbered 0.
constexpr PseudoItem kPseudoItems[] = {{"$hidden", 0.0}};
constexpr int32_t kPseudoBase = 5000;
}  // namespace

int32_t tblpieC(const char* name) {
  if (!name) return 0;
  for (std::size_t i = 0; i < std::size(kPseudoItems); ++i)
    if (::strcasecmp(name, kPseudoItems[i].name) == 0) return kPseudoBase + static_cast<int32_t>(i) + 1;
  return 0;
}

double tblpivC(int32_t number) {
  if (number < 1 || number > static_cast<int32_t>(std::size(kPseudoItems))) return 0.0;
  return kPseudoItems[number - 1].value;
}
