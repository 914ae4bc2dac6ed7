/*
 * Moves blob values between memory and files through ten numbered channels, and builds the names
 * of those files. A channel is taken by blobcrC or blobopC, used by blobxfC and bloblnC, and given
 * back by blobclC or blobReset; the table of channels is shared by the whole process and has no
 * lock. Names given to the create, open, test and remove calls pass through fullBlobPath, so they
 * agree on the file meant. bloblcC packs a path into a three-line locator, and blobnmC turns a
 * locator back into a file name. Two further functions convert dates by the current date format.
 */
#include "dbms/blobs.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gvbase/datetext.h"
#include "platform/gvbase/envpath.h"
#include "platform/gvbase/messages.h"
#include "platform/gvbase/resets.h"

namespace {
constexpr int kChannels = 10;
constexpr std::size_t kNameLength = 128, kMessage = 1024, kLocator = 132;
// A null f marks the channel as free. Mode 1 is read only; a created file gets mode 2.
struct Channel {
  std::FILE* f = nullptr;
  int16_t mode = 0;
};
Channel gChan[kChannels];
bool gCleared = false;
GAV_REGISTER_RESET("dbmsblobs", blobReset);

// Callers may pass a null message. Longer texts are cut to 1023 characters and a terminator.
void say(char* message, const std::string& m) {
  if (message) std::snprintf(message, kMessage, "%s", m.c_str());
}

// The blob file's name with its environment references expanded, as a full path.
std::string fullBlobPath(const char* name) {
  char buf[4096];
  // Reads at most 128 characters, so a fixed-width name without a terminator is accepted.
  std::snprintf(buf, sizeof buf, "%.*s", static_cast<int>(kNameLength), name ? name : "");
  sub_env(buf, sizeof buf);
  char full[4096];
  // When no full path can be formed, the expanded name is used as it stands.
  if (part2full(buf, full, sizeof full) != 0) return buf;
  return full;
}

// Gives the lowest free number, so a closed channel is the next to be reused if none below it is
// free.
int freeChannel() {
  if (!gCleared) blobReset();
  for (int c = 0; c < kChannels; ++c)
    if (!gChan[c].f) return c;
  return -1;
}
}  // namespace

void blobReset() {
  for (auto& c : gChan) {
    if (c.f) std::fclose(c.f);
    c = Channel();
  }
  gCleared = true;
}

void blobcrC(int32_t& channel, const char* name, int32_t binary, int32_t& status, char* message) {
  int c = freeChannel();
  // The comma form sets the status, writes the message and leaves the function in one statement.
  // The caller's channel is left as it was on failure.
  if (c < 0) return status = -1, say(message, "No free channels (blobcrC)");
  std::string p = fullBlobPath(name);
  // Both modes empty an existing file of that name.
  std::FILE* f = std::fopen(p.c_str(), binary ? "wb" : "w");
  if (!f) return status = -2, say(message, "Error creating file: " + p + " (blobcrC)");
  gChan[c] = Channel{f, 2};
  channel = c;
  status = 0;
}

void blobopC(int32_t& channel, const char* name, int32_t mode, int32_t binary, int32_t& status, char* message) {
  int c = freeChannel();
  if (c < 0) return status = -1, say(message, "No free channels (blobopC)");
  std::string p = fullBlobPath(name);
  // Neither mode creates a file: a missing one gives -3. Modes other than 1 open for reading and
  // writing.
  std::string m = mode == 1 ? "r" : "r+";
  if (binary == 1) m += "b";
  std::FILE* f = std::fopen(p.c_str(), m.c_str());
  if (!f) return status = -3, say(message, "Error opening blob: " + p + " (blobopC)");
  gChan[c] = Channel{f, static_cast<int16_t>(mode)};
  channel = c;
  status = 0;
}

void blobxfC(int32_t channel, int32_t offset, int32_t action, void* buffer, int32_t length, int32_t& count,
             int32_t& status, char* message) {
  count = 0;
  if (channel < 0 || channel >= kChannels) return status = -2, say(message, "Invalid Blob channel number (blobxfC)");
  Channel& ch = gChan[channel];
  if (!ch.f) return status = -3, say(message, "Blob channel not open (blobxfC)");
  if (ch.mode == 1 && action == 1) return status = -4, say(message, "Attempt to write to a read only Blob (blobxfC)");
  // Only a positive offset moves the position. With 0 the transfer goes on where the last one
  // stopped, so a blob can be passed in pieces.
  if (offset > 0 && std::fseek(ch.f, offset, SEEK_SET) != 0)
    return status = -5, say(message, "Error positioning within Blob (blobxfC)");
  // A negative length counts as 0, which transfers nothing and succeeds.
  std::size_t n = static_cast<std::size_t>(length > 0 ? length : 0);
  if (action == 1) {
    std::size_t w = std::fwrite(buffer, 1, n, ch.f);
    count = static_cast<int32_t>(w);
    if (w < n) return status = -6, say(message, "Error writing to Blob (blobxfC)");
    status = 0;
  } else if (action == 2) {
    std::size_t r = std::fread(buffer, 1, n, ch.f);
    count = static_cast<int32_t>(r);
    // A short read still delivers its bytes: asking for 100 from a 60-byte file gives count 60 and
    // status -1.
    status = r < n ? -1 : 0;
  } else {
    status = -7, say(message, "Invalid action code (blobxfC)");
  }
}

