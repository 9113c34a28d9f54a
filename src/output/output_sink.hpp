// Where a text format's bytes go: each CIF's bytes in one write, whole or
// not at all, as the summary file is written.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace cifsum {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;

  // Writes all of `bytes`. On a failure FileError names the sink and the
  // reason, and a file is cut back to where it stood before the call.
  virtual void write_whole(std::string_view bytes) = 0;
  // Everything written through; a file is closed. FileError on a failure.
  virtual void close() = 0;

 protected:
  OutputSink() = default;
};

// A file descriptor: a file made (or emptied) for the run, or standard
// output. Only a regular file can be cut back after a failed write.
class DescriptorSink final : public OutputSink {
 public:
  // `path` is created, or emptied when it exists. FileError names it.
  static std::unique_ptr<DescriptorSink> create(const std::string& path);
  // Descriptor 1, named "standard output"; not closed by close().
  static std::unique_ptr<DescriptorSink> standard_output();

  DescriptorSink(int descriptor, std::string name, bool owned);
  ~DescriptorSink() override;
  DescriptorSink(const DescriptorSink&) = delete;
  DescriptorSink& operator=(const DescriptorSink&) = delete;

  void write_whole(std::string_view bytes) override;
  void close() override;

 private:
  int descriptor_;
  std::string name_;
  bool owned_;            // closed by close()
  long long committed_;   // a regular file's size after the last whole write, else -1
  bool regular_ = false;  // a regular file, which can be cut back
};

// A stream, for tests and callers that hold one. A failed write is
// reported, but what reached the stream stays.
class StreamSink final : public OutputSink {
 public:
  StreamSink(std::ostream& stream, std::string name) : stream_(stream), name_(std::move(name)) {}
  void write_whole(std::string_view bytes) override;
  void close() override;

 private:
  std::ostream& stream_;
  std::string name_;
};

}  // namespace cifsum
