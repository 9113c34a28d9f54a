// The files of a collection as the reader gets them: ".gz" names
// decompressed, one member or several, every kind of bad stream refused,
// the output held to the limit however small the file; other names read as
// they are, with the rules of every file.
#include "collect/cif_file_source.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "collect/gzip_maker.hpp"
#include "support/string_sink.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::gzip_of;
using testing::StringSink;
using testing::TempDir;
using testing::write_file;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr auto kRead = SourceResult::Kind::kRead;
constexpr auto kMissing = SourceResult::Kind::kMissing;
constexpr auto kFailed = SourceResult::Kind::kFailed;

const std::string kCif = "data_x\n_cell_length_a 10\n_symmetry_space_group_name_H-M 'P 1'\n";

// Bytes that do not compress.
std::string noise(std::size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

struct Case {
  const char* what;
  std::string name;                   // of the file in the test's folder
  std::function<std::string()> file;  // its bytes
  std::size_t limit;                  // of the source
  SourceResult::Kind kind;
  std::string reason;   // kFailed
  std::string content;  // kRead: what the sink holds
};

TEST(CifFileSource, DecompressesGzipNamesAndRefusesBadStreams) {
  const std::string big(300 * 1024, 'b');
  std::string damaged = gzip_of(kCif + kCif + kCif);
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
  const std::vector<Case> cases = {
      {"one member", "a.cif.gz", [] { return gzip_of(kCif); }, kMaxFileBytes, kRead, "", kCif},
      {"a name in capitals", "A.CIF.GZ", [] { return gzip_of(kCif); }, kMaxFileBytes, kRead, "",
       kCif},
      {"any name ending in .gz", "a.gz", [] { return gzip_of(kCif); }, kMaxFileBytes, kRead, "",
       kCif},
      {"two members, as cat a.gz b.gz makes", "ab.cif.gz",
       [] { return gzip_of(kCif) + gzip_of("data_y\n", 1); }, kMaxFileBytes, kRead, "",
       kCif + "data_y\n"},
      // The trailer gives the last member's size: the first is found larger
      // than the room first given, which grows.
      {"a first member larger than the trailer says", "big.cif.gz",
       [big] { return gzip_of(big) + gzip_of("tail"); }, kMaxFileBytes, kRead, "", big + "tail"},
      {"an empty member", "e.cif.gz", [] { return gzip_of(""); }, kMaxFileBytes, kRead, "", ""},
      {"gzip bytes under a plain name are read as they are", "g.cif", [] { return gzip_of(kCif); },
       kMaxFileBytes, kRead, "", gzip_of(kCif)},
      {"a plain file", "p.cif", [] { return kCif; }, kMaxFileBytes, kRead, "", kCif},
      {"no such file", "none.cif.gz", nullptr, kMaxFileBytes, kMissing, "", ""},
      {"an empty file", "z.cif.gz", [] { return std::string(); }, kMaxFileBytes, kFailed,
       "not a gzip stream", ""},
      {"plain text under a .gz name", "t.cif.gz", [] { return kCif; }, kMaxFileBytes, kFailed,
       "not a gzip stream", ""},
      {"cut in half", "h.cif.gz",
       [] {
         const std::string whole = gzip_of(kCif + kCif);
         return whole.substr(0, whole.size() / 2);
       },
       kMaxFileBytes, kFailed, "damaged or truncated gzip stream", ""},
      {"cut in its trailer", "c.cif.gz",
       [] {
         const std::string whole = gzip_of(kCif);
         return whole.substr(0, whole.size() - 3);
       },
       kMaxFileBytes, kFailed, "damaged or truncated gzip stream", ""},
      {"a byte changed inside", "d.cif.gz", [damaged] { return damaged; }, kMaxFileBytes, kFailed,
       "damaged or truncated gzip stream", ""},
      {"followed by bytes that are no member", "j.cif.gz",
       [] { return gzip_of(kCif) + std::string(512, '\0'); }, kMaxFileBytes, kFailed,
       "damaged or truncated gzip stream", ""},
      {"its content exactly at the limit", "l.cif.gz",
       [] { return gzip_of(std::string(kMiB, 'x')); }, kMiB, kRead, "", std::string(kMiB, 'x')},
      // A few KB that would give far more than the limit: stopped there.
      {"a bomb of one member", "bomb.cif.gz", [] { return gzip_of(std::string(kMiB + 1, '\0')); },
       kMiB, kFailed, "larger than 1 MiB", ""},
      {"a bomb of many small members", "bombs.cif.gz",
       [] {
         const std::string member = gzip_of(std::string(64 * 1024, '\0'));
         std::string stream;
         for (int i = 0; i < 17; ++i) stream += member;
         return stream;
       },
       kMiB, kFailed, "larger than 1 MiB", ""},
      {"a compressed file itself past the limit", "n.cif.gz",
       [] { return gzip_of(noise(2 * 1024)); }, 1024, kFailed, "larger than 1 KiB", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    if (c.file) write_file(dir / c.name, c.file());
    CifFileSource source(c.limit);
    StringSink sink;
    const SourceResult result = source.read((dir / c.name).string(), sink);
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(result.reason, c.reason);
    if (c.kind == kRead) {
      EXPECT_TRUE(sink.bytes() == c.content) << sink.bytes().size() << " bytes";
    }
  }
}

// The sink is told the size before it is written to: for a compressed
// file, the size its trailer gives, held to the limit and to what deflate
// can give for the file's size (1032 bytes for one), so that the trailer
// of a damaged stream cannot claim the whole limit.
// The sink is told of the compressed bytes and of the room given to their
// content: the trailer's size, at least 64 KiB, believed only as far as
// deflate can go, and told again as the room grows past what was told (a
// last member whose trailer says less than the whole stream holds).
TEST(CifFileSource, SinkIsToldWhatTheFileHolds) {
  constexpr std::size_t kFirstRoom = 65536;
  TempDir dir;
  const std::string small = gzip_of(kCif);
  write_file(dir / "a.cif.gz", small);
  const std::string bomb = gzip_of(std::string(2 * kMiB, '\0'));
  write_file(dir / "bomb.cif.gz", bomb);
  std::string claims_4_gib = gzip_of(kCif);
  claims_4_gib.replace(claims_4_gib.size() - 4, 4, "\xff\xff\xff\xff");
  write_file(dir / "claims.cif.gz", claims_4_gib);
  const std::string members = gzip_of(std::string(300000, 'a')) + gzip_of("\n");
  write_file(dir / "members.cif.gz", members);
  struct TellCase {
    const char* name;
    std::size_t limit;
    SourceResult::Kind kind;
    std::vector<std::size_t> told;
  };
  const std::size_t m = members.size();
  for (const TellCase& c :
       {TellCase{"a.cif.gz", kMiB, kRead, {small.size() + kFirstRoom}},
        TellCase{"bomb.cif.gz", kMiB, kFailed, {bomb.size() + kMiB}},
        TellCase{"claims.cif.gz",
                 kMaxFileBytes,
                 kFailed,
                 {claims_4_gib.size() + 1032 * claims_4_gib.size() + kFirstRoom}},
        TellCase{"members.cif.gz",
                 kMiB,
                 kRead,
                 {m + kFirstRoom, m + 2 * kFirstRoom, m + 4 * kFirstRoom, m + 8 * kFirstRoom}}}) {
    SCOPED_TRACE(c.name);
    CifFileSource source(c.limit);
    StringSink sink;
    EXPECT_EQ(source.read((dir / c.name).string(), sink).kind, c.kind);
    EXPECT_EQ(sink.told, c.told);
  }
}

// A .gz that is not a regular file is refused as any other, unopened.
TEST(CifFileSource, FifoNamedLikeACompressedCifIsNotRead) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "p.cif.gz").c_str(), 0600), 0);
  CifFileSource source;
  StringSink sink;
  const SourceResult result = source.read((dir / "p.cif.gz").string(), sink);
  EXPECT_EQ(result.kind, kFailed);
  EXPECT_EQ(result.reason, "not a regular file");
}

// Made by the gzip program, whose header names the file it compressed.
TEST(CifFileSource, StreamOfTheGzipProgramIsRead) {
  if (std::system("command -v gzip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no gzip here";
  TempDir dir;
  write_file(dir / "x.cif", kCif);
  const std::string command = "gzip -9 " + testing::shell_quote((dir / "x.cif").string());
  ASSERT_EQ(std::system(command.c_str()), 0);
  CifFileSource source;
  StringSink sink;
  ASSERT_EQ(source.read((dir / "x.cif.gz").string(), sink).kind, kRead);
  EXPECT_EQ(sink.bytes(), kCif);
}

}  // namespace
}  // namespace cifsum
