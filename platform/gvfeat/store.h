// Inside the feature library: little-endian record codecs, the versioned container that every
// feature file uses, and writing by temporary name plus rename so a half-written file never reads.
// Not for other modules; their interface is coverage.h, features.h and tablo.h.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gvbase/bytes.h"
#include "platform/gvbase/field.h"
#include "platform/gvbase/spill.h"
#include "platform/gvbase/strcase.h"

namespace gvfeat {

using Bytes = std::vector<uint8_t>;

// Appends little-endian values to a byte buffer.
struct Put {
  Bytes& b;
  void u8(uint8_t v) { b.push_back(v); }
  template <CodecValue T>
  void value(T v) {
    uint8_t c[sizeof(T)];
    gvPutBytes(std::span<uint8_t>(c), 0, ByteOrder::Little, v);
    // Byte by byte: a range insert here draws a false -Warray-bounds from GCC 12 at -O3.
    for (uint8_t x : c) b.push_back(x);
  }
  void i32(int32_t v) { value(v); }
  void f64(double v) { value(v); }
  void f32(float v) { value(v); }
  // A coordinate in the coverage's precision: 1 single (4 bytes), 2 double (8 bytes).
  void coord(double v, int32_t precision) {
    if (precision == 1) f32(static_cast<float>(v));
    else f64(v);
  }
  void raw(const void* p, std::size_t n) {
    if (n == 0) return;
    const uint8_t* c = static_cast<const uint8_t*>(p);
    b.insert(b.end(), c, c + n);
  }
  void str(std::string_view s) {
    i32(static_cast<int32_t>(s.size()));
    raw(s.data(), s.size());
  }
};

// Reads little-endian values from a byte range; any read past the end sets bad and gives 0.
struct Get {
  const uint8_t* p;
  std::size_t n;
  std::size_t at = 0;
  bool bad = false;
  Get(const Bytes& b) : p(b.data()), n(b.size()) {}
  Get(const uint8_t* d, std::size_t len) : p(d), n(len) {}
  bool need(std::size_t k) {
    if (bad || n - at < k) {
      bad = true;
      return false;
    }
    return true;
  }
  std::size_t left() const { return n - at; }
  template <CodecValue T>
  T value() {
    T v{};
    if (!need(sizeof(T))) return v;
    gvGetBytes(std::span<const uint8_t>(p + at, sizeof(T)), 0, ByteOrder::Little, v);
    at += sizeof(T);
    return v;
  }
  int32_t i32() { return value<int32_t>(); }
  double f64() { return value<double>(); }
  float f32() { return value<float>(); }
  double coord(int32_t precision) { return precision == 1 ? f32() : f64(); }
  // A count that must be followed by at least count * unit bytes.
  int32_t count(std::size_t unit) {
    int32_t c = i32();
    if (c < 0 || (unit && static_cast<std::size_t>(c) > left() / unit)) {
      bad = true;
      return 0;
    }
    return c;
  }
  std::string str() {
    int32_t len = count(1);
    if (bad) return std::string();
    std::string s(reinterpret_cast<const char*>(p + at), static_cast<std::size_t>(len));
    at += static_cast<std::size_t>(len);
    return s;
  }
};

// The records of a feature file: their bytes one after another in a SpillBytes (memory up to a
// bound, then a scratch file), and the offset and length of each in another (an eighth of that
// bound in memory, then its own scratch file), so that no per-record index grows in memory with
// the file. A record replaced is put anew at the end; its old bytes stay unused until the file
// is written.
// Records of a file being made may stream into that file's own temporary file instead
// (streamInto): each record's bytes then follow its length as the file holds them, and as long
// as records only come in order (replaced only by as many bytes, or the last one anew) the
// temporary file is the file and is renamed into place at close without a copy.
class Records {
 public:
  Records() { index_.holdAtMost(SpillBytes::limit() / 8); }
  std::size_t size() const { return index_.size() / kEntry; }
  bool empty() const { return index_.empty(); }
  void clear() {
    bytes_.clear();
    index_.clear();
    framed_ = false;
    ordered_ = true;
  }
  Bytes operator[](std::size_t i) const {
    Entry e = entry(i);
    Bytes b(e.len);
    if (!b.empty()) bytes_.read(e.at, b.data(), b.size());
    return b;
  }
  void push_back(const Bytes& b) { append(b.data(), b.size()); }
  void append(const uint8_t* p, std::size_t n) {
    frame(n);
    uint8_t raw[kEntry];
    encode({bytes_.size(), static_cast<uint32_t>(n)}, raw);
    index_.append(raw, kEntry);
    bytes_.append(p, n);
  }
  void set(std::size_t i, const Bytes& b) {
    Entry e = entry(i);
    if (framed_ && b.size() != e.len) {
      // The last record, still in memory, is put again in its place; any other breaks the order.
      if (i + 1 == size() && e.at + e.len == bytes_.size() && bytes_.truncateTail(e.at - 4)) {
        frame(b.size());
        put(i, {bytes_.size(), static_cast<uint32_t>(b.size())});
        bytes_.append(b.data(), b.size());
        return;
      }
      ordered_ = false;
    }
    if (b.size() <= e.len) {
      if (!b.empty()) bytes_.write(e.at, b.data(), b.size());
    } else {
      frame(b.size());
      e.at = bytes_.size();
      bytes_.append(b.data(), b.size());
    }
    e.len = static_cast<uint32_t>(b.size());
    put(i, e);
  }
  std::size_t length(std::size_t i) const { return entry(i).len; }
  void read(std::size_t i, uint8_t* p) const {
    Entry e = entry(i);
    if (e.len) bytes_.read(e.at, p, e.len);
  }
  // Holds the records of a file without copying them: the n bytes of fd from base on (see
  // SpillBytes::viewFile), each record then added by where its bytes lie among them. Only
  // while empty.
  bool viewFile(int fd, std::size_t base, std::size_t n) { return empty() && bytes_.viewFile(fd, base, n); }
  void addViewed(std::size_t at, std::size_t n) {
    uint8_t raw[kEntry];
    encode({at, static_cast<uint32_t>(n)}, raw);
    index_.append(raw, kEntry);
  }
  // Streams the records into fd from byte base on (see above); only while empty.
  bool streamInto(int fd, std::size_t base) {
    if (!empty() || !bytes_.streamInto(fd, base)) return false;
    framed_ = true;
    ordered_ = true;
    return true;
  }
  // The stream's file holds the records as the file does, every byte written: its fd, else -1.
  int streamedFile() {
    if (!framed_ || !ordered_ || !bytes_.flushStream()) return -1;
    return bytes_.fd();
  }

