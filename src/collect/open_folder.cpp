#include "collect/open_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace cifsum {

OpenFolder::~OpenFolder() {
  if (descriptor_ >= 0) (void)::close(descriptor_);
}

OpenFolder::Place OpenFolder::place_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return {AT_FDCWD, path};
  const std::string_view folder(path.data(), slash == 0 ? 1 : slash);
  if (descriptor_ < 0 || folder != path_) {
    if (descriptor_ >= 0) (void)::close(descriptor_);
    path_ = folder;
    // Only a place to open from: no right to read the folder is needed,
    // and nothing is read from it.
    descriptor_ = ::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  // A folder that cannot be opened leaves the open of the whole path to
  // say why.
  if (descriptor_ < 0) return {AT_FDCWD, path};
  return {descriptor_, path.substr(slash + 1)};
}

}  // namespace cifsum
