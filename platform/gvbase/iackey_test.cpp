/*
 * Runs the key file reader on real files in a fresh temporary directory and the key comparison on
 * short literals. One test gives it a pipe, which must be refused at once. The other takes a
 * single file through accepted and refused modes, then tries a link and a directory.
 */
#include "platform/gvbase/iackey.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

namespace {
std::string tempDir() {
  char t[] = "/tmp/iackeyXXXXXX";
  return ::mkdtemp(t);
}
}  // namespace

// A key file that is a pipe is no key file; reading it must not wait for a writer.
TEST(IacKeyFile, APipeIsRefusedWithoutWaiting) {
  std::string dir = tempDir();
  std::string fifo = dir + "/key";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The read runs on its own thread, so a blocking open shows as a timeout after three seconds
  // instead of hanging the test.
  auto f = std::async(std::launch::async, [&] {
    std::string k;
    return iacReadKeyFile(fifo, k);
  });
  bool done = f.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
  if (!done) {
    // Let the blocked reader go before failing.
    int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (w >= 0) ::close(w);
  }
  EXPECT_TRUE(done);
  EXPECT_FALSE(f.get());
  ::unlink(fifo.c_str());
  ::rmdir(dir.c_str());
}

TEST(IacKeyFile, OnlyAnOwnerOnlyRegularFileGivesItsFirstWord) {
  std::string dir = tempDir();
  std::string p = dir + "/key";
  FILE* f = std::fopen(p.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("abc123 rest\n", f);
  std::fclose(f);
  std::string k;
  ::chmod(p.c_str(), 0600);
  EXPECT_TRUE(iacReadKeyFile(p, k));
  EXPECT_EQ(k, "abc123");
  for (mode_t m : {0640, 0604, 0620, 0602}) {
    ::chmod(p.c_str(), m);
    // Each mode adds one bit for group or others: 0640 & 077 is 040, not zero, so the file is
    // refused.
    EXPECT_FALSE(iacReadKeyFile(p, k)) << std::oct << m;
    EXPECT_TRUE(k.empty());
  }
  ::chmod(p.c_str(), 0600);
  std::string link = dir + "/link";
  ASSERT_EQ(::symlink(p.c_str(), link.c_str()), 0);
  EXPECT_FALSE(iacReadKeyFile(link, k));
  EXPECT_FALSE(iacReadKeyFile(dir, k));
  // Two empty texts are equal, yet an empty key must match nothing.
  EXPECT_FALSE(iacKeyMatches("", ""));
  EXPECT_FALSE(iacKeyMatches("abc12", "abc123"));
  EXPECT_TRUE(iacKeyMatches("abc123", "abc123"));
  ::unlink(link.c_str());
  ::unlink(p.c_str());
  ::rmdir(dir.c_str());
}
