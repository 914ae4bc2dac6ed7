// The feature-file container and the file helpers of the feature library. Every feature file is
// "GVFEAT01", a kind tag, version, precision, record count, then length-prefixed records.
#include "platform/gvfeat/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <utility>

#include "platform/gvbase/failpath.h"
#include "platform/gvbase/messages.h"
#include "platform/gvfeat/internal.h"

namespace gvfeat {

namespace {
constexpr char kMagic[8] = {'G', 'V', 'F', 'E', 'A', 'T', '0', '1'};
constexpr int32_t kVersion = 1;
constexpr std::size_t kHeader = 8 + 4 + 4 + 4 + 4;
constexpr std::size_t kWriteBlock = 1 << 20;  // what a writer collects before a write
}  // namespace

bool readWhole(const std::string& path, Bytes& data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff n = in.tellg();
  if (n < 0) return false;
  in.seekg(0);
  data.resize(static_cast<std::size_t>(n));
  if (n > 0) in.read(reinterpret_cast<char*>(data.data()), n);
  return static_cast<bool>(in) || n == 0;
}

namespace {
bool g_writeFailed = false;
}

void noteWriteFailure() { g_writeFailed = true; }
// A failed scratch-file read or write of a feature file or table fails the run too.
const bool g_spillFaults = (SpillBytes::setFaultHandler(noteWriteFailure), true);
bool writeFailed() { return g_writeFailed; }
void clearWriteFailure() { g_writeFailed = false; }

namespace {
// A file size limit ends a write with an error, reported by the writer, instead of killing the
// process halfway through a command.
void ignoreFileSizeSignal() {
  static bool once = (std::signal(SIGXFSZ, SIG_IGN), true);
  (void)once;
}
}  // namespace

AtomicWriter::AtomicWriter(std::string path) : path_(std::move(path)) {
  ignoreFileSizeSignal();
  tmp_ = path_ + ".tmp" + std::to_string(::getpid());
  // A new file of this run's own: a name that exists (a link planted there among them) is
  // refused, never written through.
  fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  // What a failed run puts back is not stopped by a name someone else took: it takes another
  // new name of its own ("NAME.<random>.tmpPID", which the clean-up of a dead run's temporaries
  // finds too), made the same way.
  for (int k = 0; fd_ < 0 && errno == EEXIST && journalPuttingBack() && k < 16; ++k) {
    static std::random_device seed;
    char mid[24];
    std::snprintf(mid, sizeof mid, ".%08x%08x", seed(), seed());
    tmp_ = path_ + mid + ".tmp" + std::to_string(::getpid());
    fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  }
  if (fd_ < 0) err_ = errno;
}

AtomicWriter::~AtomicWriter() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(tmp_.c_str());
  }
}

void AtomicWriter::put(const void* p, std::size_t n) {
  if (err_ != 0 || n == 0) return;
  const uint8_t* c = static_cast<const uint8_t*>(p);
  if (buf_.size() + n > kWriteBlock) drain();
  if (n >= kWriteBlock) {
    buf_.assign(c, c + n);  // one large piece goes straight through
    drain();
    return;
  }
  buf_.insert(buf_.end(), c, c + n);
}

void AtomicWriter::drain(bool hint) {
  const uint8_t* p = buf_.data();
  std::size_t left = buf_.size();
  while (err_ == 0 && left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err_ = n < 0 ? errno : ENOSPC;
      break;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Blocks before the last start for the disk now; the last is left to the commit, which syncs
  // it or leaves it to the run's commit (the file may go before then, never put on disk).
  if (err_ == 0 && hint) startWriteback(fd_, written_, buf_.size());
  written_ += buf_.size();
  buf_.clear();
}


namespace {
// The file systems holding files whose sync waits for the run's commit: one directory of each.
std::map<unsigned long long, std::string>& deferredSyncs() {
  static std::map<unsigned long long, std::string> m;
  return m;
}
}  // namespace

bool syncBeforeRename(const std::string& path, int fd) {
  // A file the run's journal covers (of a coverage or table it is making, or a TABLO directory
  // whose old bytes it holds) is removed or put back should the run die: its data goes to disk
  // with the others at the commit, once. Any other file is on disk before it replaces the old
  // one, so a power loss leaves one or the other.
  struct stat st;
  if (journalCovers(path) && ::fstat(fd, &st) == 0) {
    std::size_t slash = path.rfind('/');
    deferredSyncs().emplace(static_cast<unsigned long long>(st.st_dev),
                            slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash));
    return true;
  }
  return ::fdatasync(fd) == 0;
}

bool linkFile(const std::string& from, const std::string& path) {
  if (::link(from.c_str(), path.c_str()) != 0) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  bool ok = fd >= 0 && syncBeforeRename(path, fd);
  if (fd >= 0) ::close(fd);
  if (!ok) ::unlink(path.c_str());
  return ok;
}

