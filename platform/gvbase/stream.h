// The SFILE: the word stream shared with the launcher. One stream is open at a time, either
// for reading (SOPEN) or for writing (SCREAT); words are 32-bit little-endian on disk.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "platform/gvbase/field.h"

// Selects the file that the next SOPEN or SCREAT works on.
void SSETFIL(CText name);
// Opens the selected file for reading: 0, or -1 when it is missing or not a stream file.
void SOPEN(int32_t& status);
// Creates the selected file anew for writing: 0 or -1. The file appears when SCLOSE ends it.
void SCREAT(int32_t& status);
// Reads n words: status 0, or -1 when fewer remain (nothing is read) or no stream is open,
// -2 when the destination is smaller than n words.
void SREAD(int32_t n, std::span<int32_t> words, int32_t& status);
// Appends n words to the stream open for writing (nothing when none is open or the source
// holds fewer than n words).
void SWRITE(int32_t n, std::span<const int32_t> words);
// Ends the open stream; a written one is put in place under its name (temporary name, rename).
void SCLOSE();
// Derives the SFILE name and the status file name from the base name of the IPC files.
void GENSFN(Text sfile, Text status, CText base);

// Any plain value or record as words: n words must fit into sizeof(T).
template <class T>
  requires(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>)
void SREAD(int32_t n, T& value, int32_t& status) {
  if (n < 0 || static_cast<std::size_t>(n) * 4 > sizeof(T)) {
    status = -2;
    return;
  }
  std::array<int32_t, (sizeof(T) + 3) / 4> w{};
  SREAD(n, std::span<int32_t>(w.data(), static_cast<std::size_t>(n)), status);
  if (status == 0 && n > 0) std::memcpy(&value, w.data(), static_cast<std::size_t>(n) * 4);
}
template <class T>
  requires(std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>)
void SWRITE(int32_t n, const T& value) {
  if (n < 0 || static_cast<std::size_t>(n) * 4 > sizeof(T)) return;
  std::array<int32_t, (sizeof(T) + 3) / 4> w{};
  if (n > 0) std::memcpy(w.data(), &value, static_cast<std::size_t>(n) * 4);
  SWRITE(n, std::span<const int32_t>(w.data(), static_cast<std::size_t>(n)));
}

// Frames: a sender's words collected and then written as [length][words]; a receiver held
// to the words of one frame, after which the rest of the frame is skipped.
void gvStreamCaptureBegin();
std::vector<int32_t> gvStreamCaptureEnd();
// Limits reads to the next n words (returns -1 when fewer remain); the end skips what is left.
int gvStreamLimitBegin(int32_t n);
void gvStreamLimitEnd();
// Words left to read in the open stream (within the current limit); -1 when none is open.
int64_t gvStreamRemaining();
bool gvStreamIsOpen();
// The read position of the open stream (words from its start), and the words read since an
// earlier position: a receiver keeps what it read of a part without reading it twice.
int64_t gvStreamPosition();
std::vector<int32_t> gvStreamWordsSince(int64_t from);
// The next n words of the open stream without reading them: 0, or -1 when fewer remain.
int gvStreamPeek(int32_t n, std::vector<int32_t>& words);
// The same words in place, valid until the stream is next read, written or closed; empty when
// fewer remain (or n is 0).
std::span<const int32_t> gvStreamPeekView(int32_t n);
bool gvStreamIsWriting();

// Whole word files in the same format, for the launcher's session store.
int gvWordFileRead(const std::string& path, std::vector<int32_t>& words);
int gvWordFileWrite(const std::string& path, std::span<const int32_t> words);
