// A count of the writes of the ten special texts of ZMLCMN and their lengths: every routine that
// may change them counts one, so a reader that saw one count knows they are unchanged while
// the count stays.
#pragma once
#include <cstdint>

inline constinit uint64_t zmlSpecialsVersion = 1;
inline void zmlSpecialsChanged() { ++zmlSpecialsVersion; }
