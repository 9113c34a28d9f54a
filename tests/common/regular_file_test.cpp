// Reading one named file safely: what is read, what is refused without a
// read (and without waiting), and the limit on its size, also when the
// file grows while it is read.
#include "common/regular_file.hpp"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/string_sink.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::StringSink;
using testing::TempDir;
using testing::write_file;
namespace fs = std::filesystem;

constexpr std::size_t kSmallLimit = 16;

// Binds a Unix socket at `path`; the descriptor stays open for the test.
int bind_socket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return fd;
}

struct Case {
  const char* what;
  std::function<fs::path(const TempDir&)> make;  // the path to read
  std::size_t limit;
  SourceResult::Kind kind;
  std::string reason;  // kFailed
  std::string bytes;   // kRead
};

SourceResult::Kind constexpr kRead = SourceResult::Kind::kRead;
SourceResult::Kind constexpr kMissing = SourceResult::Kind::kMissing;
SourceResult::Kind constexpr kFailed = SourceResult::Kind::kFailed;

TEST(RegularFile, ReadsRegularFilesAndRefusesEverythingElseWithoutWaiting) {
  const std::string kNotRegular = "not a regular file";
  std::vector<int> sockets;
  const std::vector<Case> cases = {
      {"a file",
       [](const TempDir& d) {
         write_file(d / "a.cif", "data_x\n_a 1\n");
         return d / "a.cif";
       },
       kMaxFileBytes, kRead, "", "data_x\n_a 1\n"},
      {"an empty file",
       [](const TempDir& d) {
         write_file(d / "e.cif", "");
         return d / "e.cif";
       },
       kMaxFileBytes, kRead, "", ""},
      {"a file of exactly the limit",
       [](const TempDir& d) {
         write_file(d / "l.cif", std::string(kSmallLimit, 'x'));
         return d / "l.cif";
       },
       kSmallLimit, kRead, "", std::string(kSmallLimit, 'x')},
      {"a link to a file",
       [](const TempDir& d) {
         write_file(d / "t.txt", "linked");
         fs::create_symlink(d / "t.txt", d / "k.cif");
         return d / "k.cif";
       },
       kMaxFileBytes, kRead, "", "linked"},
      {"no such file", [](const TempDir& d) { return d / "none.cif"; }, kMaxFileBytes, kMissing, "",
       ""},
      {"a name under a file",
       [](const TempDir& d) {
         write_file(d / "f", "");
         return d / "f" / "x.cif";
       },
       kMaxFileBytes, kMissing, "", ""},
      {"a link that leads nowhere",
       [](const TempDir& d) {
         fs::create_symlink(d / "gone", d / "n.cif");
         return d / "n.cif";
       },
       kMaxFileBytes, kMissing, "", ""},
      {"a directory",
       [](const TempDir& d) {
         fs::create_directory(d / "d.cif");
         return d / "d.cif";
       },
       kMaxFileBytes, kFailed, kNotRegular, ""},
      {"a link to a directory",
       [](const TempDir& d) {
         fs::create_directory(d / "d");
         fs::create_symlink(d / "d", d / "ld.cif");
         return d / "ld.cif";
       },
       kMaxFileBytes, kFailed, kNotRegular, ""},
      // With no writer, an open that could wait would wait for good.
      {"a FIFO with no writer",
       [](const TempDir& d) {
         EXPECT_EQ(::mkfifo((d / "p.cif").c_str(), 0600), 0);
         return d / "p.cif";
       },
       kMaxFileBytes, kFailed, kNotRegular, ""},
      {"a link to a FIFO",
       [](const TempDir& d) {
         EXPECT_EQ(::mkfifo((d / "p").c_str(), 0600), 0);
         fs::create_symlink(d / "p", d / "lp.cif");
         return d / "lp.cif";
       },
       kMaxFileBytes, kFailed, kNotRegular, ""},
      {"a link to /dev/zero, a device without end",
       [](const TempDir& d) {
         fs::create_symlink("/dev/zero", d / "z.cif");
         return d / "z.cif";
       },
       kMaxFileBytes, kFailed, kNotRegular, ""},
      {"a socket",
       [&sockets](const TempDir& d) {
         sockets.push_back(bind_socket(d / "s.cif"));
         return d / "s.cif";
       },
       kMaxFileBytes, kFailed, kNotRegular, ""},
      {"a file one byte past the limit",
       [](const TempDir& d) {
         write_file(d / "big.cif", std::string(kSmallLimit + 1, 'x'));
         return d / "big.cif";
       },
       kSmallLimit, kFailed, "larger than 16 bytes", ""},
      // Sparse: no byte of it is written, and none may be read.
      {"a sparse file of 1100 MiB",
       [](const TempDir& d) {
         { std::ofstream(d / "sparse.cif").put('x'); }
         fs::resize_file(d / "sparse.cif", std::uintmax_t{1100} << 20);
         return d / "sparse.cif";
       },
       kMaxFileBytes, kFailed, "larger than 1 GiB", ""},
  };
  alarm(20);  // a read that waits ends the test here instead of hanging
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path path = c.make(dir);
    StringSink sink;
    const SourceResult result = read_regular_file(path.string(), sink, c.limit);
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(result.reason, c.reason);
    if (c.kind == kRead) {
      EXPECT_EQ(sink.bytes(), c.bytes);
      EXPECT_EQ(sink.told, std::vector<std::size_t>{c.bytes.size()});
    } else {
      // Refused before a byte is read, so never told a size either.
      EXPECT_EQ(sink.bytes(), "");
      EXPECT_TRUE(sink.told.empty());
    }
  }
  alarm(0);
  for (const int fd : sockets) ::close(fd);
}

