// The feature-file container and the file helpers of the feature library. Every feature file is
// "GVFEAT01", a kind tag, version, precision, record count, then length-prefixed records.
#include "platform/gvfeat/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "platform/gvbase/messages.h"

namespace gvfeat {

namespace {
constexpr char kMagic[8] = {'G', 'V', 'F', 'E', 'A', 'T', '0', '1'};
constexpr int32_t kVersion = 1;
constexpr std::size_t kHeader = 8 + 4 + 4 + 4 + 4;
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
bool writeFailed() { return g_writeFailed; }
void clearWriteFailure() { g_writeFailed = false; }

bool writeAtomic(const std::string& path, const Bytes& data) {
  // A file size limit ends a write with an error, reported here, instead of killing the
  // process halfway through a command.
  static bool once = (std::signal(SIGXFSZ, SIG_IGN), true);
  (void)once;
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  auto fail = [&](int err, bool made) {
    if (made) ::unlink(tmp.c_str());
    MESRTN(Field::of("WRITE"));
    MESCHR(Field::of(path));
    MESCHR(Field::of(std::strerror(err)));
    NONFTL(Field::of("Unable to write %1% (%2%)"));
    noteWriteFailure();
    return false;
  };
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(errno, false);
  const uint8_t* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int err = n < 0 ? errno : ENOSPC;
      ::close(fd);
      return fail(err, true);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // On disk before it replaces the old file, so a power loss leaves one or the other.
  if (::fdatasync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return fail(err, true);
  }
  if (::close(fd) != 0) return fail(errno, true);
  if (std::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno, true);
  return true;
}

bool loadFeatFile(const std::string& path, const std::string& kind, FeatFile& f, std::string& why) {
  Bytes d;
  if (!readWhole(path, d)) {
    why = "cannot be read";
    return false;
  }
  if (d.size() < kHeader || std::memcmp(d.data(), kMagic, 8) != 0) {
    why = "not a feature file";
    return false;
  }
  if (std::memcmp(d.data() + 8, kind.data(), 4) != 0) {
    why = "wrong kind of feature file";
    return false;
  }
  Get g(d.data() + 12, d.size() - 12);
  int32_t version = g.i32();
  int32_t precision = g.i32();
  int32_t count = g.count(4);
  if (g.bad || version != kVersion) {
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
  f.recs.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    int32_t len = g.count(1);
    if (g.bad) {
      why = "record " + std::to_string(i + 1) + " is cut short";
      return false;
    }
    f.recs.emplace_back(g.p + g.at, g.p + g.at + len);
    g.at += static_cast<std::size_t>(len);
  }
  if (g.left() != 0) {
    why = "record count does not match the file size";
    return false;
  }
  return true;
}

bool saveFeatFile(const FeatFile& f) {
  Bytes d;
  std::size_t total = kHeader;
  for (const auto& r : f.recs) total += 4 + r.size();
  d.reserve(total);
  Put p{d};
  p.raw(kMagic, 8);
  p.raw(f.kind.data(), 4);
  p.i32(kVersion);
  p.i32(f.precision);
  p.i32(static_cast<int32_t>(f.recs.size()));
  for (const auto& r : f.recs) {
    p.i32(static_cast<int32_t>(r.size()));
    p.raw(r.data(), r.size());
  }
  return writeAtomic(f.path, d);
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

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}
std::string lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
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

DirLock::DirLock(const std::string& dir, const char* routine) {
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
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) locked = true;
    else if (errno != EWOULDBLOCK && errno != EINTR) break;
    else ::usleep(20000);
  }
  if (!locked && errno == EWOULDBLOCK) {
    MESRTN(Field::of(routine));
    MESCHR(Field::of(dir));
    INFORM(Field::of("Waiting for another command to finish with %1%..."));
    while (::flock(fd, LOCK_EX) != 0)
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
}

}  // namespace gvfeat
