// The CIF reader: copies a CIF into a line store, indexes one data block at
// a time and hands out its items by data name, loops row by row and text
// fields line by line. One object holds all of its state; nothing is shared
// between readers.
#pragma once

#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cif/reader_state.hpp"
#include "common/fixed_text.hpp"
#include "common/log.hpp"

namespace cifsum {

// A file that exists but cannot be read. The run stops on it.
class FileError : public std::runtime_error {
 public:
  FileError(std::string file, std::string reason)
      : std::runtime_error(file + ": " + reason), file_(std::move(file)), reason_(std::move(reason)) {}
  [[nodiscard]] const std::string& file() const { return file_; }
  [[nodiscard]] const std::string& reason() const { return reason_; }

 private:
  std::string file_;
  std::string reason_;
};

// A data name as item access compares it: the first 32 characters of
// lower_name_(name) and their digest. Made once, looked up many times.
class ItemName {
 public:
  explicit ItemName(std::string_view name);
  // A key that is already lowered, taken as it stands.
  static ItemName from_key(const NameText& key) { return ItemName(key, name_digest(key)); }
  [[nodiscard]] const NameText& key() const { return key_; }
  [[nodiscard]] std::uint64_t digest() const { return digest_; }

 private:
  ItemName(const NameText& key, std::uint64_t digest) : key_(key), digest_(digest) {}
  NameText key_;
  std::uint64_t digest_;
};

class CifReader {
 public:
  // Messages go to `sinks`; the one line that get_char_ writes for a text
  // field goes to `summary`. File names are taken relative to `directory`
  // (the working directory when empty).
  CifReader(Sinks sinks, std::ostream& summary, std::filesystem::path directory = {});

  // Loads the CIF named `name` into the line store. False, and nothing
  // else changed, when no such file exists; throws FileError when it exists
  // but cannot be read.
  bool open_(std::string_view name);
  // Loads `bytes` as if they were the content of a CIF named `name`.
  void open_text_(std::string_view name, std::string_view bytes);

  // Makes line current_line + 1 current in the line buffer. False ("fini")
  // when it lies past the end line.
  bool read_line_();
  // The context line (console only), then " " + message on both sinks.
  void report_error_(std::string_view message);

  // Reads the next token into the token fields of the state.
  void scan_token_();
  // Sets numeric_value, uncertainty and token_type from the token buffer.
  void convert_number_();

  // Finds and indexes the next data block. False when there is none left.
  bool next_block_();

  // Lower-cases `name` up to its first blank, cut or padded to 80.
  static LineText lower_name_(std::string_view name);
  // Loads the value of `name` (32 characters, lower-cased) into the token fields.
  void find_item_(const NameText& name);
  void find_item_(const ItemName& name);
  // True when the item is a number; `uncertainty` is set only when it carried one.
  bool get_number_(const ItemName& name, float& value, float& uncertainty);
  bool get_number_(std::string_view name, float& value, float& uncertainty) {
    return get_number_(ItemName(name), value, uncertainty);
  }
  // True when the item is a character string or a text field; `text` is
  // assigned in every case (cut or blank-padded to its length).
  bool get_char_(const ItemName& name, char* text, std::size_t text_length);
  template <std::size_t N>
  bool get_char_(const ItemName& name, FixedText<N>& text) {
    return get_char_(name, text.data(), N);
  }
  template <std::size_t N>
  bool get_char_(std::string_view name, FixedText<N>& text) {
    return get_char_(ItemName(name), text.data(), N);
  }

  // True when `name` belongs to the loop now being read, so that the
  // more-packets flag speaks of its rows.
  [[nodiscard]] bool reads_loop_of_(const ItemName& name) const;
  [[nodiscard]] bool reads_loop_of_(std::string_view name) const { return reads_loop_of_(ItemName(name)); }

  [[nodiscard]] bool more_packets() const { return items_.more_packets; }
  [[nodiscard]] bool text_continues() const { return items_.text_continues; }
  [[nodiscard]] const NameText& block_name() const { return state_.block_name; }
  CapturedBibliography& captures() { return captures_; }
  [[nodiscard]] const CapturedBibliography& captures() const { return captures_; }

  // For tests and tools: the raw state.
  ReaderState& state() { return state_; }
  [[nodiscard]] const ReaderState& state() const { return state_; }
  [[nodiscard]] const BlockIndex& index() const { return index_; }
  [[nodiscard]] const ItemAccessState& items() const { return items_; }
  [[nodiscard]] const LineStore& store() const { return store_; }

 private:
  void reset_for_open_(std::string_view name);
  void run_captures_(int line_number);
  void capture_single_value_(int line_number, char* buffer, std::size_t capacity,
                             char* previous_copy);
  void capture_authors_(int line_number);

  void set_token_(int start, int end);
  void count_plain_value_lines_(int& loop_values);

  // Block index steps.
  bool skip_text_field_();
  void close_loop_(int& loop_names, int& loop_values, int loop_count);
  void add_name_(bool loop_header, int& loop_names, int loop_count);
  void record_value_(int& loop_names, int& loop_values, int& start_line, int& start_column);

  // Item access steps.
  [[nodiscard]] int lookup_name_(const NameText& name, std::uint64_t digest) const;
  void start_loop_(int loop_number, int name_index);
  void read_packet_();
  void read_next_packet_();
  void take_packet_value_(int name_index);
  void deliver_value_(int first_column, int length, TokenType type);
  void set_null_();
  void make_line_current_(int line_number);

  Sinks sinks_;
  std::ostream& summary_;
  std::filesystem::path directory_;
  LineStore store_;
  ReaderState state_;
  CapturedBibliography captures_;
  BlockIndex index_;
  ItemAccessState items_;
};

}  // namespace cifsum
