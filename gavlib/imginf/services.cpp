// Small services of the image library: existence test, zeroed allocation, printed messages
// and the empty edit-grid interface.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gavlib/imginf/imginf.h"
#include "platform/gvbase/ctext.h"
#include "platform/gvbase/messages.h"

int32_t fexistC(const char* path) {
  struct stat st;
  // A null or empty path answers 0 without asking the system, and a directory counts as existing
  // too.
  return path && *path && ::stat(path, &st) == 0 ? 1 : 0;
}

// A zero count or size is raised to 1, so a null result means a failed allocation and not an empty
// request.
void* imgCalloc(std::size_t count, std::size_t size) {
  void* p = std::calloc(count ? count : 1, size ? size : 1);
  if (!p) informC("Unable to allocate memory");
  return p;
}

// The n + 1 bytes start as zeros and at most n are copied, so the result ends in NUL: "abcdef"
// with n = 3 gives "abc". A null text gives an empty string.
char* imgStrDup(const char* text, std::size_t n) {
  char* p = static_cast<char*>(imgCalloc(n + 1, 1));
  if (p && text) std::strncpy(p, text, n);
  return p;
}

int32_t imgPrintf(const char* format, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                  int32_t f, int32_t g, int32_t h) {
  char buf[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  // Text beyond 511 characters is cut off.
  std::snprintf(buf, sizeof buf, format ? format : "", a, b, c, d, e, f, g, h);
#pragma GCC diagnostic pop
  return prmstrC(buf, 0);
}

int32_t imgIsEditGrid(const char*) { return 0; }
int32_t imgEditGridCellSize(const char*, double&) { return -1; }
int32_t imgEditGridBox(const char*, std::array<double, 4>&) { return -1; }
int32_t imgEditGridOpen(const char*) { return -1; }
int32_t imgEditGridInit() { return 1; }
int32_t imgEditGridClose() { return -1; }
