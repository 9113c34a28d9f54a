// Newer data names over the development corpus. Each CIF is copied with
// every old name of the name table written under one of its newer names,
// blank-padded to the old name's length so that no column moves; read with
// aliases, the copy must give what the original gives without them. CIFs
// that already hold a newer name are skipped. Also counts the records that
// aliases gain on the corpus as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "record/data_names.hpp"
#include "record/record_builder.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

namespace fs = std::filesystem;

char lowered(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lowered(text[i]) != lowered(prefix[i])) return false;
  }
  return true;
}

std::string uppered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Calls `visit(start, length)` for every word of `text` that may be a data
// name: a run of characters other than blanks, tabs and line ends that
// begins with "_".
template <typename Visit>
void for_each_name_word(std::string_view text, Visit visit) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_separator(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_separator(text[i])) ++i;
    if (i > start && text[start] == '_') visit(start, i - start);
  }
}

// A word that begins with a newer name, in any case: the CIF is skipped.
bool holds_a_newer_name(std::string_view cif) {
  bool found = false;
  for_each_name_word(cif, [&](std::size_t start, std::size_t length) {
    const std::string_view word = cif.substr(start, length);
    for (const DataNameEntry& entry : kDataNames) {
      for (const std::string_view newer : newer_names_of(entry.name))
        found = found || starts_with_ignoring_case(word, newer);
    }
  });
  return found;
}

// The names a capture recognises at the start of a line, whatever follows
// (_publ_section_title_footnote starts the title's capture).
bool is_captured(DataName name) {
  return name == DataName::kJournalNameFull || name == DataName::kSectionTitle ||
         name == DataName::kAuthorName || name == DataName::kAuthorAddress;
}

// Which newer name stands for each old one in the copy of the CIF numbered
// `ordinal` in the corpus: over the corpus every newer name is used.
std::string_view newer_name_for(DataName name, std::size_t ordinal) {
  const auto newer = newer_names_of(name);
  return newer[(ordinal + static_cast<std::size_t>(name)) % newer.size()];
}

// `text` with every old name written under its newer name. A word that is
// an old name in another case is written with the newer name in capitals,
// so that the captures (which want the exact case) pass it by as before. A
// word that only begins with a captured old name keeps the rest. In a CIF
// only what lies in the 80 columns the reader keeps is a name to it.
enum class Text { kCif, kOutput };
std::string rewritten(std::string_view text, std::size_t ordinal, Text kind, int& names_rewritten) {
  std::string out(text);
  for_each_name_word(text, [&](std::size_t start, std::size_t length) {
    const std::size_t line_feed = text.rfind('\n', start);
    const std::size_t line_start = line_feed == std::string_view::npos ? 0 : line_feed + 1;
    if (kind == Text::kCif && start + length - line_start > static_cast<std::size_t>(kLineWidth))
      return;
    const std::string_view word = text.substr(start, length);
    for (const DataNameEntry& entry : kDataNames) {
      const std::string_view old_name = entry.old_name;
      if (!starts_with_ignoring_case(word, old_name)) continue;
      std::string newer(newer_name_for(entry.name, ordinal));
      if (word.size() == old_name.size()) {
        if (word != old_name) newer = uppered(newer);
        newer.resize(old_name.size(), ' ');
      } else if (!(is_captured(entry.name) && word.starts_with(old_name) &&
                   newer.size() == old_name.size())) {
        continue;
      }
      out.replace(start, newer.size(), newer);
      ++names_rewritten;
      return;
    }
  });
  return out;
}

// The summary shows lines of the CIF as they stand in two places: a title
// line echoed from a text field, and a captured title, journal name or
// author list that takes in the lines after its data name. There the copy
// shows the names as it writes them, and a capture cut at its field's
// length may end inside a name.
bool starts_a_word(std::string_view line, std::size_t i) {
  return i == 0 || line[i - 1] == ' ' || line[i - 1] == '"' || line[i - 1] == ';';
}

// `text` without the words that begin with "_", runs of blanks made one.
std::string without_names(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && starts_a_word(text, i)) {
      while (i + 1 < text.size() && text[i + 1] != ' ' && text[i + 1] != '"' && text[i + 1] != ';')
        ++i;
    } else if (text[i] != ' ' || out.empty() || out.back() != ' ') {
      out += text[i];
    }
  }
  return out;
}

// The fields of a record before its reference text, with their separators;
// all of an echoed line.
std::string_view fixed_part(std::string_view line) {
  std::size_t end = 0;
  for (int separators = 0; separators < 12; ++separators) {
    end = line.find("\";\"", end);
    if (end == std::string_view::npos) return line;
    end += 3;
  }
  return line.substr(0, end);
}

