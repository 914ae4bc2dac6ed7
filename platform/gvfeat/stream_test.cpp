// Feature files made anew stream their records into their temporary file: whatever the order
// of appends and replacements, the file written is byte for byte the one the usual write gives,
// the old file stays until the write, and no temporary file is left behind.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gvfeat/store.h"
#include "platform/gvfeat/testdir.h"
#include "tests/support/gavtest.h"

namespace {
using namespace gvfeat;

Bytes record(int i, std::size_t len) {
  Bytes b(len);
  for (std::size_t k = 0; k < len; ++k) b[k] = static_cast<uint8_t>(i * 7 + static_cast<int>(k));
  return b;
}

// What is done to the records: n appends of varied length (over 1 MiB in all, so that the
// stream writes blocks before the close), then the replacements.
struct Steps {
  const char* name;
  bool staysStreamed;  // the records still lie in file order at the close
  void (*replace)(Records&);
};

void fill(Records& r) {
  for (int i = 0; i < 20000; ++i) r.push_back(record(i, 40 + static_cast<std::size_t>(i % 50)));
}

const Steps kSteps[] = {
    {"appends only", true, [](Records&) {}},
    {"early records replaced by as many bytes", true,
     [](Records& r) {
       for (std::size_t i = 0; i < r.size(); i += 997) r.set(i, record(-1, r.length(i)));
     }},
    {"the last record put again longer and shorter", true,
     [](Records& r) {
       r.set(r.size() - 1, record(3, 500));
       r.set(r.size() - 1, record(4, 8));
     }},
    {"an early record put again longer", false, [](Records& r) { r.set(5, record(9, 300)); }},
    {"an early record put again shorter", false, [](Records& r) { r.set(7, record(9, 2)); }},
    {"an empty record", true, [](Records& r) { r.push_back(Bytes()); }},
};

using Stream = FeatTest;

TEST_F(Stream, StreamedFilesAreTheUsualFiles) {
  for (const Steps& s : kSteps) {
    SCOPED_TRACE(s.name);
    std::filesystem::remove_all("d");
    std::filesystem::create_directories("d");
    FeatFile usual{"d/usual.adf", "ARC ", 2, {}};
    fill(usual.recs);
    s.replace(usual.recs);
    ASSERT_TRUE(saveFeatFile(usual));

    std::filesystem::copy_file("d/usual.adf", "d/old.adf");
    FeatFile streamed{"d/old.adf", "ARC ", 2, {}};
    streamFeatFile(streamed);
    fill(streamed.recs);
    s.replace(streamed.recs);
    // The records read back as put, and the old file is untouched until the write.
    EXPECT_TRUE(streamed.recs[3] == record(3, 43));
    EXPECT_EQ(fileBytes("d/old.adf"), fileBytes("d/usual.adf"));
    std::filesystem::resize_file("d/old.adf", 10);
    EXPECT_EQ(streamed.recs.streamedFile() >= 0, s.staysStreamed);
    ASSERT_TRUE(saveFeatFile(streamed));
    EXPECT_EQ(fileBytes("d/old.adf"), fileBytes("d/usual.adf"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("d"), std::filesystem::directory_iterator()), 2)
        << "a temporary file is left";
    std::string why;
    FeatFile back;
    ASSERT_TRUE(loadFeatFile("d/old.adf", "ARC ", back, why)) << why;
    EXPECT_EQ(back.recs.size(), usual.recs.size());
  }
}

TEST_F(Stream, ADroppedStreamLeavesTheOldFile) {
  std::filesystem::create_directories("d");
  FeatFile f{"d/keep.adf", "LAB ", 1, {}};
  f.recs.push_back(record(1, 10));
  ASSERT_TRUE(saveFeatFile(f));
  std::string before = fileBytes("d/keep.adf");
  {
    FeatFile g{"d/keep.adf", "LAB ", 1, {}};
    streamFeatFile(g);
    fill(g.recs);
  }
  EXPECT_EQ(fileBytes("d/keep.adf"), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("d"), std::filesystem::directory_iterator()), 1);
}

}  // namespace
