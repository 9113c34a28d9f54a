#include "collect/tree_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "collect/cif_names.hpp"
#include "common/file_error.hpp"
#include "common/read_reasons.hpp"

namespace cifsum {
namespace {

// Closes the directory stream it holds when it goes.
class DirectoryStream {
 public:
  explicit DirectoryStream(DIR* stream) : stream_(stream) {}
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;
  ~DirectoryStream() {
    if (stream_ != nullptr) (void)::closedir(stream_);
  }
  [[nodiscard]] DIR* get() const { return stream_; }

 private:
  DIR* stream_;
};

unsigned char type_of_mode(mode_t mode) {
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISREG(mode)) return DT_REG;
  if (S_ISLNK(mode)) return DT_LNK;
  return DT_UNKNOWN;  // a FIFO, a device, a socket: the same to the walk
}

std::string joined(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path.append(name);
  return path;
}

}  // namespace

// What a directory's listing says of the PDFs in it: the names of the
// entries that end in ".pdf", and of those a link (whose target may be
// missing, which only a look at it tells).
class ListedPdfs {
 public:
  void note(std::string_view name, unsigned char type) {
    if (!name.ends_with(".pdf")) return;
    (type == DT_LNK ? links_ : names_).emplace_back(name);
  }
  void sort() {
    std::sort(names_.begin(), names_.end());
    std::sort(links_.begin(), links_.end());
  }
  // As a look at the PDF of `cif_name` would find it: there (any entry that
  // is not a link), not there, or none for a link.
  [[nodiscard]] std::optional<bool> beside(std::string_view cif_name) const {
    const std::string pdf = pdf_companion_of(cif_name);
    if (std::binary_search(links_.begin(), links_.end(), pdf)) return std::nullopt;
    return std::binary_search(names_.begin(), names_.end(), pdf);
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::string> links_;
};

// What an entry of the directory open as `fd` is to the walk, noting the
// PDFs among them; none for an entry the walk passes by.
std::optional<TreeWalk::Kind> TreeWalk::kind_of_(int fd, const dirent& entry, int& error,
                                                 ListedPdfs& pdfs) {
  const std::string_view name(entry.d_name);
  unsigned char type = entry.d_type;
  struct stat status {};
  if (type == DT_UNKNOWN) {  // file systems that do not say
    if (::fstatat(fd, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
      type = type_of_mode(status.st_mode);
    } else {
      error = errno;
    }
  }
  if (error == 0) pdfs.note(name, type);
  if (type == DT_DIR) {
    if (name.front() == '.') return std::nullopt;
    return Kind::kDirectory;
  }
  if (!is_cif_name(name)) return std::nullopt;
  if (error != 0) return Kind::kFailed;
  if (type == DT_REG) return Kind::kFile;
  if (type != DT_LNK) return Kind::kNotRegular;
  // What the link leads to; a directory is not followed.
  if (::fstatat(fd, entry.d_name, &status, 0) != 0) {
    error = errno;
    return Kind::kFailed;
  }
  if (S_ISDIR(status.st_mode)) return std::nullopt;
  return S_ISREG(status.st_mode) ? Kind::kFile : Kind::kNotRegular;
}

void TreeWalk::sort_entries_(Level& level) {
  // Byte order of the full paths: a directory's name is compared as if it
  // ended in "/", so "a.cif" comes before the directory "a" ("a/x.cif"),
  // and the directory "a" before "a0.cif".
  std::sort(level.entries.begin(), level.entries.end(), [&level](const Entry& a, const Entry& b) {
    const std::string_view name_a = level.name(a);
    const std::string_view name_b = level.name(b);
    const std::size_t shorter = std::min(name_a.size(), name_b.size());
    const int order = std::memcmp(name_a.data(), name_b.data(), shorter);
    if (order != 0) return order < 0;
    // One name begins the other: what follows it decides (-1: nothing).
    const auto after = [shorter](std::string_view name, const Entry& e) {
      if (name.size() > shorter) return static_cast<int>(static_cast<unsigned char>(name[shorter]));
      return e.kind == Kind::kDirectory ? int{'/'} : -1;
    };
    return after(name_a, a) < after(name_b, b);
  });
}

bool TreeWalk::descend_(std::string path, bool follow, CollectionItem& item) {
  // O_NOFOLLOW below the top: a directory that became a link since it was
  // listed is not entered. O_NONBLOCK, though a directory never waits:
  // the open of anything else fails on O_DIRECTORY before it is opened.
  const int flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
  const int fd = ::open(path.c_str(), flags);
  DirectoryStream stream(fd >= 0 ? ::fdopendir(fd) : nullptr);
  if (stream.get() == nullptr) {
    const int error = errno;
    if (fd >= 0) (void)::close(fd);
    item = {std::move(path), system_reason(error)};
    return false;
  }
  Level level;
  level.path = std::move(path);
  ListedPdfs pdfs;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(stream.get());
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    int error = 0;
    const std::optional<Kind> kind = kind_of_(fd, *entry, error, pdfs);
    if (!kind) continue;
    level.entries.push_back(
        {level.names.size(), static_cast<std::uint16_t>(name.size()), *kind, error});
    level.names.append(name);
  }
  if (errno != 0) {
    item = {std::move(level.path), system_reason(errno)};
    return false;
  }
  // Each CIF's PDF as the listing has it: no look at it for each CIF.
  pdfs.sort();
  for (Entry& entry : level.entries) {
    if (entry.kind == Kind::kFile) entry.pdf_beside = pdfs.beside(level.name(entry));
  }
  sort_entries_(level);
  levels_.push_back(std::move(level));
  return true;
}

bool TreeWalk::next(CollectionItem& item) {
  if (!started_) {
    started_ = true;
    if (!descend_(top_, true, item)) return true;
  }
  while (!levels_.empty()) {
    Level& level = levels_.back();
    if (level.next == level.entries.size()) {
      levels_.pop_back();
      continue;
    }
    const Entry entry = level.entries[level.next++];
    std::string path = joined(level.path, level.name(entry));
    switch (entry.kind) {
      case Kind::kDirectory:
        if (!descend_(std::move(path), false, item)) return true;
        break;
      case Kind::kFile:
        item = {std::move(path), {}, entry.pdf_beside};
        return true;
      case Kind::kNotRegular:
        item = {std::move(path), std::string(read_reasons::kNotRegularFile)};
        return true;
      case Kind::kFailed:
        item = {std::move(path), system_reason(entry.error)};
        return true;
    }
  }
  return false;
}

}  // namespace cifsum
