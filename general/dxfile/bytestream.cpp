// Byte streams of the binary form: ten slots of raw files, no line-end translation. A read
// transfers exactly the bytes asked for or fails.
#include <array>
#include <cstdio>
#include <string>

#include "general/dxfile/dxfile.h"
#include "platform/gvbase/field.h"

namespace {
// Keeps open stdio files in a fixed table whose index is the handle a binary channel stores.
// dxopnC claims the lowest free index, dxiofC moves bytes at the file's current position, and
// dxclsC frees the index for reuse. A null entry marks a free slot.
struct Streams {
  std::array<std::FILE*, 10> fp{};
};
Streams& streams() {
  static Streams s;
  return s;
}
std::FILE* slotFile(int32_t slot) {
  if (slot < 0 || slot >= 10) return nullptr;
  return streams().fp[static_cast<std::size_t>(slot)];
}
}  // namespace

void dxopnC(int32_t* slot, const char* name, int32_t namelen, int32_t mode, int32_t* status) {
  *status = -1;
  if (!name || namelen < 0 || (mode != 1 && mode != 2)) return;
  std::string path = Field::str(CText(name, static_cast<std::size_t>(namelen)));
  for (int32_t s = 0; s < 10; ++s) {
    if (streams().fp[static_cast<std::size_t>(s)]) continue;
    std::FILE* fp = std::fopen(path.c_str(), mode == 1 ? "rb" : "wb");
    if (!fp) return;
    streams().fp[static_cast<std::size_t>(s)] = fp;
    *slot = s;
    *status = 0;
    return;
  }
}

void dxclsC(int32_t slot) {
  if (std::FILE* fp = slotFile(slot)) {
    std::fclose(fp);
    // Clearing the entry makes a second close of this slot do nothing.
    streams().fp[static_cast<std::size_t>(slot)] = nullptr;
  }
}

// The modes run opposite to dxopnC: a file opened with mode 1 is read here with mode 2.
void dxiofC(int32_t slot, int32_t mode, char* buffer, int32_t length, int32_t* status) {
  *status = -1;
  std::FILE* fp = slotFile(slot);
  // A zero length fails too, so binaryRead skips the call for an empty chunk.
  if (!fp || !buffer || length <= 0) return;
  std::size_t n = static_cast<std::size_t>(length);
  if (mode == 1) {
    if (std::fwrite(buffer, 1, n, fp) == n) *status = 0;
  } else if (mode == 2) {
    if (std::fread(buffer, 1, n, fp) == n) *status = 0;
  }
}
