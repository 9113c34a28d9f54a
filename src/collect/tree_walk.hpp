// The CIFs under a directory, as one small iterator:
//   for (const CollectionItem& item : TreeWalk("cif/")) ...
// yields, at any depth, the entries whose names end in ".cif" or ".cif.gz"
// (any case), in byte order of their full paths (so the COD tree
// cif/1/00/00/1000000.cif comes in number order).
//
// - Directories whose names begin with "." are skipped; files are not.
// - A symbolic link to a file is followed (the path yielded is the
//   link's); a symbolic link to a directory is not, whatever its name.
// - Only directories are opened, and never in a way that waits. An entry
//   named like a CIF that is not a regular file (after following a link):
//   a FIFO, a device, a socket, is yielded as a failure, "not a regular
//   file", without being opened; a link that leads nowhere, with the
//   system's reason.
// - A directory that cannot be read is yielded as a failure with the
//   system's reason, and the walk goes on after it.
//
// Memory: one sorted listing per level of the descent (the CIFs and the
// directories of each directory being walked), not the whole tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "collect/collection_item.hpp"

struct dirent;

namespace cifsum {

class ListedPdfs;

class TreeWalk {
 public:
  // `top` is walked whatever it is called (it may be a link to a
  // directory); its own failure, when it cannot be read, is the one item.
  explicit TreeWalk(std::string top) : top_(std::move(top)) {}

  // The next item into `item`; false when the walk is done.
  bool next(CollectionItem& item);

  class Iterator {
   public:
    using value_type = CollectionItem;
    using difference_type = std::ptrdiff_t;
    Iterator() = default;
    explicit Iterator(TreeWalk* walk) : walk_(walk) { ++*this; }
    const CollectionItem& operator*() const { return item_; }
    const CollectionItem* operator->() const { return &item_; }
    Iterator& operator++() {
      if (walk_ != nullptr && !walk_->next(item_)) walk_ = nullptr;
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(const Iterator& other) const { return walk_ == other.walk_; }

   private:
    TreeWalk* walk_ = nullptr;  // null at the end
    CollectionItem item_;
  };
  Iterator begin() { return Iterator(this); }
  static Iterator end() { return {}; }

 private:
  enum class Kind : std::uint8_t { kDirectory, kFile, kNotRegular, kFailed };
  struct Entry {
    std::size_t name_at;  // in Level::names
    std::uint16_t name_size;
    Kind kind;
    int error;                                      // kFailed: errno of the look at it
    std::optional<bool> pdf_beside = std::nullopt;  // kFile: its PDF is listed beside it; none: ask
  };
  // A directory being walked: its path and its entries that matter, sorted.
  struct Level {
    std::string path;
    std::string names;  // the entries' names, one after another
    std::vector<Entry> entries;
    std::size_t next = 0;  // the entry to take next
    [[nodiscard]] std::string_view name(const Entry& entry) const {
      return std::string_view(names).substr(entry.name_at, entry.name_size);
    }
  };

  // Lists the directory `path` as a new level; false, with `item` its
  // failure, when it cannot be read. `follow` lets `path` be a link.
  bool descend_(std::string path, bool follow, CollectionItem& item);
  static std::optional<Kind> kind_of_(int fd, const dirent& entry, int& error, ListedPdfs& pdfs);
  static void sort_entries_(Level& level);

  std::string top_;
  bool started_ = false;
  std::vector<Level> levels_;  // the descent, the top first
};

}  // namespace cifsum
