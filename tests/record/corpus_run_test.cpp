// The built tool over the shared corpus of real CIFs: every summary line is
// a well-formed record (or the one text-field line get_char_ may write), a
// few records checked by hand against their CIFs come out exactly, and the
// whole output stays what it was when it was kept in tests/record/data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
}

bool all_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Leading blanks, an optional minus sign, digits, a point and `decimals`
// digits, `width` characters in all; or `width` asterisks.
bool is_fixed_field(std::string_view field, std::size_t width, std::size_t decimals) {
  if (field.size() != width) return false;
  if (field == std::string(width, '*')) return true;
  const std::size_t first = field.find_first_not_of(' ');
  std::string_view number = field.substr(first == std::string_view::npos ? field.size() : first);
  if (!number.empty() && number.front() == '-') number.remove_prefix(1);
  const std::size_t point = number.find('.');
  return point != std::string_view::npos && all_digits(number.substr(0, point)) &&
         number.size() - point - 1 == decimals && all_digits(number.substr(point + 1));
}

// An amount of the element list: fixed point with two decimals, or the six
// asterisks of one that does not fit.
bool is_amount(std::string_view token) {
  if (token == "******") return true;
  const std::size_t point = token.find('.');
  return point != std::string_view::npos && all_digits(token.substr(0, point)) &&
         token.size() - point == 3 && all_digits(token.substr(point + 1));
}

// Why `line` is not a well-formed record; empty when it is one.
std::string record_fault(const std::string& line) {
  if (line.size() < 2 || line.front() != '"' || line.back() != '"')
    return "not enclosed in double quotes";
  const std::vector<std::string> fields = split(line.substr(1, line.size() - 2), "\";\"");
  if (fields.size() != 13) return std::to_string(fields.size()) + " fields";
  if (fields[0].size() != 7 || !all_digits(fields[0])) return "number text";
  if (fields[1] != "0" && fields[1] != "1") return "PDF flag";
  for (std::size_t i = 2; i < 5; ++i) {
    if (!is_fixed_field(fields[i], 9, 4)) return "cell length " + fields[i];
  }
  for (std::size_t i = 5; i < 8; ++i) {
    if (!is_fixed_field(fields[i], 7, 3)) return "cell angle " + fields[i];
  }
  if (!is_fixed_field(fields[8], 12, 2)) return "volume " + fields[8];
  const std::string& count_field = fields[9];
  if (count_field.size() != 4 || count_field[0] != ' ' || count_field[3] != ' ' ||
      !all_digits(
          count_field.substr(count_field[1] == ' ' ? 2 : 1, count_field[1] == ' ' ? 1 : 2))) {
    return "count " + count_field;
  }
  const int count = std::stoi(count_field);
  if (count < 1 || count > 24) return "count out of range";

  const std::string& list = fields[11];
  if (list.size() < 3 || list.substr(0, 2) != "- " || list.substr(list.size() - 2) != " -" ||
      list.find("  ") != std::string::npos) {
    return "element list " + list;
  }
  std::vector<std::string> tokens;
  if (list != "- -") tokens = split(list.substr(2, list.size() - 4), " ");
  // A formula's list alternates symbols and amounts; amounts are four
  // characters or more, symbols two at most.
  const bool from_formula =
      std::any_of(tokens.begin(), tokens.end(), [](const std::string& t) { return t.size() > 2; });
  if (from_formula) {
    if (tokens.size() != 2 * static_cast<std::size_t>(count))
      return "formula list does not match the count";
    for (std::size_t i = 0; i < tokens.size(); i += 2) {
      if (tokens[i].empty() || tokens[i].size() > 2) return "symbol " + tokens[i];
      if (!is_amount(tokens[i + 1])) return "amount " + tokens[i + 1];
    }
  } else if (tokens.size() != static_cast<std::size_t>(count) &&
             tokens.size() + 1 != static_cast<std::size_t>(count)) {
    // From labels, one of the distinct symbols may be the blank one, which
    // the tidied list no longer shows.
    return "label list does not match the count";
  }
  return "";
}

// The line get_char_ writes when a text field runs into a title line.
bool is_text_field_line(const std::string& line) {
  return line.size() == 83 && line.substr(0, 3) == " 4 ";
}

