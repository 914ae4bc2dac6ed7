// The watch file is written line by line and flushed, so that a session that dies keeps its
// record. ECHBAK cuts the file back to where the last line began.
#include "platform/gvbase/watch.h"

#include <unistd.h>

#include <cstdio>

#include "platform/gvbase/resets.h"

namespace {
struct WatchState {
  std::FILE* file = nullptr;
  std::string name;
  long lastStart = -1;  // where the last line written begins; -1 when it was taken back
};
WatchState& ws() {
  static WatchState s;
  return s;
}
}  // namespace

int gvWatchOpen(const std::string& path, bool append) {
  gvWatchClose();
  std::FILE* f = std::fopen(path.c_str(), append ? "a" : "w");
  if (!f) return -1;
  std::fseek(f, 0, SEEK_END);
  ws().file = f;
  ws().name = path;
  ws().lastStart = -1;
  return 0;
}

void gvWatchClose() {
  auto& s = ws();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.name.clear();
  s.lastStart = -1;
}

GAV_REGISTER_RESET("watch file", gvWatchClose);

void MESWAT(int32_t mode, CText name, int32_t& status) {
  status = 0;
  if (mode == 1) {
    gvWatchClose();
    return;
  }
  status = gvWatchOpen(Field::str(name), mode == 3);
}

bool gvWatchActive() { return ws().file != nullptr; }
const std::string& gvWatchName() { return ws().name; }

void ECHLIN(CText text, int32_t length) {
  auto& s = ws();
  if (!s.file) return;
  std::size_t n = length > 0 ? std::min<std::size_t>(static_cast<std::size_t>(length), text.size())
                             : Field::len(text);
  s.lastStart = std::ftell(s.file);
  std::fwrite(text.data(), 1, n, s.file);
  std::fputc('\n', s.file);
  std::fflush(s.file);
}

void ECHBAK() {
  auto& s = ws();
  if (!s.file || s.lastStart < 0) return;
  std::fflush(s.file);
  if (ftruncate(fileno(s.file), s.lastStart) == 0) std::fseek(s.file, s.lastStart, SEEK_SET);
  s.lastStart = -1;
}
