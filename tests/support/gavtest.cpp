// Main program of the unit tests: process ends throw, so that a test sees them.
#include "tests/support/gavtest.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

// Gives tests control over state shared by the whole process: the line sink, the working directory
// and scratch directories. Each is held by an object that changes it on construction and puts it
// back, or removes it, on destruction, so nested objects must end in reverse order. The main
// program turns process ends into exceptions before a test runs, and a test can start this same
// program again as a child with its own temporary directory.
MessageCapture::MessageCapture() {
  previous_ =
      gvSetLineSink([this](Severity s, const std::string& t) { lines_.emplace_back(s, t); });
}
MessageCapture::~MessageCapture() { gvSetLineSink(std::move(previous_)); }

std::string MessageCapture::text() const {
  std::string out;
  for (const auto& [s, t] : lines_) out += t + "\n";
  return out;
}

bool MessageCapture::has(const std::string& part) const {
  for (const auto& [s, t] : lines_)
    if (t.find(part) != std::string::npos) return true;
  return false;
}

TempDir::TempDir() {
  // mkdtemp needs the six trailing X's and overwrites them in place, so templ then holds the real
  // name.
  std::string templ = (std::filesystem::temp_directory_path() / "gavtest-XXXXXX").string();
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}
TempDir::~TempDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// The old directory is saved before the change; if the change throws, nothing needs undoing.
InDir::InDir(const std::filesystem::path& dir) : back_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}
InDir::~InDir() {
  std::error_code ec;
  std::filesystem::current_path(back_, ec);
}

int main(int argc, char** argv) {
  gvSetEndThrows(true);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeLines(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  std::ofstream f(path, std::ios::binary);
  for (const auto& l : lines) f << l << "\n";
}

int rerunTestsUnder(const std::string& filter, const std::filesystem::path& dir) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    // The inherited settings are dropped so that the child sees one value for each name.
    if (v.rfind("TMPDIR=", 0) != 0 && v.rfind("TMP=", 0) != 0) env.emplace_back(v);
  }
  env.push_back("TMPDIR=" + dir.string());
  env.push_back("TMP=" + dir.string());
  // The report tells a filter that names no test (which passes) from tests that passed.
  const std::string report = (dir / ("rerun" + std::to_string(::getpid()) + ".xml")).string();
  std::vector<std::string> args{"/proc/self/exe", "--gtest_filter=" + filter, "--gtest_output=xml:" + report};
  // These pointers refer into args and env, which must not grow from here on, as that could move
  // the strings.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  for (auto& e : env) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  std::string xml = fileBytes(report);
  std::error_code ec;
  std::filesystem::remove(report, ec);
  // A child that wrote no report leaves xml empty, which also ends here as -1.
  if (xml.find("<testsuites tests=\"0\"") != std::string::npos || xml.find("<testsuites tests=") == std::string::npos)
    return -1;
  // A child killed by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
