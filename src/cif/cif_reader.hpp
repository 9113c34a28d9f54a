// The CIF reader: copies a CIF into a line store, indexes one data block at
// a time and hands out its items by data name, loops row by row and text
// fields line by line. One object holds all of its state; nothing is shared
// between readers.
//
// The operations with a trailing underscore (open_, read_line_, next_block_,
// get_char_, ...) are the reader's steps: each reads and moves the state
// below. The names without one only look at it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "cif/item_name.hpp"
#include "cif/line_hook.hpp"
#include "cif/line_store.hpp"
#include "cif/reader_options.hpp"
#include "cif/reader_state.hpp"
#include "common/directory_path.hpp"
#include "common/file_error.hpp"
#include "common/file_source.hpp"
#include "common/fixed_text.hpp"
#include "common/log.hpp"
#include "common/regular_file.hpp"

namespace cifsum {

class CifReader {
 public:
  // Messages go to `sinks`. File names are taken relative to `directory`
  // (the working directory when empty). `hook`, when given, is told of the
  // lines read and must outlive the reader. Files are read through
  // `source`, which must outlive the reader too; without one, as plain
  // files (RegularFileSource).
  explicit CifReader(Sinks sinks, std::filesystem::path directory = {}, LineHook* hook = nullptr,
                     FileSource* source = nullptr, ReaderOptions options = {});

  // Loads the CIF named `name` into the line store. False, and nothing
  // else changed, when no such file exists; throws FileError, with the
  // source's reason, when it exists but is not read (not a regular file,
  // too large, unreadable).
  bool open_(std::string_view name);
  // The same for a file that is `name_in_directory` in the open directory
  // `directory`; `name` is what reports name it.
  bool open_(std::string_view name, int directory, const std::string& name_in_directory);
  // Loads `bytes` as if they were the content of a CIF named `name`.
  void open_text_(std::string_view name, std::string_view bytes);

  // Makes line current_line + 1 current in the line buffer. False ("fini")
  // when it lies past the end line.
  bool read_line_();
  // The context line (console only), then " " + message on both sinks.
  void report_error_(std::string_view message);

  // Once a file is done: the line store's memory is given back when it holds
  // more than `bytes`. The next open_ reads into fresh memory.
  void release_memory_above_(std::size_t bytes);

  // Reads the next token into the token fields of the state.
  void scan_token_();
  // Sets numeric_value, uncertainty and token_type from the token buffer.
  void convert_number_();

  // Finds and indexes the next data block. False when there is none left.
  bool next_block_();

  // Loads the value of `item` into the token fields.
  void find_item_(const ItemName& item);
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

  // get_char_ that leaves no trace: afterwards the reader stands where it
  // stood (position, held line, loop and text-field state, what each looped
  // name has handed out), no error is reported and the line hook is told
  // nothing. A looped name gives its first packet's value, wherever the
  // block's requests left its loop. For values asked for beside the block's
  // own requests, which must not move what those see or write.
  bool get_char_aside_(const ItemName& name, char* text, std::size_t text_length);
  template <std::size_t N>
  bool get_char_aside_(const ItemName& name, FixedText<N>& text) {
    return get_char_aside_(name, text.data(), N);
  }

  // True when `name` belongs to the loop now being read, so that the
  // more-packets flag speaks of its rows.
  [[nodiscard]] bool reads_loop_of_(const ItemName& name) const;
  [[nodiscard]] bool reads_loop_of_(std::string_view name) const {
    return reads_loop_of_(ItemName(name));
  }
  // True when a lookup of `name` in this block reaches a value, "?"
  // included: the name is indexed, got a value, and lies within the loop
  // and packet tables. A name that reads as absent is not held.
  [[nodiscard]] bool holds(const ItemName& name) const;

  // Positioning in the line store, as the reader's own steps do it.
  // A scan of lines 1..last_line from the start: nothing held, the column
  // pointer at 80, so that the first scan fetches line 1.
  void begin_scan_(int last_line);
  // The next read_line_ asks for `line`. The line held stays held: asking
  // for it again reads nothing.
  void go_to_line_(int line);
  // Makes `line` current and puts the column pointer on `column`, the column
  // before the next token to scan.
  void rescan_from_(int line, int column);

