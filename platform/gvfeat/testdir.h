// Test support of the feature library: each test runs in a fresh empty directory, which becomes
// the current directory (the workspace), and the library's state is reset around it.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/gvfeat/coverage.h"

class FeatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/gvfeat_testXXXXXX";
    dir_ = ::mkdtemp(tmpl);
    std::filesystem::current_path(dir_);
    gvfeatReset();
  }
  void TearDown() override {
    gvfeatReset();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_;
  std::filesystem::path old_;
};
