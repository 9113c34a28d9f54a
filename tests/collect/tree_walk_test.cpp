// The walk of a tree: which entries it yields, in what order, what it
// skips, what it reports, and that it opens nothing that could wait.
#include "collect/tree_walk.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "collect/cif_file_source.hpp"
#include "support/string_sink.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

using Items = std::vector<std::pair<std::string, std::string>>;  // path, failure

Items walk(const std::string& top) {
  Items items;
  for (const CollectionItem& item : TreeWalk(top)) items.emplace_back(item.path, item.failure);
  return items;
}

// Every kind of entry a tree holds, with the order of full paths that a
// sort of each folder's names alone would get wrong ("a.cif" before the
// folder "a", the folder "a" before "a0.cif") and capitals before small
// letters, as bytes sort.
TEST(TreeWalk, YieldsTheCifsOfATreeInByteOrderOfTheirPaths) {
  TempDir dir;
  const fs::path top = dir / "top";
  fs::create_directories(top / "a");
  fs::create_directories(top / "sub" / "deep");
  fs::create_directories(top / ".hidden");
  fs::create_directories(top / "empty");
  fs::create_directories(top / "x.cif");  // a folder named like a CIF is walked
  fs::create_directories(dir / "outside");
  for (const char* name :
       {"a.cif", "a/x.cif", "a0.cif", "B.cif", "b.CIF.GZ", "c.cif.gz", "d.txt", "d.cif.bak", "cif",
        ".h.cif", ".hidden/h.cif", "sub/f.cif", "sub/deep/e.cif", "x.cif/y.cif", "name\xff.cif"}) {
    write_file(top / name, "data_x\n");
  }
  write_file(dir / "outside" / "target.txt", "data_t\n");
  fs::create_symlink(dir / "outside" / "target.txt", top / "link-file.cif");
  fs::create_symlink(top / "a.cif", top / "alias");       // a link's own name counts
  fs::create_symlink(top / "sub", top / "link-dir.cif");  // links to folders are not followed
  fs::create_symlink(top / "sub", top / "linkdir");
  fs::create_symlink(dir / "outside", top / "z-out");
  ASSERT_EQ(::mkfifo((top / "fifo.cif").c_str(), 0600), 0);
  fs::create_symlink(top / "fifo.cif", top / "link-fifo.cif");
  fs::create_symlink(top / "nowhere", top / "dangling.cif");

  const std::string t = top.string() + "/";
  const std::string kNotRegular = "not a regular file";
  const Items expected = {
      {t + ".h.cif", ""},
      {t + "B.cif", ""},
      {t + "a.cif", ""},
      {t + "a/x.cif", ""},
      {t + "a0.cif", ""},
      {t + "b.CIF.GZ", ""},
      {t + "c.cif.gz", ""},
      {t + "dangling.cif", "No such file or directory"},
      {t + "fifo.cif", kNotRegular},
      {t + "link-fifo.cif", kNotRegular},
      {t + "link-file.cif", ""},
      {t + "name\xff.cif", ""},
      {t + "sub/deep/e.cif", ""},
      {t + "sub/f.cif", ""},
      {t + "x.cif/y.cif", ""},
  };
  alarm(20);  // a walk that opened the FIFO would wait here for good
  const Items items = walk(top.string());
  alarm(0);
  EXPECT_EQ(items, expected);
  Items sorted = items;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(items, sorted);
  // The top given with a "/" or through a link names the paths as given.
  EXPECT_EQ(walk(t), expected);
  fs::create_symlink(top, dir / "top-link");
  const Items through_link = walk((dir / "top-link").string());
  ASSERT_EQ(through_link.size(), expected.size());
  EXPECT_EQ(through_link.front().first, (dir / "top-link" / ".h.cif").string());
}

