// The operating-system objects of the database link: the seven named semaphores and the
// named shared segment of a key, over POSIX semaphores and shared memory. Objects are created
// exclusively with mode 0600; a semaphore never counts above 1.
#pragma once
#include <array>
#include <cstdint>

#include <semaphore.h>

struct SemaphoreSet {
  int32_t count = 0;
  std::array<sem_t*, 8> handle{};
};

// Creates the n semaphores of the key with count 0; null when one cannot be made (those made
// are removed again).
SemaphoreSet* semCreate(int32_t key, int32_t n);
// Opens the n existing semaphores of the key; null when one is missing.
SemaphoreSet* semOpen(int32_t key, int32_t n);
// Closes the handles and frees the set (the names stay).
void semClose(SemaphoreSet* set);
// Removes the names of the n semaphores of the key.
void semUnlink(int32_t key, int32_t n);
// Waits on semaphore i: seconds -1 without limit; 0 acquired, 100 time-out, -1 failure.
int32_t semWait(SemaphoreSet* set, int32_t i, int32_t seconds);
// Releases semaphore i by one; one already standing at 1 counts as released. 0 or -1.
int32_t semRelease(SemaphoreSet* set, int32_t i);

// Creates the segment of the key, zero-filled, of `size` bytes: its descriptor or -1.
int shmCreate(int32_t key, std::size_t size);
// 1 when a segment of the key exists, else 0.
int32_t shmExists(int32_t key);
// Opens the segment of the key: its descriptor or -1.
int shmOpen(int32_t key);
// Maps the whole segment for reading and writing; null on failure or when it is too small.
unsigned char* shmMap(int fd);
void shmUnmap(unsigned char* base);
// Closes the descriptor: 1 when it closed, else 0.
int32_t shmClose(int fd);
// Removes the name of the segment of the key.
void shmUnlink(int32_t key);
// Removes the segment and semaphores of every key of this user whose process is gone and
// whose segment names no server that still runs (a command killed with its servers); the
// objects of a living key are left alone.
void csaRemoveDeadKeys();
