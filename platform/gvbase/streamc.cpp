// The lower-case forms of SWRITE and SREAD.
#include "platform/gvbase/streamc.h"

#include <span>

#include "platform/gvbase/stream.h"

void swriteC(const int32_t* words, int32_t n) {
  // Checked before the cast, which would turn a negative n into a huge span length.
  if (!words || n <= 0) return;
  SWRITE(n, std::span<const int32_t>(words, static_cast<std::size_t>(n)));
}

int32_t sreadC(int32_t* words, int32_t n) {
  if (n == 0) return 0;
  if (!words || n < 0) return -1;
  int32_t status = 0;
  SREAD(n, std::span<int32_t>(words, static_cast<std::size_t>(n)), status);
  // Both failure codes of SREAD, -1 and -2, come back as -1.
  return status == 0 ? 0 : -1;
}
