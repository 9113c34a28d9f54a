// Lines of plain values are indexed and read from their column masks,
// without a token scan per value. Those shortcuts must leave the reader
// exactly where the token-by-token path leaves it: every CIF is read both
// ways, and the messages, the index of every block, every value handed out
// and the reader's position after each step must agree. So with wide lines,
// where lines up to 127 characters have masks; and a CIF whose lines are
// all at most 80 characters must read with wide lines exactly as without.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cif/cif_reader.hpp"

namespace cifsum::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxBlocks = 1000;
constexpr int kMaxRows = 20000;
constexpr int kMaxTextLines = 100000;

// Where the reader stands and what its last token is. The token buffer
// holds the token for every type but two: the opening of a text field is not
// copied into it, and the end of the data leaves it as it was, with the
// length of whatever came last (80 after a text field). Past the last
// token copied it holds what earlier scans left, which only its first
// character ever leaves the reader: a lookup of a missing name hands that
// out.
void note_position(std::ostream& out, const CifReader& reader) {
  const ReaderState& s = reader.state();
  const bool copied = s.token_type != TokenType::kText && s.token_type != TokenType::kFini;
  const int shown = copied ? std::clamp(s.token_length, 0, kWideLineWidth) : 1;
  out << " @" << s.current_line << ':' << s.column_pointer << " held " << s.held_line << " end "
      << s.end_line << ' ' << type_word(s.token_type) << s.token_length << '['
      << std::string_view(s.token.data(), static_cast<std::size_t>(shown)) << "] more "
      << reader.more_packets() << " text " << reader.text_continues() << '\n';
}

void note_index(std::ostream& out, const CifReader& reader) {
  const BlockIndex& index = reader.index();
  out << "names " << index.name_count << " positioned " << index.positioned_count << '\n';
  for (int i = 0; i < index.stored_names() && i < index.positioned_count; ++i) {
    const IndexedName& n = index.names[static_cast<std::size_t>(i)];
    out << n.name.trimmed() << ' ' << type_word(n.value_type) << ' ' << n.value_line << ':'
        << n.value_column << " loop " << n.loop_number << " pos " << n.position_or_length;
    if (n.loop_number >= 1 && n.loop_number <= kMaxLoops) {
      const auto l = static_cast<std::size_t>(n.loop_number - 1);
      out << " of " << index.names_per_packet[l] << " x " << index.packets[l];
    }
    out << '\n';
  }
}

void read_char(std::ostream& out, CifReader& reader, const ItemName& name) {
  FixedText<kWideLineWidth> text;
  const bool found = reader.get_char_(name, text);
  out << "char " << found << " [" << text.trimmed() << ']';
  note_position(out, reader);
  for (int line = 0; reader.text_continues() && line < kMaxTextLines; ++line) {
    reader.get_char_(name, text);
    out << "  line [" << text.trimmed() << ']';
    note_position(out, reader);
  }
}

void read_number(std::ostream& out, CifReader& reader, const ItemName& name) {
  float value = -1234.5f;
  float uncertainty = -2.0f;
  const bool found = reader.get_number_(name, value, uncertainty);
  out << "numb " << found << ' ' << std::bit_cast<std::uint32_t>(value) << ' '
      << std::bit_cast<std::uint32_t>(uncertainty);
  note_position(out, reader);
}

// The names of loop `loop` in packet order.
std::vector<ItemName> loop_names(const BlockIndex& index, int loop) {
  std::vector<ItemName> names;
  for (int i = 0; i < index.stored_names() && i < index.positioned_count; ++i) {
    const IndexedName& n = index.names[static_cast<std::size_t>(i)];
    if (n.loop_number == loop) names.emplace_back(n.name.view());
  }
  return names;
}

// Reads a loop in the ways the record builder and others do: every name of
// every row; then one name per row (the others lag); then the last name
// asked twice in a row.
void read_loop(std::ostream& out, CifReader& reader, const std::vector<ItemName>& names) {
  for (int row = 0; row < kMaxRows; ++row) {
    for (const ItemName& name : names) read_char(out, reader, name);
    if (!reader.more_packets() || !reader.reads_loop_of_(names.front())) break;
  }
  for (int row = 0; row < kMaxRows; ++row) {
    read_number(out, reader, names.back());
    if (!reader.more_packets() || !reader.reads_loop_of_(names.back())) break;
  }
  read_char(out, reader, names.front());
  read_char(out, reader, names.back());
  read_char(out, reader, names.back());
  read_char(out, reader, names.front());
}