bool syncDeferred() {
  bool ok = true;
  for (const auto& [dev, dir] : deferredSyncs()) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory gone since (removed by the run itself) needs nothing of its file system.
    if (fd < 0) continue;
    if (::syncfs(fd) != 0) ok = false;
    ::close(fd);
  }
  deferredSyncs().clear();
  return ok;
}

void forgetDeferredSyncs() { deferredSyncs().clear(); }

bool AtomicWriter::commit() {
  bool made = fd_ >= 0;
  if (err_ == 0) drain(false);
  if (err_ == 0 && !syncBeforeRename(path_, fd_)) err_ = errno;
  if (made) {
    if (::close(fd_) != 0 && err_ == 0) err_ = errno;
    fd_ = -1;
  }
  if (err_ == 0 && std::rename(tmp_.c_str(), path_.c_str()) != 0) err_ = errno;
  if (err_ == 0) return true;
  if (made) ::unlink(tmp_.c_str());
  reportWriteFailure(path_, err_);
  return false;
}

void reportWriteFailure(const std::string& path, int err) {
  MESRTN(Field::of("WRITE"));
  MESCHR(Field::of(path));
  MESCHR(Field::of(std::strerror(err)));
  NONFTL(Field::of("Unable to write %1% (%2%)"));
  noteWriteFailure();
}

bool writeAtomic(const std::string& path, const Bytes& data) {
  AtomicWriter w(path);
  w.put(data.data(), data.size());
  return w.commit();
}

ReadFile::~ReadFile() {
  if (in) std::fclose(in);
}

bool ReadFile::open(const std::string& path, std::string& why) {
  in = std::fopen(path.c_str(), "rb");
  struct stat st;
  if (!in || ::fstat(::fileno(in), &st) != 0) {
    why = "cannot be read";
    return false;
  }
  size = static_cast<std::size_t>(st.st_size);
  return true;
}

bool loadFeatFile(const std::string& path, const std::string& kind, FeatFile& f, std::string& why) {
  // Read a block at a time: the records go to the file's record store as they come.
  ReadFile file;
  if (!file.open(path, why)) return false;
  std::FILE* in = file.in;
  std::setvbuf(in, nullptr, _IOFBF, 1 << 16);
  const std::size_t size = file.size;
  std::size_t at = 0;
  auto take = [&](void* p, std::size_t n) {
    if (size - at < n || std::fread(p, 1, n, in) != n) return false;
    at += n;
    return true;
  };
  uint8_t head[kHeader];
  if (size < kHeader || !take(head, kHeader) || std::memcmp(head, kMagic, 8) != 0) {
    why = "not a feature file";
    return false;
  }
  if (std::memcmp(head + 8, kind.data(), 4) != 0) {
    why = "wrong kind of feature file";
    return false;
  }
  Get g(head + 12, kHeader - 12);
  int32_t version = g.i32();
  int32_t precision = g.i32();
  int32_t count = g.i32();
  if (count < 0 || static_cast<std::size_t>(count) > (size - at) / 4 || version != kVersion) {
    why = "unknown version";
    return false;
  }
  if (precision != 1 && precision != 2) {
    why = "bad precision";
    return false;
  }
  f.path = path;
  f.kind = kind;
  f.precision = precision;
  f.recs.clear();
  // A file beyond an eighth of the spill bound is read where it lies (it is only ever replaced
  // by rename, so its descriptor keeps these bytes): only the records' places are taken.
  bool viewed = false;
  if (size - kHeader > SpillBytes::limit() / 8) {
    int fd = ::fcntl(::fileno(in), F_DUPFD_CLOEXEC, 0);
    viewed = fd >= 0 && f.recs.viewFile(fd, kHeader, size - kHeader);
    if (fd >= 0 && !viewed) ::close(fd);
  }
  Bytes rec;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t lenBytes[4];
    int32_t len = -1;
    if (take(lenBytes, 4)) gvGetBytes(std::span<const uint8_t>(lenBytes), 0, ByteOrder::Little, len);
    if (len < 0 || static_cast<std::size_t>(len) > size - at) {
      why = "record " + std::to_string(i + 1) + " is cut short";
      f.recs.clear();
      return false;
    }
    rec.resize(static_cast<std::size_t>(len));
    if (!take(rec.data(), rec.size())) {
      why = "cannot be read";
      f.recs.clear();
      return false;
    }
    if (viewed) f.recs.addViewed(at - rec.size() - kHeader, rec.size());
    else f.recs.append(rec.data(), rec.size());
  }
  if (at != size) {
    why = "record count does not match the file size";
    f.recs.clear();
    return false;
  }
  return true;
}

