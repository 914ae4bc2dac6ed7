// A scripted database server for the link's tests, started like dbserver ("<path> <channel>
// <key>"). The connection text's "fake=" line picks what it does after answering the connect:
// "die" kills itself on the next request (mid-call), "silent" never answers again and exits
// with code 3 after eight seconds, "exit" exits with code 0 on the next request without answering,
// "badblock" answers an execute with a result block outside the segment. A disconnect is answered
// and ends it (except when silent).
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/dbserver/protocol.h"

namespace {
unsigned char* seg;
sem_t* sems[csa::kSemaphores];

void answer(int32_t status, const std::string& message) {
  csa::put32(seg, csa::kOffResult, status);
  csa::putText(seg, csa::kOffResult + 4, csa::kMessageSize, message);
  sem_post(sems[csa::kReplySem]);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  int ch = std::atoi(argv[1]);
  int32_t key = static_cast<int32_t>(std::atol(argv[2]));
  if (ch < 0 || ch >= csa::kChannels) return 2;
  int fd = shm_open(csa::shmName(key).c_str(), O_RDWR, 0);
  if (fd < 0) return 2;
  void* p = mmap(nullptr, csa::kSegmentSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) return 2;
  seg = static_cast<unsigned char*>(p);
  for (int i = 0; i < csa::kSemaphores; ++i)
    if ((sems[i] = sem_open(csa::semName(key, i).c_str(), 0)) == SEM_FAILED) return 2;
  csa::put32(seg, csa::channelOffset(ch) + csa::kChanBase, 0);
  std::string conn = csa::getText(seg, csa::channelOffset(ch) + csa::kChanRequest + 160, 1024);
  std::string mode = conn.substr(conn.find("fake=") == std::string::npos ? conn.size() : conn.find("fake=") + 5);
  mode = mode.substr(0, mode.find('\n'));
  pid_t parent = getppid();
  time_t start = time(nullptr);
  bool connected = false;
  for (;;) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    t.tv_sec += 1;
    if (sem_timedwait(sems[ch], &t) != 0) {
      if (getppid() != parent) return 3;
      if (mode == "silent" && connected && time(nullptr) - start > 8) return 3;
      continue;
    }
    int32_t code = csa::get32(seg, csa::kOffCode);
    if (!connected) {
      connected = true;
      answer(0, "fake connected");
      continue;
    }
    if (mode == "exit") return 0;
    if (mode == "silent") continue;
    if (code == csa::kDisconnect) {
      answer(0, "fake disconnected");
      return 0;
    }
    if (mode == "die") raise(SIGKILL);
    if (mode == "badblock" && code == 2) {
      // A result block far outside the segment.
      int32_t area = csa::get32(seg, csa::kOffArea);
      csa::put32(seg, csa::areaOffset(area), 500);
      csa::put32(seg, csa::areaOffset(area) + 44, 0x7ffffff0);
      answer(0, "fake executed");
      continue;
    }
    answer(-1, "fake refuses");
  }
}
