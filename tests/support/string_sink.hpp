// A ByteSink in memory for tests: the bytes committed, and what it was
// told to expect, with a hook that runs when it is told.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/file_source.hpp"

namespace cifsum::testing {

class StringSink final : public ByteSink {
 public:
  void expect(std::size_t bytes) override {
    told.push_back(bytes);
    if (on_expect) on_expect();
  }
  char* room(std::size_t bytes) override {
    if (buffer_.size() < size_ + bytes) buffer_.resize(size_ + bytes);
    return buffer_.data() + size_;
  }
  void commit(std::size_t bytes) override { size_ += bytes; }
  [[nodiscard]] std::string bytes() const { return buffer_.substr(0, size_); }

  std::vector<std::size_t> told;    // each expect(), in order
  std::function<void()> on_expect;  // run at each expect(), after it is noted

 private:
  std::string buffer_;
  std::size_t size_ = 0;
};

}  // namespace cifsum::testing
