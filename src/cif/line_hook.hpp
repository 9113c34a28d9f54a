// What the reader tells about the raw lines it fetches, for whoever takes
// values from them as they stand, beside the token scanner (the record
// builder's bibliographic captures).
#pragma once

#include <string_view>

#include "cif/line_store.hpp"

namespace cifsum {

class LineHook {
 public:
  virtual ~LineHook() = default;
  // read_line_ has made line `number` of `store` current, and its column 1
  // holds "_" (only such lines can start a capture). Lines up to
  // `end_line` may be looked at; the reader's state is not to be touched.
  virtual void data_name_line_read(const LineStore& store, int number, int end_line) = 0;
  // get_char_ hands out the next line of a text field: `line` is its text up
  // to the last non-blank character, blank-padded to at least 80 columns
  // (so all 80 columns of a line of at most 80 characters).
  virtual void text_field_line_delivered(std::string_view line) = 0;

 protected:
  LineHook() = default;
  LineHook(const LineHook&) = default;
  LineHook& operator=(const LineHook&) = default;
};

}  // namespace cifsum
