// Typed records over the shared corpus of real CIFs: with them on or off,
// the console, the summary file and the error log are the kept copy, byte
// for byte (with and without newer names); each record, formatted with the
// summary line's rules, is the line the same run wrote; and the messages of
// each CIF are its error-log lines.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixed_format.hpp"
#include "record/record_builder.hpp"
#include "record/summary_record.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

namespace fs = std::filesystem;

constexpr int kFirstNumber = 3000001;

// What one CIF of the corpus wrote, and its typed records.
struct CorpusCif {
  std::string number_text;
  std::string console;
  std::string summary;
  std::string error_log;
  CifRecords typed;
};

std::string taken(std::ostringstream& stream) {
  std::string text = stream.str();
  stream.str("");
  return text;
}

// The numbered run of the corpus, CIF by CIF, through one builder, as the
// tool reads it (the block name carried from one CIF to the next).
std::vector<CorpusCif> run_corpus(const fs::path& corpus, RecordOptions options) {
  std::ostringstream console;
  std::ostringstream summary;
  std::ostringstream error_log;
  RecordBuilder builder(Sinks{console, error_log}, summary, corpus, options);
  std::vector<CorpusCif> cifs;
  for (int number = kFirstNumber;; ++number) {
    const std::string number_text = std::to_string(number);
    if (!fs::exists(corpus / (number_text + ".cif"))) break;
    builder.process_cif(number_text + ".cif", number_text);
    CorpusCif cif{number_text, taken(console), taken(summary), taken(error_log),
                  builder.take_typed_records()};
    cif.typed.set_source(number_text + ".cif", number_text);
    cifs.push_back(std::move(cif));
  }
  return cifs;
}

std::vector<std::string> file_lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end = text.find("\r\n"); end != std::string::npos;
       start = end + 2, end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// The line get_char_ writes when a text field runs into a title line.
bool is_text_field_line(const std::string& line) {
  return line.size() == 83 && line.starts_with(" 4 ");
}

// The amount of each element, read back from the Hill formula: each part
// is a symbol of `elements` (the longest that fits) and the amount's text,
// none for 1.
std::map<std::string, float> amounts_of(const std::string& hill,
                                        const std::vector<std::string>& elements) {
  std::map<std::string, float> amounts;
  std::istringstream parts(hill);
  std::string part;
  while (parts >> part) {
    std::string symbol;
    for (const std::string& element : elements)
      if (part.starts_with(element) && element.size() > symbol.size()) symbol = element;
    const std::string amount_text = part.substr(symbol.size());
    float amount = 1.0f;
    if (!amount_text.empty()) {
      const auto [end, error] =
          std::from_chars(amount_text.data(), amount_text.data() + amount_text.size(), amount);
      if (error != std::errc() || end != amount_text.data() + amount_text.size())
        amount = -12345.0f;  // shows as no amount the list could hold
    }
    amounts[symbol] = amount;
  }
  return amounts;
}

// The "- ... -" element list of the summary line, tidied, from the
// record's symbols (and amounts, from its Hill formula).
std::string element_list_of(const BlockRecord& record) {
  std::vector<std::string> elements;
  std::istringstream symbols(record.elements);
  for (std::string symbol; symbols >> symbol;) elements.push_back(symbol);
  const std::map<std::string, float> amounts =
      amounts_of(record.formula_hill.value_or(""), elements);
  std::string list = "- ";
  for (const std::string& symbol : elements) {
    list.append(symbol.size() < 2 ? symbol + " " : symbol);
    list += ' ';
    if (record.composition_source == CompositionSource::kFormula) {
      const auto found = amounts.find(symbol);
      list.append(found == amounts.end() ? "?" : format_fixed(found->second, 6, 2));
      list += ' ';
    }
  }
  list.append(" -");
  return tidy_element_list(list);
}

std::string summary_line_of(const BlockRecord& record, const std::string& element_list) {
  SummaryRecord line;
  line.number_text = *record.number;
  line.pdf_flag = record.pdf ? 1 : 0;
  line.cell = {record.a, record.b, record.c, record.alpha, record.beta, record.gamma};
  line.volume = record.volume;
  line.element_count = record.element_count;
  line.space_group =
      record.space_group_hm ? *record.space_group_hm : std::string_view(*record.space_group_hall);
  line.element_list = element_list;
  line.reference_text = record.reference;
  return format_summary_record(line);
}

// Each part the record gives stands in its reference text, in order.
std::string misplaced_part(const BlockRecord& record) {
  const std::optional<std::string>* parts[] = {
      &record.chemical_name,  &record.authors, &record.title,      &record.journal,
      &record.journal_volume, &record.year,    &record.first_page, &record.last_page};
  std::size_t at = 0;
  for (const std::optional<std::string>* part : parts) {
    if (!*part) continue;
    if ((*part)->empty()) return "an empty part";
    const std::size_t found = record.reference.find(**part, at);
    if (found == std::string::npos) return **part;
    at = found + (*part)->size();
  }
  return "";
}