namespace {
// The header: magic, kind, version, precision and record count.
std::array<uint8_t, kHeader> featHeader(const FeatFile& f) {
  std::array<uint8_t, kHeader> head{};
  std::memcpy(head.data(), kMagic, 8);
  std::memcpy(head.data() + 8, f.kind.data(), std::min<std::size_t>(f.kind.size(), 4));
  std::span<uint8_t> h(head);
  gvPutBytes(h, 12, ByteOrder::Little, kVersion);
  gvPutBytes(h, 16, ByteOrder::Little, f.precision);
  gvPutBytes(h, 20, ByteOrder::Little, static_cast<int32_t>(f.recs.size()));
  return head;
}

}  // namespace

int openStreamFile(const std::string& path) {
#ifdef O_TMPFILE
  ignoreFileSizeSignal();
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  // The mode a named file would have: O_TMPFILE applies the umask as open does.
  return ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
#else
  (void)path;
  return -1;
#endif
}

int commitStreamFile(int fd, const std::string& path, const void* head, std::size_t n) {
  int err = 0;
  if (!pwriteAll(fd, static_cast<const char*>(head), n, 0)) err = errno;
  if (err == 0 && !syncBeforeRename(path, fd)) err = errno;
  if (err == 0) {
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    ::unlink(tmp.c_str());
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) != 0)
      return 0;  // no /proc or no link here: the data is still all readable
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
      err = errno;
      ::unlink(tmp.c_str());
    }
  }
  if (err == 0) return 1;
  reportWriteFailure(path, err);
  return -1;
}

void streamFeatFile(FeatFile& f) {
  if (!f.recs.empty()) return;
  int fd = openStreamFile(f.path);
  if (fd >= 0 && !f.recs.streamInto(fd, kHeader)) ::close(fd);
}

bool saveFeatFile(FeatFile& f) {
  if (int fd = f.recs.streamedFile(); fd >= 0) {
    auto head = featHeader(f);
    int done = commitStreamFile(fd, f.path, head.data(), head.size());
    if (done > 0) f.recs.clear();
    if (done != 0) return done > 0;
  }
  AtomicWriter w(f.path);
  auto head = featHeader(f);
  w.put(head.data(), head.size());
  Bytes rec;
  for (std::size_t i = 0; i < f.recs.size(); ++i) {
    uint8_t len[4];
    gvPutBytes(std::span<uint8_t>(len), 0, ByteOrder::Little, static_cast<int32_t>(f.recs.length(i)));
    w.put(len, 4);
    rec.resize(f.recs.length(i));
    f.recs.read(i, rec.data());
    w.put(rec.data(), rec.size());
  }
  return w.commit();
}

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool dirExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }
bool removeTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  return !ec && !std::filesystem::exists(path, ec);
}
bool copyTree(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive, ec);
  return !ec;
}
std::vector<std::string> listDir(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") out.push_back(n);
  }
  ::closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

std::string trimmed(CText f) {
  std::string_view v = Field::view(f);
  std::size_t b = v.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(v.substr(b));
}

namespace {
struct Held {
  int fd = -1;
  int depth = 0;
};
std::map<std::pair<unsigned long long, unsigned long long>, Held>& heldLocks() {
  static std::map<std::pair<unsigned long long, unsigned long long>, Held> m;
  static pid_t of = ::getpid();
  if (of != ::getpid()) {  // a forked child holds none of its parent's locks
    of = ::getpid();
    for (auto& [k, h] : m) ::close(h.fd);
    m.clear();
  }
  return m;
}
}  // namespace

DirLock::DirLock(const std::string& dir, const char* routine, bool shared) {
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
  dev_ = st.st_dev, ino_ = st.st_ino;
  auto& m = heldLocks();
  auto it = m.find({dev_, ino_});
  if (it != m.end()) {
    ++it->second.depth;
    counted_ = true;
    return;
  }
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // A short wait passes silently; a longer one is announced once, then waited out.
  bool locked = false;
  for (int i = 0; i < 50 && !locked; ++i) {
    if (::flock(fd, (shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) locked = true;
    else if (errno != EWOULDBLOCK && errno != EINTR) break;
    else ::usleep(20000);
  }
  if (!locked && errno == EWOULDBLOCK) {
    MESRTN(Field::of(routine));
    MESCHR(Field::of(dir));
    INFORM(Field::of("Waiting for another command to finish with %1%..."));
    while (::flock(fd, shared ? LOCK_SH : LOCK_EX) != 0)
      if (errno != EINTR) break;
  }
  m[{dev_, ino_}] = Held{fd, 1};
  counted_ = true;
}

DirLock::~DirLock() {
  if (!counted_) return;
  auto& m = heldLocks();
  auto it = m.find({dev_, ino_});
  if (it == m.end()) return;
  if (--it->second.depth == 0) {
    ::close(it->second.fd);
    m.erase(it);
  }
}

void reportDamage(const char* routine, const std::string& path, const std::string& why) {
  MESRTN(Field::of(routine));
  MESCHR(Field::of(path));
  MESCHR(Field::of(why));
  NONFTL("File %1% is damaged (%2%)");
  gvNoteInputDamage();
}

}  // namespace gvfeat
