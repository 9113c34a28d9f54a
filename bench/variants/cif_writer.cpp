/*
 * Gathers a document as a list of lines and lays out items, loops and text fields in spellings and
 * spacings drawn at random. Values pass through spell_value, and one that fits neither bare nor in
 * quotes is sent to text_lines as a semicolon text field. Line ends are added only when finish
 * joins the stored lines, so content must be added in document order and finish called last. The
 * draws change how names and values look, not which values are written or their order.
 */
#include "cif_writer.hpp"

#include <cctype>

namespace {

// Only text is lowered, so word must be given in lower case: DATA_x matches data_. A text shorter
// than the word gives false before it is read past its end.
bool starts_with_word(const std::string& text, const char* word) {
  for (std::size_t i = 0; word[i] != '\0'; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != word[i])
      return false;
  }
  return true;
}

// A quote ends a quoted value only where a blank or the line's end follows.
bool quote_fits(const std::string& text, char quote) {
  // O'Neil's fits in single quotes, since its quotes are followed by N and s; 'needle' does not,
  // since its last quote ends the text.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == quote && (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\t'))
      return false;
  }
  // A quoted value must end on the line where it starts, so a line feed rules out either quote.
  return text.find('\n') == std::string::npos;
}

}  // namespace

std::string CifWriter::spell_name(const std::string& name) {
  if (!random_.percent(4)) return name;
  std::string spelled = name;
  const bool all = random_.percent(50);
  for (std::size_t i = 0; i < spelled.size(); ++i) {
    // _cell_length_a becomes _CELL_LENGTH_A or _Cell_Length_A. CIF data names ignore case, so both
    // still name the same item.
    if (all || (i > 0 && spelled[i - 1] == '_')) {
      spelled[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(spelled[i])));
    }
  }
  return spelled;
}

std::optional<std::string> CifWriter::spell_value(const std::string& text) {
  // Bare, these are CIF's marks for an unknown and an inapplicable value; in quotes they would be
  // plain strings.
  if (text == "?" || text == ".") return text;
  const bool has_blank = text.find_first_of(" \t\n") != std::string::npos;
  // The empty test must come before text[0] is read. An empty text cannot stand bare and comes out
  // as a pair of quotes.
  const bool bare_ok = !text.empty() && !has_blank &&
                       std::string("'\"_#$;[]").find(text[0]) == std::string::npos &&
                       !starts_with_word(text, "data_") && !starts_with_word(text, "loop_") &&
                       !starts_with_word(text, "save_") && !starts_with_word(text, "global_") &&
                       !starts_with_word(text, "stop_");
  if (bare_ok && random_.percent(85)) return text;
  const bool single_ok = quote_fits(text, '\'');
  const bool double_ok = quote_fits(text, '"');
  if (single_ok && (!double_ok || random_.percent(65))) return "'" + text + "'";
  if (double_ok) return "\"" + text + "\"";
  if (bare_ok) return text;
  return std::nullopt;
}

void CifWriter::comment() {
  switch (random_.below(6)) {
    case 0:
      line("#");
      break;
    case 1:
      line("#" + std::string(static_cast<std::size_t>(random_.between(60, 110)), '='));
      break;
    case 2:
      line("\t# a comment after a tab");
      break;
    case 3:
      line("   # indented comment with 'quotes' and \"more\" and ; semicolons");
      break;
    case 4:
      line(
          "# a long comment line that runs on past the eightieth column of the line, as some "
          "writers do");
      break;
    default:
      line("# comment");
      break;
  }
}

void CifWriter::text_lines(const std::vector<std::string>& text) {
  std::size_t first = 0;
  // A semicolon delimits a text field only as the first character of a line. So text[0] may share
  // the opening line, but no later entry may begin with a semicolon, or it would close the field
  // early.
  if (!text.empty() && random_.percent(40)) {
    line(";" + text[0]);
    first = 1;
  } else {
    line(";");
  }
  for (std::size_t i = first; i < text.size(); ++i) line(text[i]);
  line(random_.percent(3) ? "; # after the closing semicolon" : ";");
}

void CifWriter::text_field(const std::string& name, const std::vector<std::string>& text) {
  line(spell_name(name));
  text_lines(text);
}

void CifWriter::item(const std::string& name, const std::string& value) {
  const std::optional<std::string> spelled = spell_value(value);
  if (!spelled || random_.percent(3)) {
    text_field(name, {value});
    return;
  }
  const std::string spelled_name = spell_name(name);
  switch (random_.below(10)) {
    case 0:
      line(spelled_name);
      line(*spelled);
      break;  // value on the next line
    case 1:
      line(spelled_name);
      line("    " + *spelled);
      break;
    case 2:
      line(spelled_name + "\t" + *spelled);
      break;
    case 3:
      line("  " + spelled_name + " " + *spelled + "  # note");
      break;
    default: {
      std::string text = spelled_name;
      // _cell_length_a has 14 characters and gets 20 blanks. A name of 34 or more still gets one,
      // without which name and value would run together.
      text.append(text.size() < 34 ? 34 - text.size() : 1, ' ');  // columns as most writers align
      line(text + *spelled);
    }
  }
}

void CifWriter::loop(const std::vector<std::string>& names,
                     const std::vector<std::vector<std::string>>& rows) {
  line(random_.percent(1) ? "LOOP_" : (random_.percent(5) ? "  loop_" : "loop_"));
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i + 1 < names.size() && random_.percent(4)) {
      line(spell_name(names[i]) + " " + spell_name(names[i + 1]));
      ++i;
    } else {
      line(spell_name(names[i]));
    }
  }
  const std::string gap = random_.percent(15) ? "\t" : (random_.percent(30) ? "   " : " ");
  std::string pending;
  for (const auto& row : rows) {
    std::string text = pending;
    pending.clear();
    for (std::size_t i = 0; i < row.size(); ++i) {
      const std::optional<std::string> spelled = spell_value(row[i]);
      if (!spelled) {  // a value only a text field can hold
        // The field's semicolon must start a line, and a loop's values belong to names by their
        // count alone, so the values gathered so far go out first.
        if (!text.empty()) line(text);
        text.clear();
        text_lines({row[i]});
        continue;
      }
      if (!text.empty()) {
        if (random_.percent(2)) {  // a packet spread over two lines
          line(text);
          text.clear();
        } else {
          text += gap;
        }
      }
      text += *spelled;
    }
    if (random_.percent(4)) {
      // The row is held back to begin the next row's line; after the last row, the check below the
      // loop writes it.
      pending = text + gap;  // two packets on one line
    } else if (!text.empty()) {
      line(text);
    }
  }
  if (!pending.empty()) line(pending);
}

std::string CifWriter::finish(std::string& what) {
  const int roll = random_.between(0, 99);
  const int style = roll < 70 ? 0 : (roll < 93 ? 6 : (roll < 97 ? 8 : 9));  // LF, CRLF, CR, a mix
  if (style > 0)
    what += std::string(what.empty() ? "" : ", ") +
            (style == 6 ? "crlf" : (style == 8 ? "cr" : "mixed line ends"));
  std::string text;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    text += lines_[i];
    if (i + 1 == lines_.size() && random_.percent(8)) {
      what += std::string(what.empty() ? "" : ", ") + "no final line end";
      break;
    }
    int end = style;
    // Each line draws its own end here: about half LF, three in ten CRLF, two in ten CR.
    if (style == 9) end = random_.percent(50) ? 0 : (random_.percent(60) ? 6 : 8);
    text += end < 6 ? "\n" : (end < 8 ? "\r\n" : "\r");
  }
  return text;
}
