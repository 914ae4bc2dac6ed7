// Grid library substitute. Handles are indexes into small tables of open SVF files and
// lattices; a lattice is read whole at open, being a few lines of text.
#include "platform/gvgridio/gridio.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/gvbase/bytes.h"
#include "platform/gvbase/resets.h"

namespace {
// Each of the two tables has this many slots, with handles 0 to 15. The tables are separate, so an
// SVF file and a lattice may hold the same number.
constexpr int kSlots = 16;

bool isDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool isFile(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
// Trailing slashes are dropped before the test, so "soil/" and "soil" answer alike. Both the
// directory and a regular file of that name inside it are needed.
bool hasDescriptor(const char* name, const char* leaf) {
  if (!name || !*name) return false;
  std::string d(name);
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return isDir(d) && isFile(d + "/" + leaf);
}

std::array<std::FILE*, kSlots> svfFiles{};
std::array<std::optional<LatticeValues>, kSlots> lattices{};

void gridioReset() {
  // Open files must be closed here, not just forgotten, and the slot is nulled so that an old
  // handle is no longer accepted.
  for (std::FILE*& f : svfFiles) {
    if (f) std::fclose(f);
    f = nullptr;
  }
  for (auto& l : lattices) l.reset();
}
GAV_REGISTER_RESET("grid library handles", gridioReset);

std::FILE* svfAt(int32_t h) { return h >= 0 && h < kSlots ? svfFiles[std::size_t(h)] : nullptr; }

// Reads "KEYWORD value" lines of a lattice descriptor; all six values must be present.
std::optional<LatticeValues> readLattice(const char* name) {
  std::FILE* f = std::fopen(name, "r");
  if (!f) return std::nullopt;
  LatticeValues v;
  char line[256];
  bool magic = false;
  unsigned seen = 0;
  while (std::fgets(line, sizeof line, f)) {
    // The widths 31 and 63 leave room for the terminating NUL in key and val.
    char key[32], val[64];
    int n = std::sscanf(line, "%31s %63s", key, val);
    if (n >= 1 && std::strcmp(key, "LATTICE") == 0) {
      magic = true;
      continue;
    }
    if (n < 2) continue;
    char* end = nullptr;
    double d = std::strtod(val, &end);
    // A value that is not wholly numeric rejects the entire lattice, even on a line whose keyword
    // is unknown. This return leaves the loop early, so it closes the file itself.
    if (end == val || *end) {
      std::fclose(f);
      return std::nullopt;
    }
    // Each keyword owns one bit, and 1+2+4+8+16+32 makes the 63 tested at the end. A repeated
    // keyword overwrites its value but cannot stand in for a missing one.
    struct { const char* k; unsigned bit; } keys[] = {{"NCOLS", 1}, {"NROWS", 2}, {"XORIGIN", 4},
                                                      {"YORIGIN", 8}, {"XSPACING", 16}, {"YSPACING", 32}};
    for (auto& k : keys) {
      if (std::strcmp(key, k.k) != 0) continue;
      seen |= k.bit;
      switch (k.bit) {
        case 1: v.ncols = int32_t(d); break;
        case 2: v.nrows = int32_t(d); break;
        case 4: v.xorigin = float(d); break;
        case 8: v.yorigin = float(d); break;
        case 16: v.xspacing = float(d); break;
        default: v.yspacing = float(d); break;
      }
    }
  }
  std::fclose(f);
  // The LATTICE line may stand anywhere, but it must be there.
  if (!magic || seen != 63 || v.ncols <= 0 || v.nrows <= 0) return std::nullopt;
  return v;
}
}  // namespace

int32_t CellLyrExists(const char* name) { return hasDescriptor(name, "grid.hdr") ? 1 : 0; }
int32_t GenStackExists(const char* name) { return hasDescriptor(name, "stack.hdr") ? 1 : 0; }

int32_t gopenC(const char* path) {
  // Directories and other special files are refused before fopen.
  if (!path || !isFile(path)) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (svfFiles[std::size_t(i)]) continue;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return -1;
    svfFiles[std::size_t(i)] = f;
    return i;
  }
  return -1;
}

void greadC(int32_t handle, int32_t count, int16_t* values, int32_t& status) {
  status = -1;
  std::FILE* f = svfAt(handle);
  if (!f || !values || count < 0) return;
  status = 0;
  for (int32_t i = 0; i < count; ++i) {
    unsigned char b[2];
    // The loop goes on after a short read so that the remaining values are set to 0. With three
    // values in the file and a count of 5, the last two are 0 and status is -1.
    if (std::fread(b, 1, 2, f) != 2) {
      values[i] = 0;
      status = -1;
      continue;
    }
    // Values are stored low byte first, whatever the byte order of the machine.
    values[i] = gvI16(std::span<const unsigned char, 2>(b), ByteOrder::Little);
  }
}

int32_t gcloseC(int32_t handle) {
  std::FILE* f = svfAt(handle);
  if (!f) return -1;
  // The slot is freed before closing, so the handle is gone even when fclose fails, and the
  // pointer is never used again.
  svfFiles[std::size_t(handle)] = nullptr;
  return std::fclose(f) == 0 ? 0 : -1;
}

void latopnC(const char* name, int32_t& handle, int32_t mode, int32_t& status) {
  handle = -1;
  status = -1;
  if (!name || mode != 0) return;
  auto v = readLattice(name);
  if (!v) return;
  // If no slot is free the loop runs out, leaving the -1 values set at the top.
  for (int i = 0; i < kSlots; ++i) {
    if (lattices[std::size_t(i)]) continue;
    lattices[std::size_t(i)] = v;
    handle = i;
    status = 0;
    return;
  }
}

void lathdrC(int32_t handle, LatticeValues& header, int32_t& status) {
  status = -1;
  if (handle < 0 || handle >= kSlots || !lattices[std::size_t(handle)]) return;
  // The caller gets a copy, which stays usable after the lattice is closed.
  header = *lattices[std::size_t(handle)];
  status = 0;
}

void latclsC(int32_t handle, int32_t& status) {
  status = -1;
  if (handle < 0 || handle >= kSlots || !lattices[std::size_t(handle)]) return;
  lattices[std::size_t(handle)].reset();
  status = 0;
}
