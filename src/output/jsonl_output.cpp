/*
 * Writes each record as one JSON object on a line of its own, appended to the pending text.
 * for_each_value() drives a JsonObject: its constructor opens the brace, each value method writes
 * its key first, and close() must come last to end object and line. The walk hands over no names,
 * so keys are counted off kRecordColumns and both must keep the same order.
 */
#include "output/jsonl_output.hpp"

#include "output/byte_scan.hpp"
#include "output/number_text.hpp"
#include "output/record_columns.hpp"
#include "output/utf8_text.hpp"

namespace cifsum {
namespace {

// One object: each value after its key, the keys in column order.
class JsonObject {
 public:
  JsonObject(std::string& out, std::string& scratch) : out_(out), scratch_(scratch) { out_ += '{'; }
  void path(std::string_view bytes) {
    key();
    append_json_string(out_, path_as_utf8(bytes, scratch_));
  }
  void text(std::optional<std::string_view> bytes) {
    key();
    if (bytes) {
      append_json_string(out_, text_as_utf8(*bytes, scratch_));
    } else {
      out_.append("null");
    }
  }
  void real(std::optional<float> value) {
    key();
    if (value) {
      append_shortest(out_, *value);
    } else {
      out_.append("null");
    }
  }
  void integer(long long value) {
    key();
    append_count(out_, value);
  }
  void boolean(bool value) {
    key();
    out_.append(value ? "true" : "false");
  }
  void close() { out_.append("}\n"); }

 private:
  void key() {
    if (column_ > 0) out_ += ',';
    out_ += '"';
    // The count moves on with each value and never goes back, so a JsonObject serves one record
    // only.
    out_.append(kRecordColumns[column_++].name);
    out_.append("\":");
  }
  std::string& out_;
  std::string& scratch_;
  std::size_t column_ = 0;
};

constexpr char kHexDigits[] = "0123456789abcdef";

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t plain = 0;  // start of the run not yet appended
  // Stops only at bytes that need an escape; the run before each is copied in one piece.
  for (std::size_t i = first_json_escape(text, 0); i < text.size();
       i = first_json_escape(text, i + 1)) {
    const auto c = static_cast<unsigned char>(text[i]);
    out.append(text.substr(plain, i - plain));
    plain = i + 1;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else {
      out.append("\\u00");
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0xf];
    }
  }
  out.append(text.substr(plain));
  out += '"';
}

void JsonLinesOutput::write_record(const BlockRecord& record) {
  JsonObject object(pending(), scratch_);
  for_each_value(record, object);
  object.close();
}

}  // namespace cifsum
