// Main program of the unit tests: process ends throw, so that a test sees them.
#include "tests/support/gavtest.h"

#include <gtest/gtest.h>

MessageCapture::MessageCapture() {
  gvSetMessageHook([this](Severity s, const std::string& t) { lines_.emplace_back(s, t); });
}
MessageCapture::~MessageCapture() { gvSetMessageHook(nullptr); }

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

int main(int argc, char** argv) {
  gvSetEndThrows(true);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