// Empty when the copy's summary is the original's, line by line: the same,
// or the same once the names are written as the copy writes them, or, in
// the reference text or an echoed line, the same but for the data names.
// `lines_without_names` counts the lines of the last kind.
std::string summary_difference(const std::string& copy, const std::string& original,
                               std::size_t ordinal, int& lines_without_names) {
  std::istringstream copy_lines(copy);
  std::istringstream original_lines(original);
  std::string copy_line;
  std::string original_line;
  int ignored = 0;
  for (;;) {
    const bool more_copy = static_cast<bool>(std::getline(copy_lines, copy_line));
    const bool more_original = static_cast<bool>(std::getline(original_lines, original_line));
    if (more_copy != more_original) return "not as many lines";
    if (!more_copy) return "";
    if (copy_line == rewritten(original_line, ordinal, Text::kOutput, ignored)) continue;
    const std::string_view fixed = fixed_part(original_line);
    if (std::string_view(copy_line).starts_with(fixed) &&
        without_names(std::string_view(copy_line).substr(fixed.size())) ==
            without_names(std::string_view(original_line).substr(fixed.size()))) {
      ++lines_without_names;
      continue;
    }
    return "copy: " + copy_line + "\noriginal: " + original_line;
  }
}

// One record builder and what it wrote for the CIF last processed.
class BuilderRun {
 public:
  BuilderRun(const fs::path& directory, bool aliases)
      : builder_(Sinks{console_, error_log_}, summary_, directory,
                 RecordOptions{.aliases = aliases, .reader = {}}) {}
  void process(const std::string& number, std::string_view content) {
    for (std::ostringstream* stream : {&console_, &error_log_, &summary_}) stream->str("");
    builder_.process_cif_text(number + ".cif", number, content);
  }
  [[nodiscard]] std::string console() const { return console_.str(); }
  [[nodiscard]] std::string error_log() const { return error_log_.str(); }
  [[nodiscard]] std::string summary() const { return summary_.str(); }
  [[nodiscard]] long long records() const { return builder_.counters().records_written; }

 private:
  std::ostringstream console_;
  std::ostringstream error_log_;
  std::ostringstream summary_;
  RecordBuilder builder_;
};

std::vector<fs::path> corpus_cifs(const fs::path& corpus) {
  std::vector<fs::path> cifs;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() == ".cif") cifs.push_back(entry.path());
  }
  std::sort(cifs.begin(), cifs.end());
  return cifs;
}

TEST(AliasesOverTheCorpus, CopiesWithNewerNamesGiveTheOriginalsOutput) {
  const fs::path corpus = CIFSUM_SHARED_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
  // The copies keep every column only if no newer name is longer than its old one.
  for (const DataNameEntry& entry : kDataNames) {
    for (const std::string_view newer : newer_names_of(entry.name))
      ASSERT_LE(newer.size(), entry.old_name.size()) << newer;
  }
  BuilderRun originals(corpus, false);
  BuilderRun copies(corpus, true);
  BuilderRun copies_without_aliases(corpus, false);
  int rewritten_cifs = 0;
  int skipped_cifs = 0;
  int names_rewritten = 0;
  int changed_without_aliases = 0;
  int lines_without_names = 0;
  const std::vector<fs::path> cifs = corpus_cifs(corpus);
  for (std::size_t ordinal = 0; ordinal < cifs.size(); ++ordinal) {
    const std::string original = testing::read_file(cifs[ordinal]);
    if (holds_a_newer_name(original)) {
      ++skipped_cifs;
      continue;
    }
    const std::string copy = rewritten(original, ordinal, Text::kCif, names_rewritten);
    ++rewritten_cifs;
    const std::string number = cifs[ordinal].stem().string();
    SCOPED_TRACE(number);
    originals.process(number, original);
    copies.process(number, copy);
    EXPECT_EQ(
        summary_difference(copies.summary(), originals.summary(), ordinal, lines_without_names),
        "");
    EXPECT_EQ(copies.error_log(), originals.error_log());
    EXPECT_EQ(copies.console(), originals.console());
    copies_without_aliases.process(number, copy);
    if (copies_without_aliases.summary() != originals.summary()) ++changed_without_aliases;
  }
  std::cout << "corpus: " << rewritten_cifs << " CIFs rewritten (" << names_rewritten << " names), "
            << skipped_cifs << " skipped as holding a newer name; " << changed_without_aliases
            << " copies summarised differently without aliases; " << lines_without_names
            << " summary lines compared without their data names\n";
  // The comparison shows something only where the copies differ.
  EXPECT_GT(rewritten_cifs, 500);
  EXPECT_GT(changed_without_aliases, rewritten_cifs / 2);
}

TEST(AliasesOverTheCorpus, RecordsGained) {
  const fs::path corpus = CIFSUM_SHARED_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
  BuilderRun without_aliases(corpus, false);
  BuilderRun with_aliases(corpus, true);
  std::string gained_in;
  for (const fs::path& cif : corpus_cifs(corpus)) {
    const std::string content = testing::read_file(cif);
    const std::string number = cif.stem().string();
    const long long before = with_aliases.records() - without_aliases.records();
    without_aliases.process(number, content);
    with_aliases.process(number, content);
    const long long gained = with_aliases.records() - without_aliases.records() - before;
    if (gained != 0) gained_in += " " + number + " (" + std::to_string(gained) + ")";
  }
  std::cout << "corpus: " << without_aliases.records() << " records without aliases, "
            << with_aliases.records() << " with; gained in" << gained_in << "\n";
  EXPECT_GE(with_aliases.records(), without_aliases.records());
}

}  // namespace
}  // namespace cifsum
