// Main program of the unit tests: process ends throw, so that a test sees them.
#include "tests/support/gavtest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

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
  std::string templ = (std::filesystem::temp_directory_path() / "gavtest-XXXXXX").string();
  if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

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
