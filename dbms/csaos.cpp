// POSIX forms of the semaphores and the segment. The names are those of the protocol
// ("/SEM_%x_%x", "/SHM_%x"); a wait is bounded when given seconds and survives signals.
#include "dbms/csaos.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <string>

#include "platform/dbserver/protocol.h"

// Creates, opens, waits on and removes the named semaphores and the shared segment that belong to
// one numeric key. One side creates them exclusively and others open them by the same key; a
// descriptor from shmCreate or shmOpen goes to shmMap, which yields the base address. Closing or
// unmapping ends this process's use, while the names stay until they are unlinked. The key is also
// taken as a process id: csaRemoveDeadKeys tests it with alive and searches the segment for
// running servers before it removes the names.
SemaphoreSet* semCreate(int32_t key, int32_t n) {
  if (n < 1 || n > 8) return nullptr;
  auto* set = new SemaphoreSet;
  for (int32_t i = 0; i < n; ++i) {
    sem_t* s = sem_open(csa::semName(key, i).c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (s == SEM_FAILED) {
      // Only semaphores 0 to i-1 were made here, so only those names are removed; name i may
      // already belong to another owner. If i is 2, names 0 and 1 go.
      semClose(set);
      semUnlink(key, i);
      return nullptr;
    }
    set->handle[static_cast<std::size_t>(i)] = s;
    set->count = i + 1;
  }
  return set;
}

SemaphoreSet* semOpen(int32_t key, int32_t n) {
  if (n < 1 || n > 8) return nullptr;
  auto* set = new SemaphoreSet;
  for (int32_t i = 0; i < n; ++i) {
    sem_t* s = sem_open(csa::semName(key, i).c_str(), 0);
    if (s == SEM_FAILED) {
      semClose(set);
      return nullptr;
    }
    set->handle[static_cast<std::size_t>(i)] = s;
    set->count = i + 1;
  }
  return set;
}

void semClose(SemaphoreSet* set) {
  if (!set) return;
  for (int32_t i = 0; i < set->count; ++i) sem_close(set->handle[static_cast<std::size_t>(i)]);
  delete set;
}

void semUnlink(int32_t key, int32_t n) {
  for (int32_t i = 0; i < n; ++i) sem_unlink(csa::semName(key, i).c_str());
}

int32_t semWait(SemaphoreSet* set, int32_t i, int32_t seconds) {
  if (!set || i < 0 || i >= set->count) return -1;
  sem_t* s = set->handle[static_cast<std::size_t>(i)];
  if (seconds < 0) {
    while (sem_wait(s) != 0)
      if (errno != EINTR) return -1;
    return 0;
  }
  struct timespec until;
  // sem_timedwait takes an absolute CLOCK_REALTIME deadline. It is computed once before the loop,
  // so a retry after a signal does not lengthen the wait.
  clock_gettime(CLOCK_REALTIME, &until);
  until.tv_sec += seconds;
  for (;;) {
    if (sem_timedwait(s, &until) == 0) return 0;
    if (errno == ETIMEDOUT) return 100;
    if (errno != EINTR) return -1;
  }
}

int32_t semRelease(SemaphoreSet* set, int32_t i) {
  if (!set || i < 0 || i >= set->count) return -1;
  sem_t* s = set->handle[static_cast<std::size_t>(i)];
  int v = 0;
  if (sem_getvalue(s, &v) != 0) return -1;
  // A semaphore already standing at 1 is not posted again, so two releases in a row with no wait
  // between them let one waiter through, not two.
  if (v >= 1) return 0;
  return sem_post(s) == 0 ? 0 : -1;
}

int shmCreate(int32_t key, std::size_t size) {
  int fd = shm_open(csa::shmName(key).c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
  if (fd < 0) return -1;
  // A new object has length 0; ftruncate gives it its size and the zero fill. If that fails, the
  // name made just above is removed so that a later exclusive create can succeed.
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    shmUnlink(key);
    return -1;
  }
  return fd;
}

int32_t shmExists(int32_t key) {
  int fd = shm_open(csa::shmName(key).c_str(), O_RDWR, 0);
  if (fd < 0) return 0;
  close(fd);
  return 1;
}

int shmOpen(int32_t key) { return shm_open(csa::shmName(key).c_str(), O_RDWR, 0); }

unsigned char* shmMap(int fd) {
  struct stat st;
  // Touching a mapping beyond the end of its object raises SIGBUS, so a segment shorter than the
  // full size is refused before it is mapped.
  if (fd < 0 || fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < csa::kSegmentSize)
    return nullptr;
  void* p = mmap(nullptr, csa::kSegmentSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
}

void shmUnmap(unsigned char* base) {
  if (base) munmap(base, csa::kSegmentSize);
}

int32_t shmClose(int fd) { return fd >= 0 && close(fd) == 0 ? 1 : 0; }

void shmUnlink(int32_t key) { shm_unlink(csa::shmName(key).c_str()); }

namespace {
// A process that runs: it exists and is not a zombie.
bool alive(pid_t pid) {
  if (pid <= 0 || (kill(pid, 0) != 0 && errno == ESRCH)) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return true;  // no /proc: kill's answer stands
  // The command name stands in parentheses and may itself contain ")", so the last one is sought.
  // In "42 (a) b) Z 1" the state letter is two places after it.
  std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z';
}
// The key of a name "<prefix><hex>" followed by `end` (or the name's end when `end` is 0).
bool keyOf(const char* name, const char* prefix, char end, int32_t& key) {
  std::size_t n = std::strlen(prefix);
  if (std::strncmp(name, prefix, n) != 0) return false;
  char* stop = nullptr;
  unsigned long v = std::strtoul(name + n, &stop, 16);
  // "SHM_1f" with end 0 gives 31, as does "sem.SEM_1f_0" with end "_". Zero and values beyond a
  // positive int32_t are refused, because the key is later used as a process id.
  if (stop == name + n || *stop != end || v == 0 || v > 0x7fffffffUL) return false;
  key = static_cast<int32_t>(v);
  return true;
}
// Whether a server named in the key's segment still runs.
bool serverRuns(int32_t key) {
  int fd = shm_open(csa::shmName(key).c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  struct stat st;
  bool runs = false;
  if (fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) >= csa::kSegmentSize) {
    void* p = mmap(nullptr, csa::kSegmentSize, PROT_READ, MAP_SHARED, fd, 0);
    if (p != MAP_FAILED) {
      const unsigned char* base = static_cast<const unsigned char*>(p);
      for (int ch = 0; ch < csa::kChannels && !runs; ++ch) {
        std::size_t rec = csa::kOffChannels + csa::kChannelSize * static_cast<std::size_t>(ch);
        int32_t pid = 0;
        std::memcpy(&pid, base + rec + csa::kChanPid, 4);
        // This process's own id does not count as a running server. The loop stops at the first
        // channel that names another live process.
        runs = alive(pid) && pid != getpid();
      }
      munmap(p, csa::kSegmentSize);
    }
  }
  close(fd);
  return runs;
}
}  // namespace

void csaRemoveDeadKeys() {
  DIR* d = opendir("/dev/shm");
  if (!d) return;
  // A key can appear once for its segment and again for its semaphores; the set keeps it once.
  // Names are removed only after the directory has been read to its end.
  std::set<int32_t> keys;
  uid_t me = geteuid();
  while (dirent* e = readdir(d)) {
    int32_t key = 0;
    if (!keyOf(e->d_name, "SHM_", '\0', key) && !keyOf(e->d_name, "sem.SEM_", '_', key)) continue;
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != me) continue;
    keys.insert(key);
  }
  closedir(d);
  for (int32_t key : keys) {
    if (key == static_cast<int32_t>(getpid()) || alive(key) || serverRuns(key)) continue;
    semUnlink(key, csa::kSemaphores);
    shmUnlink(key);
  }
}