void bloblnC(int32_t channel, int32_t& length, int32_t& status, char* message) {
  length = 0;
  std::FILE* f = channel >= 0 && channel < kChannels ? gChan[channel].f : nullptr;
  long n = -1;
  if (f && std::fseek(f, 0, SEEK_END) == 0) n = std::ftell(f);
  // The length is returned in 32 bits, so larger files are refused instead of being cut.
  if (n < 0 || n > 0x7fffffffL) return status = -1, say(message, "Unable to get size of blob file (bloblnC)\n");
  // Measuring moves the position to the end; going back to the start lets a following read with
  // offset 0 get the whole blob.
  std::rewind(f);
  length = static_cast<int32_t>(n);
  status = 0;
}

void blobclC(int32_t channel) {
  // Closing an unused or invalid channel does nothing, so a second close is harmless.
  if (channel < 0 || channel >= kChannels || !gChan[channel].f) return;
  std::fclose(gChan[channel].f);
  gChan[channel] = Channel();
}

void blobexC(const char* name, int32_t& result) {
  struct stat st;
  result = ::stat(fullBlobPath(name).c_str(), &st) == 0 ? -1 : 0;
}

int32_t blobrmC(const char* name, int32_t& result) {
  result = std::remove(fullBlobPath(name).c_str()) == 0 ? 0 : -1;
  return result;
}

void bloblcC(char* locator, const char* path, int32_t kind) {
  std::string p = path ? path : "";
  std::size_t slash = p.rfind('/');
  std::string dir = slash == std::string::npos ? "" : p.substr(0, slash);
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  // The dot is looked for in the name part only, so one in a directory is not taken for an
  // extension. "/data/blobs/photo.tif" gives "/data/blobs", "photo" and, for kind 0, "txb".
  std::size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  std::string ext = kind == 0 ? "txb" : kind == 1 ? "byb" : dot == std::string::npos ? "" : name.substr(dot + 1);
  std::snprintf(locator, kLocator, "%s\n%s\n%s\n", dir.c_str(), base.c_str(), ext.c_str());
}

void blobnmC(const char* locator, char* name, int32_t fixed) {
  name[0] = '\0';
  std::string l = locator ? std::string(locator, strnlen(locator, kLocator)) : "";
  // Finds the three line ends. In "d:/b\n\ntxb\n" they are at 4, 5 and 9, giving directory "d:/b",
  // an empty prefix that becomes "blob", and extension "txb".
  std::size_t a = l.find('\n'), b = a == std::string::npos ? a : l.find('\n', a + 1);
  std::size_t c = b == std::string::npos ? b : l.find('\n', b + 1);
  if (c == std::string::npos) return;
  std::string dir = l.substr(0, a), prefix = l.substr(a + 1, b - a - 1), ext = l.substr(b + 1, c - b - 1);
  if (prefix.empty()) prefix = "blob";
  auto make = [&](const std::string& num) {
    return (dir.empty() ? "" : dir + "/") + prefix + num + (ext.empty() ? "" : "." + ext);
  };
  std::string out;
  if (fixed == 1) {
    out = make("");
  } else {
    // Nothing is created here, so two calls in a row give the same name until a file with it
    // exists.
    for (long n = 0; n < 100000; ++n) {
      out = make(std::to_string(n));
      int32_t there = 0;
      blobexC(out.c_str(), there);
      if (there == 0) break;
    }
  }
  std::snprintf(name, 256, "%s", out.c_str());
}

// The next call overwrites the returned text, so a caller that needs it longer must copy it.
const char* dbi_datetextC(double value) {
  static char text[130];
  char fmt[8];
  mesrdfC(fmt, sizeof fmt);
  if (dtechrC(value, fmt, 129, text, sizeof text) != 0) {
    nonftlC("Date conversion error");
    return nullptr;
  }
  return text;
}

double dbi_datevalueC(const char* text) {
  char fmt[8];
  mesrdfC(fmt, sizeof fmt);
  double v = 0;
  if (dtenumC(text, fmt, v) != 0) {
    nonftlC("Date conversion error");
    return 0;
  }
  return v;
}