// Records checked field by field against their CIFs:
// 3000002 (006_ethylnitramine): a plain structure; journal name unquoted and
//   so not captured, one-character last page absent, volume computed from
//   a monoclinic cell.
// 3000269 (b110583n, with its PDF): data_global holds authors and title;
//   its three structure blocks, named with a blank, inherit both.
// 3000280 (cell_parameters-sg): no formula and no labels; the line after
//   the author's adds its quoted Hall symbol to the captured authors.
// 3000666 (unparsable-formulae1/1100062): the sum formula is rejected ("/")
//   and the composition comes from the labels Li, Fe, I, O.
const std::vector<std::pair<std::string, std::vector<std::string>>> kGoldenRecords = {
    {"3000002",
     {R"("3000002";"0";"   6.1300";"   6.4800";"   6.0800";" 90.000";"114.550";" 90.000";"      219.68";"  4 ";)"
      R"("P 21 /m";"- C 2.00 H 6.00 O 2.00 N 2.00 -";"   160 (1947) 826")"}},
    {"3000269",
     {R"("3000269";"1";"  10.5525";"  15.1794";"  21.2565";" 90.000";" 98.726";" 90.000";"     3365.47";"  8 ";)"
      R"("P 21 /c";"- C 56.00 H 58.00 O 2.00 N 2.00 P 4.00 Pd 4.00 Se 8.00 W 2.00 -";)"
      R"("Leung, Wa-Hung Song, Yinling Wong, Wai-Yeung Xin, Xinquan Zhang, Qian-Feng Syntheses, molecular )"
      R"(structures and optical nonlinearities of heteroselenometallic W-Se-Pd compounds containing )"
      R"(bidentate phosphine ligands.")",
      R"("3000269";"1";"   9.3350";"  10.6129";"  15.6580";" 82.728";" 76.978";" 79.735";"     1481.12";"  6 ";)"
      R"("P-1";"- C 26.00 H 24.00 P 2.00 Pd 1.00 Se 4.00 W 1.00 -";)"
      R"("Leung, Wa-Hung Song, Yinling Wong, Wai-Yeung Xin, Xinquan Zhang, Qian-Feng Syntheses, molecular )"
      R"(structures and optical nonlinearities of heteroselenometallic W-Se-Pd compounds containing )"
      R"(bidentate phosphine ligands.")",
      R"("3000269";"1";"  10.0512";"  14.8092";"  10.8528";" 90.000";" 91.481";" 90.000";"     1614.90";"  7 ";)"
      R"("P2(1)/m";"- C 28.00 H 28.00 P 2.00 Cl 2.00 Pd 1.00 Se 4.00 W 1.00 -";)"
      R"("Leung, Wa-Hung Song, Yinling Wong, Wai-Yeung Xin, Xinquan Zhang, Qian-Feng Syntheses, molecular )"
      R"(structures and optical nonlinearities of heteroselenometallic W-Se-Pd compounds containing )"
      R"(bidentate phosphine ligands.")"}},
    {"3000280",
     {R"("3000280";"0";"  10.0000";"  10.0000";"  10.0000";" 90.000";" 90.000";" 90.000";"     1000.00";"  1 ";)"
      R"("P 1 21/c 1";"- -";"Name Surname -P 2ybc")"}},
    {"3000666",
     {R"("3000666";"0";"   5.4632";"   5.4632";"   5.0859";" 90.000";" 90.000";"120.000";"      131.50";"  4 ";)"
      R"("P 63";"- Li Fe I O -";"Lan, Y Chen, X Tao, Z Xie, A Jiang, P Xu, T Xu, Y X-ray powder diffraction )"
      R"(data and Rietveld refinement for a new iodate: (LiFe~1/3~)(IO~3~)~2~ Power Diffraction 17 (2002) 132 )"
      R"(134")"}},
};

struct CorpusRunOutput {
  testing::RunResult result;
  std::string summary;
  std::string error_log;
};

// The tool over every number of the corpus, in a copy of it.
CorpusRunOutput run_over_corpus(const fs::path& corpus) {
  testing::TempDir dir;
  for (const auto& entry : fs::directory_iterator(corpus))
    fs::copy_file(entry.path(), dir / entry.path().filename().string());
  CorpusRunOutput output;
  output.result = testing::run_program(CIFSUM_BINARY, dir.path(), "3000001\n678\n");
  output.summary = testing::read_file(dir / "3000001.txt");
  output.error_log = testing::read_file(dir / "3000001.err");
  return output;
}

// Empty when `found` is `kept`; else the first line where they part.
std::string first_difference(const std::string& found, const std::string& kept) {
  if (found == kept) return "";
  const std::vector<std::string> found_lines = split(found, "\n");
  const std::vector<std::string> kept_lines = split(kept, "\n");
  std::size_t i = 0;
  while (i < found_lines.size() && i < kept_lines.size() && found_lines[i] == kept_lines[i]) ++i;
  const auto line_or_end = [i](const std::vector<std::string>& lines) {
    return i < lines.size() ? "[" + lines[i] + "]" : std::string("(end)");
  };
  return "line " + std::to_string(i + 1) + ": found " + line_or_end(found_lines) + ", kept " +
         line_or_end(kept_lines);
}

TEST(CorpusRun, EveryLineOfTheSummaryIsWellFormed) {
  const fs::path corpus = CIFSUM_SHARED_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
  const CorpusRunOutput output = run_over_corpus(corpus);
  ASSERT_EQ(output.result.exit_status, 0) << output.result.err;
  const std::string& summary = output.summary;
  ASSERT_FALSE(summary.empty());
  ASSERT_EQ(summary.substr(summary.size() - 2), "\r\n");
  std::vector<std::string> lines = split(summary.substr(0, summary.size() - 2), "\r\n");
  int records = 0;
  for (const std::string& line : lines) {
    if (is_text_field_line(line)) continue;
    EXPECT_EQ(record_fault(line), "") << line;
    ++records;
  }
  EXPECT_GT(records, 400);

  for (const auto& [number, golden] : kGoldenRecords) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
      if (line.compare(0, 9, "\"" + number + "\"") == 0) found.push_back(line);
    }
    EXPECT_EQ(found, golden) << number;
  }
}

// Any change to the reader or the record builder that alters a byte of the
// output over real files shows here; when a change is meant, the kept copy is
// renewed with the run's files and the difference reviewed line by line.
TEST(CorpusRun, OutputIsTheKeptCopy) {
  const fs::path corpus = CIFSUM_SHARED_CORPUS_DIR;
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no shared corpus at " << corpus;
  const CorpusRunOutput output = run_over_corpus(corpus);
  ASSERT_EQ(output.result.exit_status, 0) << output.result.err;
  const fs::path kept = fs::path(CIFSUM_TEST_DATA_DIR) / "corpus-run";
  EXPECT_EQ(first_difference(output.summary, testing::read_file(kept / "summary.txt")), "");
  EXPECT_EQ(first_difference(output.error_log, testing::read_file(kept / "error-log.txt")), "");
  EXPECT_EQ(first_difference(output.result.out, testing::read_file(kept / "console.txt")), "");
  EXPECT_EQ(output.result.err, "");
}

}  // namespace
}  // namespace cifsum
