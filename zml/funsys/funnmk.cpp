// The name filter of directory listings: a fixed switch accepts every name, so a listing shows
// each entry that its kind and pattern select.
#include "zml/funsys/funnmk.h"

namespace {
constexpr bool kAcceptAll = true;
}

int32_t FUNNMK(CText) { return kAcceptAll ? 1 : 0; }
