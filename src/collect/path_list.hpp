// A list of paths read from a descriptor as it comes (a file, standard
// input, a pipe from find), not all of it first: one path per line, or,
// as `find -print0` writes them, separated by NUL.
//
// - Lines end in LF. A CR just before the LF is dropped, so that a list
//   written on Windows names its files; a name that really ends in CR is
//   listed with NUL separators.
// - With NUL separators every other byte, CR and LF included, is the name's.
// - Empty entries are skipped; a last entry without its separator counts.
// - An entry that cannot be a path is yielded as a failure: one longer
//   than 4096 bytes (the system's limit of a path; its rest is skipped
//   unread into memory), one that holds a NUL byte (LF lists only).
// - A read error ends the list with a failure naming the list.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "collect/collection_item.hpp"

namespace cifsum {

class PathList {
 public:
  enum class Separator : char { kLineFeed = '\n', kNul = '\0' };
  // Reads from `fd`, which stays open and the caller's; `name` names the
  // list in a failure ("standard input", the list file's path).
  PathList(int fd, Separator separator, std::string name);

  // The next entry into `item`: a path to take, or a failure; false at the
  // end of the list.
  bool next(CollectionItem& item);

  // Longer entries cannot be paths.
  static constexpr std::size_t kMaxPathBytes = 4096;

 private:
  // Refills the buffer; false at the end of the input or on an error.
  bool fill_();

  int fd_;
  char separator_;
  std::string name_;
  std::unique_ptr<char[]> buffer_;
  std::size_t start_ = 0;  // of the bytes not yet taken
  std::size_t end_ = 0;    // of the bytes read
  bool ended_ = false;     // the input is done (or failed)
  int error_ = 0;          // errno of a failed read, once
};

}  // namespace cifsum
