/*
 * Collects output in a fixed block and writes it out when the block is full, on a flush and on
 * destruction. Each way goes through drain, which keeps the first failure in error_ and attempts
 * no write after it. Callers see that failure as eof, -1 or a short count.
 */
#include "driver/descriptor_buffer.hpp"

#include <algorithm>

#include "common/descriptor_io.hpp"

namespace cifsum {

// At least one byte is held, because overflow stores its character right after a drain.
DescriptorBuffer::DescriptorBuffer(int descriptor, int error, std::size_t capacity)
    : descriptor_(descriptor), error_(error), held_(std::max<std::size_t>(capacity, 1)) {
  setp(held_.data(), held_.data() + held_.size());
}

DescriptorBuffer::~DescriptorBuffer() { (void)drain(); }

// Writes out what is held; false once a write has failed.
bool DescriptorBuffer::drain() {
  if (error_ == 0)
    error_ = write_all(descriptor_, {pbase(), static_cast<std::size_t>(pptr() - pbase())});
  // Emptied after a failure too: what was held is discarded, not retried.
  setp(held_.data(), held_.data() + held_.size());
  return error_ == 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int DescriptorBuffer::sync() { return drain() ? 0 : -1; }

std::streamsize DescriptorBuffer::xsputn(const char* text, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    if (pptr() == epptr() && !drain()) return done;
    const std::streamsize room = std::min<std::streamsize>(epptr() - pptr(), n - done);
    std::copy_n(text + done, room, pptr());
    pbump(static_cast<int>(room));
    done += room;
  }
  return done;
}

}  // namespace cifsum
