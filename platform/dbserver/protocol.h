// The shared-segment protocol between the commands and the database servers: the names of the
// segment and semaphores of a key, and the byte layout of the segment. Both sides address the
// segment by byte offsets; every address a server writes into it is an offset from its base.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace csa {

constexpr std::size_t kSegmentSize = 0x52400;
constexpr int kSemaphores = 7;
constexpr int kChannels = 5;
constexpr int kAreas = 10;
constexpr int kReplySem = 5;     // released by a server when its answer is in the segment
constexpr int kCallbackSem = 6;  // released by a command that forwards a connect
constexpr int32_t kInUse = 100;
constexpr int32_t kFree = 101;

// CsaResult: int32 status, then a 1024-byte NUL-terminated message.
constexpr std::size_t kResultSize = 1028;
constexpr std::size_t kMessageSize = 1024;
// CsaRequest: database name, server program name, connection text.
constexpr std::size_t kDbNameSize = 32;
constexpr std::size_t kServerNameSize = 128;
constexpr std::size_t kConnTextSize = 1024;
constexpr std::size_t kRequestSize = kDbNameSize + kServerNameSize + kConnTextSize;

// Segment offsets.
constexpr std::size_t kOffCode = 0;          // request code / call-back event number
constexpr std::size_t kOffArea = 4;          // statement area index of a statement request
constexpr std::size_t kOffResult = 8;        // CsaResult of the last request or call-back
constexpr std::size_t kOffSlotState = 1040;  // call-back slot: 101 free, 100 outstanding
constexpr std::size_t kOffCbRequest = 1056;  // the forwarded CsaRequest
constexpr std::size_t kOffChannels = 2240;
constexpr std::size_t kChannelSize = 1196;
constexpr std::size_t kOffAreas = 9216;
constexpr std::size_t kAreaSize = 32768;

// CsaChannel fields, from the channel record.
constexpr std::size_t kChanPid = 0;
constexpr std::size_t kChanState = 4;
constexpr std::size_t kChanBase = 8;  // the server's base: 0, as it writes offsets
constexpr std::size_t kChanRequest = 12;

// Request codes.
enum Request : int32_t {
  kConnect = 0,
  kDisconnect = 1,
  kExecute = 2,
  kFetch = 3,
  kUpdate = 4,
  kInsert = 5,
  kDelete = 6,
  kEnd = 7,
  kBlob = 8,
};

constexpr std::size_t channelOffset(int ch) { return kOffChannels + kChannelSize * static_cast<std::size_t>(ch); }
constexpr std::size_t areaOffset(int area) { return kOffAreas + kAreaSize * static_cast<std::size_t>(area); }

// POSIX names: "/SHM_%x" and "/SEM_%x_%x" (key in lower-case hexadecimal, then the number).
inline std::string shmName(int32_t key) {
  char b[32];
  std::snprintf(b, sizeof b, "/SHM_%x", static_cast<unsigned>(key));
  return b;
}
inline std::string semName(int32_t key, int i) {
  char b[48];
  std::snprintf(b, sizeof b, "/SEM_%x_%x", static_cast<unsigned>(key), static_cast<unsigned>(i));
  return b;
}

// Words and texts at byte offsets of the segment (no alignment assumed).
inline int32_t get32(const unsigned char* base, std::size_t off) {
  int32_t v;
  std::memcpy(&v, base + off, sizeof v);
  return v;
}
inline void put32(unsigned char* base, std::size_t off, int32_t v) { std::memcpy(base + off, &v, sizeof v); }
inline int16_t get16(const unsigned char* base, std::size_t off) {
  int16_t v;
  std::memcpy(&v, base + off, sizeof v);
  return v;
}
inline void put16(unsigned char* base, std::size_t off, int16_t v) { std::memcpy(base + off, &v, sizeof v); }
// A NUL-terminated text of a field of `size` bytes; a field without a NUL is read to its end.
inline std::string getText(const unsigned char* base, std::size_t off, std::size_t size) {
  const char* p = reinterpret_cast<const char*>(base + off);
  return std::string(p, strnlen(p, size));
}
// Writes the text into a field of `size` bytes, cut so that the NUL fits, zero-filled after.
inline void putText(unsigned char* base, std::size_t off, std::size_t size, const std::string& s) {
  std::size_t n = s.size() < size ? s.size() : size - 1;
  std::memset(base + off, 0, size);
  std::memcpy(base + off, s.data(), n);
}

}  // namespace csa
