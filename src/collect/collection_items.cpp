#include "collect/collection_items.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "common/file_error.hpp"
#include "common/read_reasons.hpp"

namespace cifsum {

void CollectionItems::add_path(std::string path) { inputs_.push_back({std::move(path), {}}); }

void CollectionItems::add_list(int fd, PathList::Separator separator, std::string name) {
  inputs_.push_back({{}, PathList(fd, separator, std::move(name))});
}

bool CollectionItems::take_path_(std::string path, CollectionItem& item) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    const int error = errno;
    item = {std::move(path), system_reason(error)};
  } else if (S_ISDIR(status.st_mode)) {
    walk_.emplace(std::move(path));
    return false;
  } else if (S_ISREG(status.st_mode)) {
    item = {std::move(path), {}};
  } else {
    item = {std::move(path), std::string(read_reasons::kNotRegularFile)};
  }
  return true;
}

bool CollectionItems::next(CollectionItem& item) {
  for (;;) {
    if (walk_) {
      if (walk_->next(item)) return true;
      walk_.reset();
    }
    if (list_) {
      CollectionItem listed;
      if (list_->next(listed)) {
        if (!listed.is_file()) {
          item = std::move(listed);
          return true;
        }
        if (take_path_(std::move(listed.path), item)) return true;
        continue;
      }
      list_.reset();
    }
    if (inputs_.empty()) return false;
    Input input = std::move(inputs_.front());
    inputs_.pop_front();
    if (input.list) {
      list_ = std::move(input.list);
    } else if (take_path_(std::move(input.path), item)) {
      return true;
    }
  }
}

}  // namespace cifsum
