// POSIX forms of the semaphores and the segment. The names are those of the protocol
// ("/SEM_%x_%x", "/SHM_%x"); a wait is bounded when given seconds and survives signals.
#include "dbms/csaos.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/dbserver/protocol.h"

SemaphoreSet* semCreate(int32_t key, int32_t n) {
  if (n < 1 || n > 8) return nullptr;
  auto* set = new SemaphoreSet;
  for (int32_t i = 0; i < n; ++i) {
    sem_t* s = sem_open(csa::semName(key, i).c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (s == SEM_FAILED) {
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
  if (v >= 1) return 0;
  return sem_post(s) == 0 ? 0 : -1;
}

int shmCreate(int32_t key, std::size_t size) {
  int fd = shm_open(csa::shmName(key).c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
  if (fd < 0) return -1;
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
