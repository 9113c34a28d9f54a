// Lays out data items the many ways CIF writers do: bare or quoted values,
// text fields, aligned or tabbed columns, names in other letter cases, and
// the document's line ends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "random.hpp"

class CifWriter {
 public:
  explicit CifWriter(Random& random) : random_(random) {}

  void line(std::string text) { lines_.push_back(std::move(text)); }
  void comment();
  void item(const std::string& name, const std::string& value);
  void text_field(const std::string& name, const std::vector<std::string>& text);
  // Each row holds one value per name; the writer may spread a row over
  // lines or put two rows on one.
  void loop(const std::vector<std::string>& names,
            const std::vector<std::vector<std::string>>& rows);

  // The value bare or in quotes; none when only a text field can hold it.
  std::optional<std::string> spell_value(const std::string& text);

  // The lines joined with LF, CRLF, CR or a mix; `what` says which.
  std::string finish(std::string& what);

 private:
  std::string spell_name(const std::string& name);
  void text_lines(const std::vector<std::string>& text);

  Random& random_;
  std::vector<std::string> lines_;
};
