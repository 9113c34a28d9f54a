// A stream buffer that writes to a file descriptor (standard output) and
// remembers why a write failed, so that the run can report the system's
// reason when it checks, however long after the write that was. Once a
// write has failed, further output is dropped.
#pragma once

#include <cstddef>
#include <streambuf>
#include <vector>

namespace cifsum {

class DescriptorBuffer final : public std::streambuf {
 public:
  // `error`, when not 0, is a failure known before any write (a descriptor
  // that was closed).
  explicit DescriptorBuffer(int descriptor, int error = 0, std::size_t capacity = 16384);
  ~DescriptorBuffer() override;
  DescriptorBuffer(const DescriptorBuffer&) = delete;
  DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

  // The errno of the first failed write, 0 while none has failed.
  [[nodiscard]] int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;
  std::streamsize xsputn(const char* text, std::streamsize n) override;

 private:
  bool drain();

  int descriptor_;
  int error_;
  std::vector<char> held_;
};

}  // namespace cifsum
