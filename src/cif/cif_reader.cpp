// Opening a CIF, fetching its lines and reporting what is wrong with it.
#include "cif/cif_reader.hpp"

#include <cstring>
#include <string>

#include "cif/reader_messages.hpp"
#include "common/fixed_format.hpp"

namespace cifsum {
namespace {

// The line store as the place a source reads a file into; the read gate
// is told the file's size before a byte of it is read.
class StoreSink final : public ByteSink {
 public:
  StoreSink(LineStore& store, const std::function<void(std::size_t)>& gate)
      : store_(store), gate_(gate) {}
  void expect(std::size_t bytes) override {
    if (gate_) gate_(bytes);
  }
  char* room(std::size_t bytes) override { return store_.room(bytes); }
  void commit(std::size_t bytes) override { store_.commit(bytes); }

 private:
  LineStore& store_;
  const std::function<void(std::size_t)>& gate_;
};

}  // namespace

CifReader::CifReader(Sinks sinks, std::filesystem::path directory, LineHook* hook,
                     FileSource* source, ReaderOptions options)
    : sinks_(sinks),
      directory_(directory),
      hook_(hook),
      source_(source),
      store_(options.wide_lines) {}

void CifReader::reset_for_open_(std::string_view name) {
  state_.column_pointer = kLineWidth;
  state_.end_line = 0;
  state_.file_name = name;
  state_.file_name_length = state_.file_name.length();
  state_.last_block_line = 0;
  state_.last_block_column = 0;
  state_.block_found_in_file = false;
  state_.carried_name_reported = false;
  // The held line points into the store that is about to be replaced.
  state_.line_buffer.point_to(kBlankLine.data(), 0);
  state_.columns = LineClasses();
  state_.column_state = ColumnState::kMasks;
  state_.held_line = 0;
  state_.file_size = -1;
  state_.modified = -1;
  store_.clear();
}

// The file is opened by the name as given, not by the copy of it cut to 80
// characters that reports show: a path may be longer.
bool CifReader::open_(std::string_view name) {
  return open_(name, FileSource::kWorkingDirectory, directory_.of(name));
}

bool CifReader::open_(std::string_view name, int directory, const std::string& name_in_directory) {
  reset_for_open_(name);
  StoreSink sink(store_, read_gate_);
  FileSource& source = source_ != nullptr ? *source_ : default_source_;
  const SourceResult result = source.read(name_in_directory, sink, directory);
  switch (result.kind) {
    case SourceResult::Kind::kMissing:
      return false;
    case SourceResult::Kind::kFailed:
      store_.clear();  // nothing of a file that is not read is used
      throw FileError(std::string(name), result.reason);
    case SourceResult::Kind::kRead:
      break;
  }
  state_.file_size = result.file_size;
  state_.modified = result.modified;
  store_.finish();
  return true;
}

void CifReader::open_text_(std::string_view name, std::string_view bytes) {
  reset_for_open_(name);
  if (!bytes.empty()) std::memcpy(store_.room(bytes.size()), bytes.data(), bytes.size());
  store_.commit(bytes.size());
  store_.finish();
}

void CifReader::release_memory_above_(std::size_t bytes) {
  // Nothing may point into the store once it is gone.
  state_.line_buffer.point_to(kBlankLine.data(), 0);
  state_.held_line = 0;
  state_.end_line = 0;
  store_.release_above(bytes);
}

void CifReader::begin_scan_(int last_line) {
  state_.current_line = 0;
  state_.end_line = last_line;
  state_.held_line = 0;
  // Past the line in the buffer, so that the first scan fetches a new line.
  state_.column_pointer = state_.line_buffer.width();
}

void CifReader::go_to_line_(int line) { state_.current_line = line - 1; }

void CifReader::rescan_from_(int line, int column) {
  go_to_line_(line);
  (void)read_line_();
  state_.column_pointer = column;
}

void CifReader::report_error_(std::string_view message) {
  if (quiet_) return;
  if (!state_.block_found_in_file) state_.carried_name_reported = true;
  if (sinks_.to_console) write_context_line_();
  log_message(sinks_, {" ", message});
}

void CifReader::write_context_line_() {
  const std::string line_number = format_integer(state_.current_line, 5);
  write_console_line(sinks_.console,
                     {reader_messages::kContextPrefix,
                      {state_.file_name.data(), static_cast<std::size_t>(state_.file_name_length)},
                      reader_messages::kContextBlock,
                      state_.block_name.trimmed(),
                      reader_messages::kContextLine,
                      line_number});
}

}  // namespace cifsum