  // Walks the records in order; each is a fresh Bytes.
  class iterator {
   public:
    iterator(const Records* r, std::size_t i) : r_(r), i_(i) {}
    Bytes operator*() const { return (*r_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }

   private:
    const Records* r_;
    std::size_t i_;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

 private:
  // Where a record's bytes lie in bytes_ and how many there are.
  struct Entry {
    std::size_t at;
    uint32_t len;
  };
  static constexpr std::size_t kEntry = sizeof(std::size_t) + sizeof(uint32_t);
  Entry entry(std::size_t i) const {
    uint8_t raw[kEntry];
    index_.read(i * kEntry, raw, kEntry);
    Entry e;
    std::memcpy(&e.at, raw, sizeof e.at);
    std::memcpy(&e.len, raw + sizeof e.at, sizeof e.len);
    return e;
  }
  static void encode(const Entry& e, uint8_t* raw) {
    std::memcpy(raw, &e.at, sizeof e.at);
    std::memcpy(raw + sizeof e.at, &e.len, sizeof e.len);
  }
  void put(std::size_t i, const Entry& e) {
    uint8_t raw[kEntry];
    encode(e, raw);
    index_.write(i * kEntry, raw, kEntry);
  }
  // A framed record's length goes before its bytes, little-endian, as in the file.
  void frame(std::size_t n) {
    if (!framed_) return;
    uint8_t len[4];
    gvPutBytes(std::span<uint8_t>(len), 0, ByteOrder::Little, static_cast<int32_t>(n));
    bytes_.append(len, 4);
  }
  SpillBytes bytes_;
  SpillBytes index_;     // kEntry bytes a record: its Entry
  bool framed_ = false;  // lengths go before the records (a stream)
  bool ordered_ = true;  // framed records lie one after another in order, nothing between
};

// One open feature file: a kind tag, the coverage precision and its records.
struct FeatFile {
  std::string path;
  std::string kind;  // four characters, e.g. "ARC "
  int32_t precision = 2;
  Records recs;
};

// Loads a feature file of the given kind. On damage or a wrong kind, fills why and gives false.
bool loadFeatFile(const std::string& path, const std::string& kind, FeatFile& f, std::string& why);
// Writes the file under a temporary name beside it, then renames it into place. The records of a
// file made by streamFeatFile go with it: the stream's file is the file written.
bool saveFeatFile(FeatFile& f);
// Lets the records of a new, empty feature file go to an unnamed temporary file in the file's
// directory as they come (memory bounded, no copy at close). Without such files the records are
// kept as usual: nothing changes but the speed.
void streamFeatFile(FeatFile& f);
// Writes bytes to path through a temporary name, on disk, then renamed into place. A failure
// (a full disk, a file size limit, a failed close) is reported with the system's reason
// (NONFTL), leaves the old file as it was, marks the run failed and gives false.
bool writeAtomic(const std::string& path, const Bytes& data);
// The same a buffer at a time: put() collects and writes, commit() puts the file on disk and
// renames it into place, reporting a failure of any step as writeAtomic does. A writer not
// committed removes its temporary file.
class AtomicWriter {
 public:
  explicit AtomicWriter(std::string path);
  ~AtomicWriter();
  AtomicWriter(const AtomicWriter&) = delete;
  AtomicWriter& operator=(const AtomicWriter&) = delete;
  void put(const void* p, std::size_t n);
  bool commit();

