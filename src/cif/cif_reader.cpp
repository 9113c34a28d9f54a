// Opening a CIF, fetching its lines and reporting what is wrong with it.
#include "cif/cif_reader.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cif/reader_messages.hpp"
#include "common/fixed_format.hpp"

namespace cifsum {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

CifReader::CifReader(Sinks sinks, std::filesystem::path directory, LineHook* hook)
    : sinks_(sinks), directory_(std::move(directory)), hook_(hook) {}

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
  state_.columns = line_classes(kBlankLine.data(), 0);
  state_.columns_known = true;
  state_.next_line_with_columns = 0;
  state_.held_line = 0;
  store_.clear();
}

bool CifReader::open_(std::string_view name) {
  reset_for_open_(name);
  const std::string trimmed(state_.file_name.trimmed());
  const std::filesystem::path path = directory_ / trimmed;
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw FileError(trimmed, system_reason(errno));
  }
  // Read in large pieces straight into the store, no stdio copy in between.
  // A file of more than one piece is asked for its size once, so that the
  // store takes it without growing piece by piece.
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  for (bool first = true;; first = false) {
    char* room = store_.room(LineStore::kReadSize);
    const std::size_t n = std::fread(room, 1, LineStore::kReadSize, file.get());
    store_.commit(n);
    if (first && n == LineStore::kReadSize) {
      std::error_code unknown;
      const std::uintmax_t size = std::filesystem::file_size(path, unknown);
      if (!unknown) store_.reserve(static_cast<std::size_t>(size));
    }
    if (n < LineStore::kReadSize) {
      if (std::ferror(file.get()) != 0) {
        throw FileError(trimmed, system_reason(errno));
      }
      break;
    }
  }
  store_.finish();
  return true;
}

void CifReader::open_text_(std::string_view name, std::string_view bytes) {
  reset_for_open_(name);
  if (!bytes.empty()) std::memcpy(store_.room(bytes.size()), bytes.data(), bytes.size());
  store_.commit(bytes.size());
  store_.finish();
}

bool CifReader::read_line_() {
  ++state_.current_line;
  if (state_.current_line == state_.held_line) return true;
  if (state_.current_line > state_.end_line || state_.current_line < 1 ||
      state_.current_line > store_.line_count()) {
    return false;
  }
  state_.line_buffer.point_to(store_.record(state_.current_line),
                              store_.length(state_.current_line));
  state_.columns_known = state_.current_line == state_.next_line_with_columns;
  if (state_.columns_known) state_.columns = state_.next_line_columns;
  if (hook_ != nullptr && state_.line_buffer[0] == '_') {
    hook_->data_name_line_read(store_, state_.current_line,
                               std::min(state_.end_line, store_.line_count()));
  }
  state_.column_pointer = 1;
  state_.held_line = state_.current_line;
  return true;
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
  state_.column_pointer = kLineWidth;
}

void CifReader::go_to_line_(int line) { state_.current_line = line - 1; }

void CifReader::rescan_from_(int line, int column) {
  go_to_line_(line);
  (void)read_line_();
  state_.column_pointer = column;
}

void CifReader::report_error_(std::string_view message) {
  if (!state_.block_found_in_file) state_.carried_name_reported = true;
  std::string context(reader_messages::kContextPrefix);
  context.append(state_.file_name.data(), static_cast<std::size_t>(state_.file_name_length));
  context.append(reader_messages::kContextBlock);
  context.append(state_.block_name.trimmed());
  context.append(reader_messages::kContextLine);
  append_integer(context, state_.current_line, 5);
  write_console_line(sinks_.console, context);
  std::string line = " ";
  line.append(message);
  log_message(sinks_, line);
}

}  // namespace cifsum