fs::path corpus_or_empty() {
  const fs::path corpus = CIFSUM_SHARED_CORPUS_DIR;
  return fs::is_directory(corpus) ? corpus : fs::path();
}

TEST(TypedRecordsCorpus, OutputIsTheKeptCopyWithTypedRecordsOffAndOn) {
  const fs::path corpus = corpus_or_empty();
  if (corpus.empty()) GTEST_SKIP() << "no shared corpus at " << CIFSUM_SHARED_CORPUS_DIR;
  const fs::path kept = fs::path(CIFSUM_TEST_DATA_DIR) / "corpus-run";
  // The driver's lines around the CIFs': the dialogue's two prompts and the
  // closing message.
  const std::string prompts =
      " Enter name of first CIF (extension .CIF assumed) : Enter number of cif files) :";
  const std::string closing = " >> KAV txt file 3000001.TXT  written.";
  for (const bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed records on" : "typed records off");
    std::string console = prompts;
    std::string summary;
    std::string error_log;
    for (const CorpusCif& cif :
         run_corpus(corpus, RecordOptions{.typed_records = typed, .reader = {}})) {
      console += cif.console;
      summary += cif.summary;
      error_log += cif.error_log;
    }
    EXPECT_TRUE(summary == testing::read_file(kept / "summary.txt"));
    EXPECT_TRUE(error_log + "\r\n" + closing + "\r\n" ==
                testing::read_file(kept / "error-log.txt"));
    EXPECT_TRUE(console + "\n" + closing + "\n" == testing::read_file(kept / "console.txt"));
  }
}

// With newer names there is no kept copy: the run with typed records is
// the run without them.
TEST(TypedRecordsCorpus, WithAliasesTypedRecordsChangeNoByte) {
  const fs::path corpus = corpus_or_empty();
  if (corpus.empty()) GTEST_SKIP() << "no shared corpus at " << CIFSUM_SHARED_CORPUS_DIR;
  const std::vector<CorpusCif> plain =
      run_corpus(corpus, RecordOptions{.aliases = true, .reader = {}});
  const std::vector<CorpusCif> typed =
      run_corpus(corpus, RecordOptions{.aliases = true, .typed_records = true, .reader = {}});
  ASSERT_EQ(plain.size(), typed.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(plain[i].number_text);
    EXPECT_EQ(typed[i].summary, plain[i].summary);
    EXPECT_EQ(typed[i].error_log, plain[i].error_log);
    EXPECT_EQ(typed[i].console, plain[i].console);
  }
}

TEST(TypedRecordsCorpus, EachRecordFormattedIsItsSummaryLine) {
  const fs::path corpus = corpus_or_empty();
  if (corpus.empty()) GTEST_SKIP() << "no shared corpus at " << CIFSUM_SHARED_CORPUS_DIR;
  int records = 0;
  int both_symbols = 0;
  int from_labels = 0;
  for (const CorpusCif& cif :
       run_corpus(corpus, RecordOptions{.typed_records = true, .reader = {}})) {
    SCOPED_TRACE(cif.number_text);
    std::vector<std::string> lines;
    for (const std::string& line : file_lines_of(cif.summary))
      if (!is_text_field_line(line)) lines.push_back(line);
    ASSERT_EQ(cif.typed.records.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const BlockRecord& record = cif.typed.records[i];
      EXPECT_EQ(summary_line_of(record, element_list_of(record)), lines[i]);
      EXPECT_EQ(misplaced_part(record), "") << record.reference;
      EXPECT_EQ(record.number, cif.number_text);
      ++records;
      if (record.space_group_hm && record.space_group_hall) ++both_symbols;
      if (record.composition_source == CompositionSource::kLabels) ++from_labels;
    }
  }
  EXPECT_GT(records, 400);
  // The corpus exercises the Hall symbol looked up aside and both sources.
  EXPECT_GT(both_symbols, 100) << records;
  EXPECT_GT(from_labels, 10) << records;
}

TEST(TypedRecordsCorpus, MessagesAreEachCifsErrorLogLines) {
  const fs::path corpus = corpus_or_empty();
  if (corpus.empty()) GTEST_SKIP() << "no shared corpus at " << CIFSUM_SHARED_CORPUS_DIR;
  int with_problems = 0;
  for (const CorpusCif& cif :
       run_corpus(corpus, RecordOptions{.typed_records = true, .reader = {}})) {
    // Every line but the two that announce the CIF, which its path says.
    std::string log = "\r\n Reading data from " + cif.number_text + ".cif\r\n";
    for (const CifMessage& message : cif.typed.messages) log += message.text + "\r\n";
    EXPECT_EQ(log, cif.error_log) << cif.number_text;
    if (cif.typed.has_problems()) ++with_problems;
  }
  EXPECT_GT(with_problems, 100);
}

}  // namespace
}  // namespace cifsum
