// String routines between the blank-padded fields of the upper-case routines and NUL-terminated
// text; a blank is the space character only. Buffers come from xlAlloc.
#include <cstring>

#include "graphics/win32/xlib/xlib.h"

namespace {
// Converts between fixed fields and C strings and trims, pads or justifies text in place. A slot
// owns at most one heap string: strAllocBuffer refuses a slot already filled, and strFreeBuffer
// nulls it, so the slot can be used again. strFromFixed fills a slot this way, while the other
// routines write into storage that the caller must have made large enough.
constexpr const char* kSource = "graphics/win32/xlib/string.cpp";
}

Status16 strAllocBuffer(char** slot, int16_t length) {
  if (!slot || *slot || length < 0) return 0;
  // One byte more than the length, for the terminator.
  return xlAllocT(slot, static_cast<size_t>(length) + 1);
}

Status16 strFreeBuffer(char** slot) {
  if (!slot || !*slot) return 0;
  xlFree(*slot);
  *slot = nullptr;
  return 1;
}

int16_t strTrimmedLength(const char* string) {
  size_t n = std::strlen(string);
  while (n > 0 && string[n - 1] == ' ') --n;
  return static_cast<int16_t>(n);
}

int16_t strTrimBlanks(char* string) {
  int16_t n = strTrimmedLength(string);
  string[n] = '\0';
  return n;
}

Status16 strFromFixed(const char* fixed, char** slot, int16_t length) {
  // The slot is nulled without freeing what it held, unlike the refusal of a filled slot below.
  if (length <= 0) {
    if (slot) *slot = nullptr;
    return 0;
  }
  Status16 s = strAllocBuffer(slot, static_cast<int16_t>(length + 1));
  if (s != 1) return s;
  // The field may hold a terminator before its length: copy no further than it.
  size_t n = strnlen(fixed, static_cast<size_t>(length));
  std::memcpy(*slot, fixed, n);
  (*slot)[n] = '\0';
  strTrimBlanks(*slot);
  return 1;
}

Status16 strCopyPad(const char* string, char* destination, int16_t length) {
  size_t n = std::strlen(string);
  size_t field = length > 0 ? static_cast<size_t>(length) : 0;
  // An exact fit takes this path too: five characters in a field of 5 leave no blank and no
  // terminator.
  if (n >= field) {
    // Only what fits: a longer text must not run past the caller's field.
    std::memcpy(destination, string, field);
    return 1;
  }
  std::memcpy(destination, string, n);
  std::memset(destination + n, ' ', field - n);
  return 1;
}

Status16 strCopyTrim(const char* string, char* destination) {
  std::strcpy(destination, string);
  strTrimBlanks(destination);
  return 1;
}

void strCopyChecked(char* destination, const char* string) {
  if (!destination || !string) {
    xlAssertFail(kSource, __LINE__);
    return;
  }
  std::strcpy(destination, string);
}

int16_t strBlanks(char* destination, int16_t width) {
  int16_t n = width > 0 ? width : 0;
  std::memset(destination, ' ', static_cast<size_t>(n));
  destination[n] = '\0';
  return n;
}

void strJustify(char* string, int mode, int16_t length) {
  if (length < 0) length = 0;
  if (length > 255) length = 255;
  // Cutting comes before the mode is looked at, so an unknown mode still shortens the text. The
  // buffer needs length + 1 bytes.
  string[length] = '\0';
  if (mode == -1) {
    size_t n = std::strlen(string);
    std::memset(string + n, ' ', static_cast<size_t>(length) - n);
    string[length] = '\0';
    return;
  }
  if (mode != 0 && mode != 1) return;
  int n = strTrimBlanks(string);
  // Both halves round down: length 7 with 3 characters gives 3 - 1 = 2 leading blanks. Nothing is
  // padded on the right.
  int start = mode == 0 ? length / 2 - n / 2 : length - n;
  if (start < 0) start = 0;
  char field[256 + 256];
  std::memset(field, ' ', static_cast<size_t>(start));
  std::memcpy(field + start, string, static_cast<size_t>(n));
  field[start + n] = '\0';
  std::strcpy(string, field);
}
