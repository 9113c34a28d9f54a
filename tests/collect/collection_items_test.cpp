// Operands and lists into one ordered stream of items.
#include "collect/collection_items.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;
using Items = std::vector<std::pair<std::string, std::string>>;  // path, failure

Items items_of(CollectionItems& items) {
  Items result;
  CollectionItem item;
  while (items.next(item)) result.emplace_back(item.path, item.failure);
  return result;
}

// Each operand in its place: a file whatever its name, a folder (also
// through a link) walked, what is missing or no file reported; a list's
// paths taken as operands in the list's place, its failures with them.
TEST(CollectionItems, OperandsAndListsGiveTheirItemsInOrder) {
  TempDir dir;
  const std::string d = dir.path().string() + "/";
  fs::create_directories(dir / "tree" / "sub");
  write_file(dir / "tree" / "b.cif", "");
  write_file(dir / "tree" / "sub" / "a.cif.gz", "");
  write_file(dir / "tree" / "notes.txt", "");
  write_file(dir / "notes.txt", "");
  write_file(dir / "1234567", "");
  fs::create_symlink(dir / "tree", dir / "tree-link");
  ASSERT_EQ(::mkfifo((dir / "p.cif").c_str(), 0600), 0);
  write_file(dir / "list", d + "1234567\n" + d + "tree/sub\n\n" + d + "gone.cif\n" +
                               std::string(5000, 'l') + "\n");
  const int list_fd = ::open((dir / "list").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(list_fd, 0);

  CollectionItems items;
  items.add_path(d + "notes.txt");
  items.add_path(d + "tree");
  items.add_list(list_fd, PathList::Separator::kLineFeed, d + "list");
  items.add_path(d + "missing.cif");
  items.add_path(d + "p.cif");
  items.add_path(d + "tree-link/");
  items.add_path("");
  alarm(20);  // an open of the FIFO would wait here for good
  const Items got = items_of(items);
  alarm(0);
  ::close(list_fd);

  const std::string kNone = "No such file or directory";
  EXPECT_EQ(got, (Items{
                     {d + "notes.txt", ""},
                     {d + "tree/b.cif", ""},
                     {d + "tree/sub/a.cif.gz", ""},
                     {d + "1234567", ""},
                     {d + "tree/sub/a.cif.gz", ""},
                     {d + "gone.cif", kNone},
                     {std::string(4096, 'l'), "name longer than 4096 bytes"},
                     {d + "missing.cif", kNone},
                     {d + "p.cif", "not a regular file"},
                     {d + "tree-link/b.cif", ""},
                     {d + "tree-link/sub/a.cif.gz", ""},
                     {"", kNone},
                 }));
}

TEST(CollectionItems, NoInputsGiveNoItems) {
  CollectionItems items;
  EXPECT_EQ(items_of(items), Items{});
}

}  // namespace
}  // namespace cifsum