 private:
  void drain(bool hint = true);
  std::string path_, tmp_;
  int fd_ = -1;
  int err_ = 0;  // the first failure's errno
  std::size_t written_ = 0;
  std::vector<uint8_t> buf_;
};
// An unnamed file (O_TMPFILE) in the directory of path, for a stream of the file to be written
// there: its descriptor, or -1 where no such file can be made.
int openStreamFile(const std::string& path);
// A streamed file given its head (n bytes at offset 0), put on disk and renamed into place at
// path through its usual temporary name: 1 done, -1 failed (reported as writeAtomic reports,
// the old file kept), 0 when it cannot be named here (the caller writes the file the usual way).
int commitStreamFile(int fd, const std::string& path, const void* head, std::size_t n);
// Before a written file is renamed to path: puts it on disk (false, errno set, when that
// fails), or, when the run's journal covers the file, leaves that to syncDeferred.
bool syncBeforeRename(const std::string& path, int fd);
// Gives path, which must not exist, the bytes of the file from as a second name of that file
// (nothing is written), put on disk as a written file would be: false when it cannot be, and
// path is then not there. For a file about to lose its old name: the two names share the data
// only until then.
bool linkFile(const std::string& from, const std::string& path);
// The run's commit: puts the files whose sync was left to it on disk, one sync of each file
// system. False when a sync failed.
bool syncDeferred();
void forgetDeferredSyncs();  // a run that failed: what it wrote goes, nothing needs the disk
// Reports a failed write of path (NONFTL "Unable to write %1% (%2%)") and marks the run failed.
void reportWriteFailure(const std::string& path, int err);
// The run's write failures: any failed write or close of a feature file or table marks it.
void noteWriteFailure();
bool writeFailed();
void clearWriteFailure();
// Reads a whole file; false when it cannot be read.
bool readWhole(const std::string& path, Bytes& data);
// A file open for reading and its size, closed when it goes. open: false, why "cannot be read",
// when the file cannot be opened or its size found.
class ReadFile {
 public:
  ReadFile() = default;
  ~ReadFile();
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;
  bool open(const std::string& path, std::string& why);
  std::FILE* in = nullptr;
  std::size_t size = 0;
};

bool fileExists(const std::string& path);
bool dirExists(const std::string& path);
bool removeFile(const std::string& path);
bool removeTree(const std::string& path);
bool copyTree(const std::string& from, const std::string& to);
std::vector<std::string> listDir(const std::string& dir);  // names, sorted, without . and ..

using gvtext::lower;
using gvtext::upper;
// The field's text without its leading blanks.
std::string trimmed(CText f);

// An advisory lock (flock) on a directory, held while the object lives, so that two commands
// never change one TABLO directory or write one coverage at once. A second command waits, saying
// so after a second. Locks of one directory nest within a process. A directory that cannot be
// opened or locked (missing, or a file system without locks) is used without the lock. A shared
// lock (a reader's) waits only for a command that holds the lock to change the directory; it is
// never taken by a process that goes on to change it inside.
class DirLock {
 public:
  DirLock(const std::string& dir, const char* routine, bool shared = false);
  ~DirLock();
  DirLock(const DirLock&) = delete;
  DirLock& operator=(const DirLock&) = delete;

 private:
  unsigned long long dev_ = 0, ino_ = 0;
  bool counted_ = false;
};

// Reports a damaged file: NONFTL "File %1% is damaged (%2%)" naming the routine; no end.
void reportDamage(const char* routine, const std::string& path, const std::string& why);

}  // namespace gvfeat
