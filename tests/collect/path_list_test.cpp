// Lists of paths: separators, empty and last entries, CRs, entries that
// cannot be paths, a failing read, and paths taken as they come.
#include "collect/path_list.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::TempDir;
using testing::write_file;
using Items = std::vector<std::pair<std::string, std::string>>;  // path, failure
using Separator = PathList::Separator;

Items items_of(PathList& list) {
  Items items;
  CollectionItem item;
  while (list.next(item)) items.emplace_back(item.path, item.failure);
  return items;
}

Items read_list(const std::string& bytes, Separator separator) {
  TempDir dir;
  write_file(dir / "list", bytes);
  const int fd = ::open((dir / "list").c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  PathList list(fd, separator, "list");
  Items items = items_of(list);
  ::close(fd);
  return items;
}

TEST(PathList, EntriesAreSplitAsTheSeparatorSays) {
  struct Case {
    const char* what;
    std::string bytes;
    Separator separator;
    Items items;
  };
  const std::string long_name(PathList::kMaxPathBytes, 'x');
  const std::string too_long = long_name + "yz";
  // 700 names of 100 bytes: some stand across the end of a buffer's read.
  std::string many;
  Items many_items;
  for (int i = 0; i < 700; ++i) {
    std::string name = std::to_string(1000000 + i) + std::string(93, 'p');
    many += name + "\n";
    many_items.emplace_back(name, "");
  }
  const std::vector<Case> cases = {
      {"lines", "a.cif\nb/c.cif\n", Separator::kLineFeed, {{"a.cif", ""}, {"b/c.cif", ""}}},
      {"a last line without LF", "a\nb", Separator::kLineFeed, {{"a", ""}, {"b", ""}}},
      {"empty lines skipped", "\n\na\n\n\nb\n\n", Separator::kLineFeed, {{"a", ""}, {"b", ""}}},
      {"CR before LF dropped", "a\r\nb\r\n\r\n", Separator::kLineFeed, {{"a", ""}, {"b", ""}}},
      {"other CRs and blanks kept", " a\rb \n", Separator::kLineFeed, {{" a\rb ", ""}}},
      {"nothing", "", Separator::kLineFeed, {}},
      {"NUL separated", std::string("a\0b c\0", 6), Separator::kNul, {{"a", ""}, {"b c", ""}}},
      {"NUL separated, LF and CR in names",
       std::string("a\nb\0c\r\0\0d", 10),
       Separator::kNul,
       {{"a\nb", ""}, {"c\r", ""}, {"d", ""}}},
      {"a NUL in a line",
       std::string("a\0b\nc\n", 6),
       Separator::kLineFeed,
       {{"a\\0b", "name holds a NUL byte"}, {"c", ""}}},
      {"a name as long as a path may be",
       long_name + "\n",
       Separator::kLineFeed,
       {{long_name, ""}}},
      {"a longer one, then the next",
       too_long + "\nc\n",
       Separator::kLineFeed,
       {{long_name, "name longer than 4096 bytes"}, {"c", ""}}},
      {"names across the end of a read", many, Separator::kLineFeed, many_items},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read_list(c.bytes, c.separator), c.items);
  }
}

// A line far longer than a path (16 MiB here) is reported once, its bytes
// skipped as they come over many reads, and the list goes on after it.
TEST(PathList, LineLongerThanAPathIsSkippedAsItIsRead) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::thread writer([write_end = ends[1]] {
    const std::string chunk(std::size_t{1} << 16, 'x');
    for (int i = 0; i < 256; ++i) {
      if (::write(write_end, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size()))
        break;
    }
    (void)::write(write_end, "\nok\n", 4);
    ::close(write_end);
  });
  PathList list(ends[0], Separator::kLineFeed, "standard input");
  const Items items = items_of(list);
  writer.join();
  ::close(ends[0]);
  EXPECT_EQ(items,
            (Items{{std::string(PathList::kMaxPathBytes, 'x'), "name longer than 4096 bytes"},
                   {"ok", ""}}));
}

// Each path comes as soon as its separator has: a list that find is still
// writing is read as it grows.
TEST(PathList, PathComesBeforeTheListEnds) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  PathList list(ends[0], Separator::kNul, "standard input");
  ASSERT_EQ(::write(ends[1], "a.cif\0", 6), 6);
  CollectionItem item;
  alarm(20);  // a reader that waited for the end would wait here for good
  ASSERT_TRUE(list.next(item));
  alarm(0);
  EXPECT_EQ(item.path, "a.cif");
  ASSERT_EQ(::write(ends[1], "b.cif", 5), 5);
  ::close(ends[1]);
  ASSERT_TRUE(list.next(item));
  EXPECT_EQ(item.path, "b.cif");
  EXPECT_FALSE(list.next(item));
  ::close(ends[0]);
}

// A read that fails ends the list with the system's reason, naming it.
TEST(PathList, ReadErrorEndsTheListNamingIt) {
  TempDir dir;
  const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  PathList list(fd, Separator::kLineFeed, "paths.txt");
  EXPECT_EQ(items_of(list), (Items{{"paths.txt", "Is a directory"}}));
  ::close(fd);
}

}  // namespace
}  // namespace cifsum
