// Attach, the wait loop and the requests. The server writes base word 0 into its channel
// record: every address it writes is an offset from the segment's start.
#include "platform/dbserver/server.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "platform/dbserver/backend.h"
#include "platform/dbserver/protocol.h"

namespace {

struct Server {
  int channel = -1;
  int32_t key = 0;
  pid_t starter = 0;
  unsigned char* seg = nullptr;
  sem_t* sems[csa::kSemaphores] = {};
  std::unique_ptr<Backend> db;  // chosen by the connect request
};

bool parseInt(const char* s, long lo, long hi, long& out) {
  if (!s || !*s) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  if (errno || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool attach(Server& s) {
  int fd = shm_open(csa::shmName(s.key).c_str(), O_RDWR, 0);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || static_cast<std::size_t>(st.st_size) < csa::kSegmentSize) {
    close(fd);
    return false;
  }
  void* p = mmap(nullptr, csa::kSegmentSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) return false;
  s.seg = static_cast<unsigned char*>(p);
  for (int i = 0; i < csa::kSemaphores; ++i) {
    s.sems[i] = sem_open(csa::semName(s.key, i).c_str(), 0);
    if (s.sems[i] == SEM_FAILED) return false;
  }
  return true;
}

// The process that started this one is gone when this one was handed to another parent.
bool starterGone(const Server& s) { return getppid() != s.starter; }

// Waits for the next request in one-second steps; false when the starter is gone.
bool waitRequest(Server& s) {
  for (;;) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    t.tv_sec += 1;
    if (sem_timedwait(s.sems[s.channel], &t) == 0) return true;
    if (errno != ETIMEDOUT && errno != EINTR) return false;
    if (starterGone(s)) return false;
  }
}

void answer(Server& s, const Answer& a) {
  csa::put32(s.seg, csa::kOffResult, a.status);
  csa::putText(s.seg, csa::kOffResult + 4, csa::kMessageSize, a.message);
  int v = 0;
  if (sem_getvalue(s.sems[csa::kReplySem], &v) == 0 && v >= 1) return;  // maximum count 1
  sem_post(s.sems[csa::kReplySem]);
}

// The connection's facts: the request of the channel record.
ConnectRequest channelRequest(const Server& s) {
  std::size_t rec = csa::channelOffset(s.channel) + csa::kChanRequest;
  ConnectRequest r;
  r.database = csa::getText(s.seg, rec, csa::kDbNameSize);
  r.server = csa::getText(s.seg, rec + csa::kDbNameSize, csa::kServerNameSize);
  r.connection = csa::getText(s.seg, rec + csa::kDbNameSize + csa::kServerNameSize, csa::kConnTextSize);
  return r;
}

// The names outlive a top process that died without its shutdown: remove them so that they
// do not stay behind (the mappings of the live processes are kept).
void removeNames(const Server& s) {
  if (static_cast<pid_t>(s.key) != s.starter) return;
  shm_unlink(csa::shmName(s.key).c_str());
  for (int i = 0; i < csa::kSemaphores; ++i) sem_unlink(csa::semName(s.key, i).c_str());
}

}  // namespace

int dbserverMain(int argc, char** argv) {
  Server s;
  long ch = 0, key = 0;
  if (argc != 3) return 2;
  if (!parseInt(argv[1], 0, csa::kChannels - 1, ch) || !parseInt(argv[2], 1, 0x7fffffffL, key)) return 2;
  s.channel = static_cast<int>(ch);
  s.key = static_cast<int32_t>(key);
  s.starter = getppid();
  if (!attach(s)) return 2;
  csa::put32(s.seg, csa::channelOffset(s.channel) + csa::kChanBase, 0);

  for (;;) {
    if (!waitRequest(s)) {
      if (s.db) s.db->abandon();
      if (starterGone(s)) {
        removeNames(s);
        return 3;
      }
      return 2;
    }
    int32_t code = csa::get32(s.seg, csa::kOffCode);
    switch (code) {
      case csa::kConnect: {
        ConnectRequest req = channelRequest(s);
        if (s.db) {
          answer(s, Answer{-1, "Database " + req.database + " is already open"});
          break;
        }
        s.db = makeBackend(req.connection);
        Answer a = s.db ? s.db->connect(req) : Answer{-1, "This server has no backend of that name"};
        if (a.status < 0) s.db.reset();
        answer(s, a);
        break;
      }
      case csa::kDisconnect:
        answer(s, s.db ? s.db->disconnect() : Answer{0, "Disconnected"});
        return 0;
      case csa::kExecute:
      case csa::kFetch:
      case csa::kInsert:
      case csa::kUpdate:
      case csa::kDelete:
      case csa::kBlob:
      case csa::kEnd: {
        int32_t area = csa::get32(s.seg, csa::kOffArea);
        if (area < 0 || area >= csa::kAreas) {
          answer(s, Answer{-1, "Invalid statement area " + std::to_string(area)});
        } else if (!s.db) {
          answer(s, Answer{-1, "Database is not open"});
        } else if (code == csa::kExecute) {
          answer(s, s.db->execute(s.seg, area));
        } else if (code == csa::kFetch) {
          answer(s, s.db->fetch(s.seg, area));
        } else if (code == csa::kInsert) {
          answer(s, s.db->insert(s.seg, area));
        } else if (code == csa::kUpdate) {
          answer(s, s.db->update(s.seg, area));
        } else if (code == csa::kDelete) {
          answer(s, s.db->remove(s.seg, area));
        } else if (code == csa::kBlob) {
          answer(s, s.db->blob(s.seg, area));
        } else {
          answer(s, s.db->end(area));
        }
        break;
      }
      default:
        answer(s, Answer{-1, "Request " + std::to_string(code) + " is not served by this server"});
        break;
    }
  }
}