void read_block(std::ostream& out, CifReader& reader) {
  const BlockIndex& index = reader.index();
  std::vector<int> loops_read;
  for (int i = 0; i < index.stored_names() && i < index.positioned_count; ++i) {
    const IndexedName& n = index.names[static_cast<std::size_t>(i)];
    const ItemName name(n.name.view());
    if (n.loop_number == 0) {
      read_char(out, reader, name);
      read_number(out, reader, name);
    } else if (std::find(loops_read.begin(), loops_read.end(), n.loop_number) == loops_read.end()) {
      loops_read.push_back(n.loop_number);
      read_loop(out, reader, loop_names(index, n.loop_number));
    }
  }
}

// Notes what the reader tells its line hook: which lines beginning with
// "_" it read, and the text-field lines it handed out.
class NotingHook final : public LineHook {
 public:
  explicit NotingHook(std::ostream& out) : out_(out) {}
  void data_name_line_read(const LineStore& /*store*/, int number, int end_line) override {
    out_ << " hook " << number << '/' << end_line << '\n';
  }
  void text_field_line_delivered(std::string_view line) override {
    out_ << " hook text [" << line << "]\n";
  }

 private:
  std::ostream& out_;
};

// How a CIF is read.
struct Way {
  bool shortcuts = true;
  bool wide_lines = false;
};

// Everything a reader shows of one CIF, read one way or the other.
std::string trace(std::string_view cif, Way way) {
  std::ostringstream console;
  std::ostringstream error_log;
  std::ostringstream out;
  NotingHook hook(out);
  CifReader reader(Sinks{console, error_log}, {}, &hook, nullptr,
                   ReaderOptions{.wide_lines = way.wide_lines});
  const bool shortcuts = way.shortcuts;
  reader.set_plain_line_shortcuts(shortcuts);
  reader.open_text_("1234567.cif", cif);
  for (int b = 0; b < kMaxBlocks && reader.next_block_(); ++b) {
    out << "block " << reader.block_name().trimmed();
    note_position(out, reader);
    note_index(out, reader);
    read_block(out, reader);
  }
  return out.str() + "console:\n" + console.str() + "log:\n" + error_log.str();
}

// The first line where two traces differ, for the failure message.
std::string first_difference(const std::string& a, const std::string& b, std::string_view name_a,
                             std::string_view name_b) {
  std::istringstream in_a(a);
  std::istringstream in_b(b);
  std::string line_a;
  std::string line_b;
  for (int n = 1;; ++n) {
    const bool more_a = static_cast<bool>(std::getline(in_a, line_a));
    const bool more_b = static_cast<bool>(std::getline(in_b, line_b));
    if (!more_a && !more_b) return "none";
    if (line_a != line_b || more_a != more_b) {
      return "trace line " + std::to_string(n) + "\n  " + std::string(name_a) + ": " + line_a +
             "\n  " + std::string(name_b) + ": " + line_b;
    }
  }
}

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether any line of `cif` has more than 80 characters (its line feed and
// a carriage return before it left out).
bool has_long_line(std::string_view cif) {
  std::size_t start = 0;
  while (start < cif.size()) {
    std::size_t end = cif.find('\n', start);
    if (end == std::string_view::npos) end = cif.size();
    std::size_t length = end - start;
    if (end < cif.size() && length > 0 && cif[end - 1] == '\r') --length;
    if (length > static_cast<std::size_t>(kLineWidth)) return true;
    start = end + 1;
  }
  return false;
}

// With the shortcuts and without, lines of 80 and wide lines; the width
// only where every line has at most 80 characters. Counts the CIFs that
// were compared across the widths.
void expect_agreement(std::string_view cif, const std::string& what, int& across_widths) {
  std::string narrow[2];  // without and with the shortcuts
  for (const bool wide : {false, true}) {
    const std::string with = trace(cif, {.shortcuts = true, .wide_lines = wide});
    const std::string without = trace(cif, {.shortcuts = false, .wide_lines = wide});
    EXPECT_TRUE(with == without) << what << (wide ? ", wide lines" : "") << ": "
                                 << first_difference(with, without, "shortcuts", "token scan");
    if (!wide) {
      narrow[0] = without;
      narrow[1] = with;
      continue;
    }
    if (has_long_line(cif)) continue;
    EXPECT_TRUE(with == narrow[1])
        << what << ": " << first_difference(with, narrow[1], "wide lines", "lines of 80");
    EXPECT_TRUE(without == narrow[0])
        << what << ", without the shortcuts: "
        << first_difference(without, narrow[0], "wide lines", "lines of 80");
    ++across_widths;
  }
}

TEST(PlainLineShortcuts, AgreeWithTheTokenScanOverTheCorpus) {
  const fs::path dir = CIFSUM_SHARED_CORPUS_DIR;
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no shared corpus at " << dir;
  int files = 0;
  int across_widths = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".cif") continue;
    expect_agreement(read_bytes(e.path()), e.path().filename().string(), across_widths);
    ++files;
  }
  EXPECT_GT(files, 0) << "no *.cif in " << dir;
  EXPECT_GT(across_widths, 0) << "no CIF without a line over 80 characters in " << dir;
  EXPECT_LT(across_widths, files) << "no CIF with a line over 80 characters in " << dir;
}

