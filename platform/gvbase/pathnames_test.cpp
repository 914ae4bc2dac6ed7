/*
 * Drives the path, directory and name routines with fixed inputs and compares exact results. The
 * path cases are tables run through fixed-size fields, so one row shows how an input is split or
 * joined. The directory test builds a small tree, lists it through a handle until the status turns
 * negative, and then deletes it. The name test expects results relative to the current directory.
 */
#include "platform/gvbase/pathnames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gvbase/directories.h"
#include "platform/gvbase/names.h"

// The last slash divides directory from file, and a file directly under the root keeps "/" as its
// directory. The dot in "a.b/c" belongs to the directory, so that path has no extension.
TEST(Pathnames, PartsOfAPath) {
  struct Case {
    const char *path, *dir, *file, *name, *ext;
  } cases[] = {
      {"/data/vdx/any.set", "/data/vdx", "any.set", "any", ".set"},
      {"any.set", "", "any.set", "any", ".set"},
      {"/data/vdx/noext", "/data/vdx", "noext", "noext", ""},
      {"/top", "/", "top", "top", ""},
      {"a.b/c", "a.b", "c", "c", ""},
  };
  for (const auto& c : cases) {
    Chars<128> dir, file, name, ext;
    EDIRS(Field::of(c.path), dir);
    EFILES(Field::of(c.path), file);
    ENAMES(Field::of(c.path), name);
    EEXTSNS(Field::of(c.path), ext);
    EXPECT_EQ(dir.str(), c.dir) << c.path;
    EXPECT_EQ(file.str(), c.file) << c.path;
    EXPECT_EQ(name.str(), c.name) << c.path;
    EXPECT_EQ(ext.str(), c.ext) << c.path;
  }
  Chars<128> out;
  EJOINS(Field::of("/data"), Field::of("set"), out);
  EXPECT_EQ(out.str(), "/data/set");
  EJOINS(Field::of("/data/"), Field::of(""), out);
  EXPECT_EQ(out.str(), "/data/");  // an empty set name: its files are "/data/.BORDER" and so on
  EJOINS(Field::of(""), Field::of("set"), out);
  EXPECT_EQ(out.str(), "set");
  EEXTNDS(Field::of("/data/set"), Field::of("MENUS"), out);
  EXPECT_EQ(out.str(), "/data/set.MENUS");
  // The joined text "/data/longname" is cut to the 8 characters that the field holds.
  Chars<8> small;
  EJOINS(Field::of("/data"), Field::of("longname"), small);
  EXPECT_EQ(small.str(), "/data/lo");
}

// A placeholder, in either case, takes the lower-case name at each place it occurs and nothing is
// appended. Without one the name is appended with its case kept, as "{prog}" shows.
TEST(Pathnames, SubdirectoryOrProgramPlaceholder) {
  struct Case {
    const char *dir, *sub, *out;
  } cases[] = {
      {"/data", "tools", "/data/tools"},
      {"/opt/tools/{program}", "DXFIMPORT", "/opt/tools/dxfimport"},
      {"/opt/{PROGRAM}/zml/{Program}", "IgdsImport", "/opt/igdsimport/zml/igdsimport"},
      {"/opt/{prog}", "X", "/opt/{prog}/X"},
  };
  for (const auto& c : cases) {
    Chars<128> out;
    ESUB(out, Field::of(c.dir), Field::of(c.sub));
    EXPECT_EQ(out.str(), c.out) << c.dir;
  }
  EXPECT_TRUE(gvHasProgramPlaceholder("/a/{Program}/b"));
  EXPECT_FALSE(gvHasProgramPlaceholder("/a/program/b"));
}

TEST(Directories, ListsSortedWithKindsAndDeletesTrees) {
  namespace fs = std::filesystem;
  fs::path d = fs::temp_directory_path() / "gav_dirs_test";
  // Entries left by an earlier run would change the listing.
  fs::remove_all(d);
  fs::create_directories(d / "b_dir" / "inner");
  std::ofstream(d / "a_file") << "x";
  std::ofstream(d / "c_file") << "y";
  int32_t h = 0, st = 0, kind = 0;
  DOPEN(Field::of(d.string()), h, st);
  ASSERT_EQ(st, 0);
  std::vector<std::pair<std::string, int32_t>> got;
  Chars<256> path;
  // The status is tested before an entry is stored, so the call that reports the end adds nothing.
  for (DENTRY(h, path, kind, st); st == 0; DENTRY(h, path, kind, st)) got.emplace_back(path.str(), kind);
  EXPECT_EQ(st, -1);
  DCLOSE(h);
  DENTRY(h, path, kind, st);
  EXPECT_EQ(st, -2);
  // Only direct children are listed: "inner" inside b_dir does not count.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], std::make_pair((d / "a_file").string(), 1));
  EXPECT_EQ(got[1], std::make_pair((d / "b_dir").string(), 2));
  EXPECT_EQ(got[2], std::make_pair((d / "c_file").string(), 1));

  DOPEN(Field::of((d / "missing").string()), h, st);
  EXPECT_EQ(st, -1);
  DDELET(Field::of((d / "a_file").string()), st);
  EXPECT_EQ(st, -1);  // not a directory
  EXPECT_TRUE(fs::exists(d / "a_file"));
  DDELET(Field::of(d.string()), st);
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(fs::exists(d));
}

TEST(Names, DataSetNamesExpandToFullPaths) {
  std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(gvExpandName("ws/ROADS", 0), cwd + "/ws/ROADS");
  EXPECT_EQ(gvExpandName("/data/./ws/", 0), "/data/ws");
  EXPECT_EQ(gvExpandName("", 0), cwd);
}
