/*
 * Checks how a directory and a file name are joined into one path string, comparing each result
 * both with a literal and with what std::filesystem makes of the pair.
 */
#include "common/directory_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace cifsum {
namespace {

// The joined text must be what std::filesystem's "/" makes of the same pair.
TEST(DirectoryPath, JoinsAsFilesystemPathDoes) {
  struct Case {
    const char* directory;
    const char* name;
    const char* expected;
  };
  // A slash is added only when the directory is neither empty nor already ends in one; an absolute
  // name replaces the directory altogether.
  const Case cases[] = {
      {"", "1234567.cif", "1234567.cif"},
      {"run", "1234567.cif", "run/1234567.cif"},
      {"run/", "1234567.pdf", "run/1234567.pdf"},
      {"/", "1234567.cif", "/1234567.cif"},
      {"/data/cod", "1234567.cif", "/data/cod/1234567.cif"},
      {"a b//", "x.cif", "a b//x.cif"},
      {"run", "/elsewhere/x.cif", "/elsewhere/x.cif"},
      {".", "x.cif", "./x.cif"},
  };
  for (const Case& c : cases) {
    const std::string joined = DirectoryPath(c.directory).of(c.name);
    EXPECT_EQ(joined, c.expected) << c.directory << " + " << c.name;
    EXPECT_EQ(joined, (std::filesystem::path(c.directory) / c.name).native())
        << c.directory << " + " << c.name;
  }
}

}  // namespace
}  // namespace cifsum