TEST(TreeWalk, TopThatCannotBeWalkedIsTheOneFailure) {
  TempDir dir;
  write_file(dir / "file.cif", "");
  const std::string missing = (dir / "missing").string();
  const std::string file = (dir / "file.cif").string();
  EXPECT_EQ(walk(missing), (Items{{missing, "No such file or directory"}}));
  EXPECT_EQ(walk(file), (Items{{file, "Not a directory"}}));
  fs::create_directory(dir / "empty");
  EXPECT_EQ(walk((dir / "empty").string()), Items{});
}

// A folder that goes between the listing of its parent and its own is
// reported with the system's reason, and the walk goes on after it.
TEST(TreeWalk, FolderThatGoesBeforeItIsListedIsReportedAndTheWalkGoesOn) {
  TempDir dir;
  fs::create_directories(dir / "b");
  write_file(dir / "a.cif", "");
  write_file(dir / "b" / "x.cif", "");
  write_file(dir / "c.cif", "");
  TreeWalk tree(dir.path().string());
  CollectionItem item;
  ASSERT_TRUE(tree.next(item));
  EXPECT_EQ(item.path, (dir / "a.cif").string());
  fs::remove_all(dir / "b");
  ASSERT_TRUE(tree.next(item));
  EXPECT_EQ(item.path, (dir / "b").string());
  EXPECT_EQ(item.failure, "No such file or directory");
  ASSERT_TRUE(tree.next(item));
  EXPECT_EQ(item.path, (dir / "c.cif").string());
  EXPECT_TRUE(item.is_file());
  EXPECT_FALSE(tree.next(item));
}

TEST(TreeWalk, FolderThatCannotBeReadIsReportedAndTheWalkGoesOn) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder whatever its permissions";
  TempDir dir;
  write_file(dir / "a.cif", "");
  fs::create_directories(dir / "locked");
  write_file(dir / "locked" / "y.cif", "");
  write_file(dir / "m.cif", "");
  fs::permissions(dir / "locked", fs::perms::none);
  const std::string t = dir.path().string() + "/";
  EXPECT_EQ(walk(dir.path().string()),
            (Items{{t + "a.cif", ""}, {t + "locked", "Permission denied"}, {t + "m.cif", ""}}));
}

// A file yielded by the walk may be gone when it is read: the reader then
// finds it missing, which the run reports.
TEST(TreeWalk, FileThatGoesBetweenTheListingAndTheReadIsFoundMissing) {
  TempDir dir;
  write_file(dir / "a.cif", "data_a\n");
  write_file(dir / "b.cif", "data_b\n");
  TreeWalk tree(dir.path().string());
  CollectionItem item;
  ASSERT_TRUE(tree.next(item));
  fs::remove(dir / "b.cif");
  ASSERT_TRUE(tree.next(item));
  EXPECT_EQ(item.path, (dir / "b.cif").string());
  EXPECT_TRUE(item.is_file());
  CifFileSource source;
  testing::StringSink sink;
  EXPECT_EQ(source.read(item.path, sink).kind, SourceResult::Kind::kMissing);
}

// The PDF beside each CIF, as the folder's listing shows it: there (any
// entry of that name), not there, or to be looked at (a link, which may
// lead nowhere).
TEST(TreeWalk, PdfBesideEachCifIsTakenFromTheListing) {
  TempDir dir;
  const fs::path top = dir / "top";
  fs::create_directories(top / "folder.pdf");
  for (const char* name : {"with.cif", "with.pdf", "without.cif", "linked.cif", "folder.cif",
                           "zipped.cif.gz", "zipped.pdf", "upper.cif", "upper.PDF"}) {
    write_file(top / name, "data_x\n");
  }
  fs::create_symlink(top / "gone.pdf", top / "linked.pdf");
  std::vector<std::pair<std::string, std::optional<bool>>> found;
  for (const CollectionItem& item : TreeWalk(top.string())) {
    found.emplace_back(fs::path(item.path).filename().string(), item.pdf_beside);
  }
  const std::vector<std::pair<std::string, std::optional<bool>>> expected = {
      {"folder.cif", true}, {"linked.cif", std::nullopt}, {"upper.cif", false},
      {"with.cif", true},   {"without.cif", false},       {"zipped.cif.gz", true},
  };
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace cifsum
