#include "collect/path_list.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "collect/collect_reasons.hpp"
#include "common/file_error.hpp"

namespace cifsum {
namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 16;

// An entry with a NUL shown as "\0": it names no file, only the report.
std::string shown(const std::string& entry) {
  std::string text;
  for (const char c : entry) {
    if (c == '\0') {
      text += "\\0";
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace

PathList::PathList(int fd, Separator separator, std::string name)
    : fd_(fd),
      separator_(static_cast<char>(separator)),
      name_(std::move(name)),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

bool PathList::fill_() {
  if (ended_) return false;
  start_ = 0;
  end_ = 0;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.get(), kBufferSize);
    if (got > 0) {
      end_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    ended_ = true;
    if (got < 0) error_ = errno;
    return false;
  }
}

bool PathList::next(CollectionItem& item) {
  for (;;) {
    std::string entry;
    bool too_long = false;
    bool found_end = false;  // the separator, or the end of the input after some bytes
    while (!found_end) {
      if (start_ == end_ && !fill_()) break;
      const char* from = buffer_.get() + start_;
      const char* stop = static_cast<const char*>(std::memchr(from, separator_, end_ - start_));
      const std::size_t length =
          stop != nullptr ? static_cast<std::size_t>(stop - from) : end_ - start_;
      if (!too_long) {
        const std::size_t kept = std::min(length, kMaxPathBytes + 1 - entry.size());
        entry.append(from, kept);
        too_long = entry.size() > kMaxPathBytes;
      }
      start_ += length;
      if (stop != nullptr) {
        ++start_;
        found_end = true;
      }
    }
    // A failed read ends the list; an entry it cut short is not taken.
    if (error_ != 0) {
      item = {name_, system_reason(error_)};
      error_ = 0;
      return true;
    }
    if (!found_end && entry.empty()) return false;
    if (separator_ == '\n' && !entry.empty() && entry.back() == '\r') entry.pop_back();
    if (entry.empty()) continue;
    if (too_long) {
      entry.resize(kMaxPathBytes);
      item = {std::move(entry), std::string(collect_reasons::kNameTooLong)};
    } else if (entry.find('\0') != std::string::npos) {
      item = {shown(entry), std::string(collect_reasons::kNameHoldsNul)};
    } else {
      item = {std::move(entry), {}};
    }
    return true;
  }
}

}  // namespace cifsum
