// The path of a file in the run's directory, as std::filesystem's `/` joins
// a directory and a name, without building and parsing a path object for
// each file: two files are named for every CIF.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cifsum {

class DirectoryPath {
 public:
  DirectoryPath() = default;
  explicit DirectoryPath(const std::filesystem::path& directory) : prefix_(directory.native()) {
    if (!prefix_.empty() && prefix_.back() != '/') prefix_ += '/';
  }

  // `name` in the directory; an absolute name stands for itself.
  [[nodiscard]] std::string of(std::string_view name) const {
    if (!name.empty() && name.front() == '/') return std::string(name);
    std::string path;
    path.reserve(prefix_.size() + name.size());
    path.append(prefix_).append(name);
    return path;
  }

 private:
  std::string prefix_;  // the directory with one "/" after it, or nothing
};

}  // namespace cifsum