  // The block name is kept from one file to the next: an error reported
  // before the first block of a file names the last block of the file
  // before. A reader that takes files out of order is told that name, and
  // says afterwards whether a report of this file showed it.
  void carry_block_name_(const NameText& name) { state_.block_name = name; }
  [[nodiscard]] bool carried_block_name_reported() const { return state_.carried_name_reported; }

  // Told the size of each file open_ is about to read (0 when the size is
  // not known beforehand, as for a pipe), and may wait before it says go:
  // how a run bounds the bytes it holds at once.
  void set_read_gate(std::function<void(std::size_t)> gate) { read_gate_ = std::move(gate); }

  // On by default. Off, every value of a line of plain values goes through
  // scan_token_ as any other: the two ways must agree, and tests compare them.
  void set_plain_line_shortcuts(bool on) { plain_line_shortcuts_ = on; }

  [[nodiscard]] bool more_packets() const { return items_.more_packets; }
  [[nodiscard]] bool text_continues() const { return items_.text_continues; }
  [[nodiscard]] const NameText& block_name() const { return state_.block_name; }
  [[nodiscard]] const ReaderState& state() const { return state_; }
  [[nodiscard]] const BlockIndex& index() const { return index_; }
  [[nodiscard]] const ItemAccessState& items() const { return items_; }
  [[nodiscard]] const LineStore& store() const { return store_; }

 private:
  void reset_for_open_(std::string_view name);
  // The line on the console that says where report_error_'s message is.
  void write_context_line_();
  // The masks of the line in the buffer, found once: inline where a line
  // was mostly just read; by a call (know_columns_by_call_) where they are
  // mostly known already.
  [[gnu::always_inline]] void know_columns_() {
    if (state_.column_state == ColumnState::kUnknown) find_columns_();
  }
  [[gnu::always_inline]] void know_columns_by_call_() {
    if (state_.column_state == ColumnState::kUnknown) find_columns_apart_();
  }
  void find_columns_();
  [[gnu::noinline]] void find_columns_apart_();
  [[gnu::cold]] void find_long_line_columns_();
  void enter_text_field_();
  int quoted_string_end_(int start);
  void finish_token_(int start, int end, TokenType type);
  void scan_token_by_characters_();
  void set_token_(int start, int end);
  void copy_token_(const char* line, int length, int start, int end);
  // Whether the next line that read_line_ would deliver may be entered as a
  // line of plain values: it is marked so in the line store.
  [[nodiscard]] bool next_line_is_plain_() const {
    const int line = state_.current_line + 1;
    return plain_line_shortcuts_ && line != state_.held_line && line <= state_.end_line &&
           line >= 1 && line <= store_.line_count() && store_.holds_plain_values(line);
  }
  void enter_plain_line_();
  void count_plain_value_lines_(int& loop_values);

  // Block index steps.
  void start_block_pass_();
  bool find_data_token_();
  void index_block_(BlockPass& pass);
  void check_tag_value_(BlockPass& pass, TokenType type);
  bool index_token_(BlockPass& pass, TokenType type);
  bool skip_text_field_();
  void pass_quiet_lines_();
  void close_loop_(BlockPass& pass);
  void add_name_(BlockPass& pass);
  void record_value_(BlockPass& pass);

  // Item access steps.
  [[nodiscard]] int lookup_name_(const NameText& name, std::uint64_t digest) const;
  [[nodiscard]] int find_in_memo_(const NameText& name, std::uint64_t digest) const;
  void start_loop_(int loop_number, int name_index);
  void read_packet_();
  int find_plain_value_();
  bool take_packet_row_();
  [[nodiscard]] PacketValue packet_value_(int j) const;
  bool take_plain_value_(int j, PlainValue& pending);
  void settle_plain_value_(PlainValue& pending);
  void take_packet_value_(int name_index);
  void deliver_value_(int first_column, int length, TokenType type);
  [[gnu::noinline]] void take_next_text_line_();
  void set_null_();

  Sinks sinks_;
  bool quiet_ = false;  // report_error_ writes nothing (get_char_aside_)
  DirectoryPath directory_;
  LineHook* hook_;
  FileSource* source_;  // null: default_source_
  RegularFileSource default_source_;
  std::function<void(std::size_t)> read_gate_;
  bool plain_line_shortcuts_ = true;
  LineStore store_;
  ReaderState state_;
  BlockIndex index_;
  ItemAccessState items_;
};

}  // namespace cifsum

// The per-line and per-token steps, inline.
#include "cif/scanner_steps.hpp"
