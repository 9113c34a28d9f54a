// The text formats (csv, jsonl): each record becomes a line held with the
// CIF's others, and the CIF's lines go to the sink in one write when the
// CIF ends. The file facts and messages are not written: these formats
// hold records only.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "output/output_sink.hpp"
#include "output/record_output.hpp"

namespace cifsum {

class TextOutput : public RecordOutput {
 public:
  void end_cif(const CifFileFacts& /*file*/, std::span<const CifMessage> /*messages*/) final {
    if (pending_.empty()) return;
    // Emptied, not given up: the next CIF's lines go into the same storage.
    const std::string_view lines = pending_;
    try {
      sink_->write_whole(lines);
    } catch (...) {
      pending_.clear();
      throw;
    }
    pending_.clear();
  }
  void finish() final { sink_->close(); }

 protected:
  explicit TextOutput(std::unique_ptr<OutputSink> sink) : sink_(std::move(sink)) {}
  std::string& pending() { return pending_; }
  OutputSink& sink() { return *sink_; }

 private:
  std::unique_ptr<OutputSink> sink_;
  std::string pending_;  // the lines of the CIF being written
};

}  // namespace cifsum
