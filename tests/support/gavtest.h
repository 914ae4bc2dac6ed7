// Test support: capture of issued messages, and a check that a call ends the command.
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/gvbase/end.h"
#include "platform/gvbase/messages.h"

// Captures every line shown while it lives (it is the line sink); the sink it replaced gets
// nothing and is put back at its end.
class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  const std::vector<std::pair<Severity, std::string>>& lines() const { return lines_; }
  // All captured texts joined with newlines.
  std::string text() const;
  // True when some captured line contains the text.
  bool has(const std::string& part) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::pair<Severity, std::string>> lines_;
  LineSink previous_;
};

// Runs f and returns the code it ended the process with, or -1 when it returned.
template <class F>
int endCode(F&& f) {
  try {
    f();
  } catch (const ProcessEnd& e) {
    return e.code;
  }
  return -1;
}

// A fresh directory under the system's temporary directory, removed with its contents.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  // The path of a name inside the directory, as a string.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The whole contents of a file; empty when it cannot be read.
std::string fileBytes(const std::filesystem::path& path);
// Writes the lines to a file, each ended by a newline, replacing what it held.
void writeLines(const std::filesystem::path& path, const std::vector<std::string>& lines);

// Runs this test program again, only the tests the gtest filter names, with its scratch files
// under dir (TMPDIR and TMP); gives its exit status (0: they all passed), -1 when it cannot run
// or the filter names no test.
int rerunTestsUnder(const std::string& filter, const std::filesystem::path& dir);

// Runs in the given directory while it lives, then returns to the previous one.
class InDir {
 public:
  explicit InDir(const std::filesystem::path& dir);
  ~InDir();

 private:
  std::filesystem::path back_;
};