TEST(RegularFile, PermissionDeniedGivesTheSystemsReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their permissions";
  TempDir dir;
  write_file(dir / "locked.cif", "data_x\n");
  fs::permissions(dir / "locked.cif", fs::perms::none);
  StringSink sink;
  const SourceResult result = read_regular_file((dir / "locked.cif").string(), sink, kMaxFileBytes);
  EXPECT_EQ(result.kind, kFailed);
  EXPECT_EQ(result.reason, "Permission denied");
}

// The read stops at the size the file had when it was opened. Bytes added
// meanwhile are not read, unless they take it past the limit: then it is
// refused as a file that was larger from the start.
TEST(RegularFile, FileThatGrowsWhileReadStopsAtItsSizeOrIsRefusedPastTheLimit) {
  struct GrowthCase {
    std::size_t added;
    SourceResult::Kind kind;
    std::string reason;
  };
  for (const GrowthCase& c : {GrowthCase{10, kRead, ""}, GrowthCase{40, kRead, ""},
                              GrowthCase{41, kFailed, "larger than 1 KiB"}}) {
    SCOPED_TRACE(c.added);
    TempDir dir;
    const fs::path path = dir / "growing.cif";
    write_file(path, std::string(984, 'a'));
    StringSink sink;
    // Told the size once the file is open: the file grows then.
    sink.on_expect = [&] { std::ofstream(path, std::ios::app) << std::string(c.added, 'b'); };
    const SourceResult result = read_regular_file(path.string(), sink, 1024);
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(result.reason, c.reason);
    if (c.kind == kRead) {
      EXPECT_EQ(sink.bytes(), std::string(984, 'a'));
    }
  }
}

// Files that say they are empty but are not, as those of /proc: read to
// their end in pieces, and no further than the limit.
TEST(RegularFile, FileThatSaysItIsEmptyIsReadToItsEndUpToTheLimit) {
  const fs::path maps = "/proc/self/maps";
  std::error_code error;
  if (!fs::exists(maps, error) || fs::file_size(maps, error) != 0 || error)
    GTEST_SKIP() << "no /proc/self/maps of size 0 here";
  StringSink whole;
  const SourceResult read = read_regular_file(maps.string(), whole, kMaxFileBytes);
  EXPECT_EQ(read.kind, kRead);
  EXPECT_NE(whole.bytes().find('\n'), std::string::npos) << whole.bytes();
  EXPECT_EQ(whole.told, std::vector<std::size_t>{0});
  StringSink cut;
  const SourceResult refused = read_regular_file(maps.string(), cut, kSmallLimit);
  EXPECT_EQ(refused.kind, kFailed);
  EXPECT_EQ(refused.reason, "larger than 16 bytes");
}

TEST(RegularFile, LimitIsNamedInTheLargestWholeUnit) {
  struct NameCase {
    std::size_t limit;
    const char* reason;
  };
  for (const NameCase& c :
       {NameCase{std::size_t{1} << 30, "larger than 1 GiB"},
        NameCase{std::size_t{3} << 20, "larger than 3 MiB"},
        NameCase{(std::size_t{2} << 30) + (std::size_t{1} << 20), "larger than 2049 MiB"},
        NameCase{1024, "larger than 1 KiB"}, NameCase{1536, "larger than 1536 bytes"},
        NameCase{1000, "larger than 1000 bytes"}, NameCase{0, "larger than 0 bytes"}}) {
    EXPECT_EQ(larger_than_reason(c.limit), c.reason) << c.limit;
  }
}

}  // namespace
}  // namespace cifsum