// Loops of plain lines with odd neighbours: a comment, a quote or a data
// name on a line, "_" or a quote inside a value, text fields (with a line
// beginning with "_" inside, or values after the closing ";"), rows shorter
// or longer than a line, more than 20 names, miscounts, CR line ends, lines
// longer than 80 and than 127 columns.
TEST(PlainLineShortcuts, AgreeWithTheTokenScanOverGeneratedLoops) {
  const std::vector<std::string> values = {"C1",
                                           "1.5(3)",
                                           "-0.25",
                                           "?",
                                           ".",
                                           "2_655",
                                           "x'y",
                                           "C1#2",
                                           "abcd_e",
                                           "'q r'",
                                           "\"s\"",
                                           "#c",
                                           "_n",
                                           "data_z",
                                           "loop_",
                                           ";x",
                                           std::string(30, '7'),
                                           "a\tb"};
  const std::vector<std::string> breaks = {
      "\n", "\n", "\n", " ", " ", "\t", "\r\n", "\n;\ntext\n;\n", "\n;\n",
      "\n;\n_publ_section_title\n more\n;\n", "\n;\nline\n;  7 8\n", "\n\n", "\n# note\n",
      std::string(70, ' '), "\n" + std::string(78, 'w') + " 9 9\n",
      // Wide lines: masks to 127 columns, characters past.
      std::string(60, ' ') + "1 2 3" + std::string(60, ' '),
      "\n" + std::string(150, '8') + " 'a b' 9\n"};
  std::mt19937 random(20261223);
  int across_widths = 0;
  for (int doc = 0; doc < 3000; ++doc) {
    std::string cif = "data_g" + std::to_string(doc) + "\n_cell_length_a 5\n";
    const auto loops = 1 + random() % 3;
    for (unsigned l = 0; l < loops; ++l) {
      const auto names = random() % 8 == 0 ? 18 + random() % 6 : 1 + random() % 6;
      cif += "loop_\n";
      for (unsigned n = 0; n < names; ++n)
        cif += "_l" + std::to_string(l) + "_n" + std::to_string(n) + "\n";
      // Mostly whole rows, one to a line, as most CIFs have them.
      const auto count = random() % 3 == 0 ? names * (random() % 8) : random() % 40;
      for (unsigned v = 0; v < count; ++v) {
        cif += values[random() % 4 == 0 ? random() % values.size() : random() % 5];
        const bool row_end = (v + 1) % names == 0;
        cif += random() % 5 == 0 ? breaks[random() % breaks.size()]
                                 : (row_end || random() % 3 == 0 ? "\n" : " ");
      }
      cif += "\n";
    }
    if (random() % 4 == 0) cif += "data_second\nloop_\n_a _b\n1 2 3 4\n5 6\n";
    expect_agreement(cif, "generated document " + std::to_string(doc), across_widths);
  }
  EXPECT_GT(across_widths, 0);
}

}  // namespace
}  // namespace cifsum::testing
