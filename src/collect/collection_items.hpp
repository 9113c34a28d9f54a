// The operands of a run and the lists of paths it is given, as one ordered
// stream of items, which the run reads one after another:
//   - a path that is a file (or a link to one) is itself an item, whatever
//     its name;
//   - a directory (or a link to one) is walked (TreeWalk): its CIFs, in
//     byte order of their paths;
//   - a path that does not exist, or is neither (a FIFO, a device), is a
//     failure: "No such file or directory", "not a regular file". Nothing
//     is opened here but directories.
// A list (PathList) adds each of its paths as if it were an operand, in
// its place: a listed directory is walked too, so a list made by
// `find DIR -print0` without a name test would give its files twice.
// Inputs are taken in the order they are added.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "collect/collection_item.hpp"
#include "collect/path_list.hpp"
#include "collect/tree_walk.hpp"

namespace cifsum {

class CollectionItems {
 public:
  void add_path(std::string path);
  // The list is read from `fd` (which must stay open until the list is
  // done) when its turn comes.
  void add_list(int fd, PathList::Separator separator, std::string name);

  // The next item into `item`; false when every input is done.
  bool next(CollectionItem& item);

 private:
  struct Input {
    std::string path;  // an operand, or the name of a list
    std::optional<PathList> list;
  };
  // The item `path` gives, or false when it is a directory whose walk has begun.
  bool take_path_(std::string path, CollectionItem& item);

  std::deque<Input> inputs_;      // not yet begun
  std::optional<PathList> list_;  // the list being read
  std::optional<TreeWalk> walk_;  // the directory being walked
};

}  // namespace cifsum
