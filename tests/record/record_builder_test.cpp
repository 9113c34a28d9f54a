// process_cif end to end: the whole summary line and every console and
// error-log line of a CIF.
#include "record/record_builder.hpp"

#include <gtest/gtest.h>

#include "record/record_harness.hpp"
#include "support/temp_dir.hpp"

namespace cifsum {
namespace {

using testing::console_lines;
using testing::file_lines;
using testing::RecordHarness;
using testing::structure_block;
using testing::structure_record;
using testing::TempDir;

// The items are deliberately not in the order of the record, which puts authors before title
// before journal. The given volume is 809.7, while the cell itself works out at 808.99, so the
// record shows which one was used. The labels name three elements and the formula four, so a count
// of 4 points to the formula.
constexpr std::string_view kMonoclinicCif =
    "data_test\n"
    "_journal_name_full 'J. Example Chem.'\n"
    "_journal_volume 61\n"
    "_journal_year 2005\n"
    "_journal_page_first o123\n"
    "_journal_page_last o125\n"
    "_publ_section_title\n"
    ";\n"
    "A title\n"
    ";\n"
    "loop_\n"
    "_publ_author_name\n"
    "'Author, A.'\n"
    "'Writer, B.'\n"
    "_symmetry_space_group_name_H-M 'P 21/c'\n"
    "_cell_length_a 10.123\n"
    "_cell_length_b 5.4321\n"
    "_cell_length_c 15.0\n"
    "_cell_angle_alpha 90\n"
    "_cell_angle_beta 101.25\n"
    "_cell_angle_gamma 90\n"
    "_cell_volume 809.7\n"
    "_cell_formula_units_Z 4\n"
    "_chemical_formula_sum 'C12 H10 N2 O'\n"
    "loop_\n"
    "_atom_site_label\n"
    "_atom_site_fract_x\n"
    "C1 0.1\n"
    "N1 0.2\n"
    "O1 0.3\n";

TEST(RecordBuilder, MonoclinicExampleLine) {
  RecordHarness run;
  run.run(kMonoclinicCif);
  // The formula's C, H, N, O comes out as C, H, O, N, in the record as well as in the message. The
  // "  4 " is the number of elements, which here happens to equal Z.
  EXPECT_EQ(
      run.summary(),
      file_lines(
          {R"("1234567";"0";"  10.1230";"   5.4321";"  15.0000";" 90.000";"101.250";" 90.000";)"
           R"("      809.70";"  4 ";"P 21/c";"- C 12.00 H 10.00 O 1.00 N 2.00 -";)"
           R"("Author, A. Writer, B. A title J. Example Chem. 61 (2005) o123 o125")"}));
  testing::expect_messages(run,
                           {"", " Reading data from 1234567.cif", " Use the data in block test",
                            " Chemical formula::", "C   12.00 H   10.00 O    1.00 N    2.00"});
}

TEST(RecordBuilder, CifWithoutDataBlockWritesOnlyItsTwoLines) {
  RecordHarness run;
  // The loop stands outside any data block, so no block line is logged, and the lack of one is not
  // reported either.
  run.run("# nothing but a comment\nloop_\n_a 1\n");
  EXPECT_EQ(run.summary(), "");
  testing::expect_messages(run, {"", " Reading data from 1234567.cif"});
}

TEST(RecordBuilder, NothingIsInheritedFromTheCifBefore) {
  RecordHarness run;
  // The bibliography must share a block with the cell, so the "data_first\n" that opens
  // structure_block's text, 11 characters, is cut off and written once at the top. With the
  // heading left in, the CIF would hold two blocks named first.
  const std::string first =
      "data_first\n"
      "_journal_name_full 'J. Example Chem.'\n"
      "_publ_section_title 'A title'\n"
      "loop_\n"
      "_publ_author_name\n"
      "'Author, A.'\n" +
      structure_block("first").substr(std::string_view("data_first\n").size());
  run.run(first, "1234567");
  // The second CIF goes through the same harness and has no bibliography of its own, so anything
  // kept from the first would replace the expected "unknown".
  run.run(structure_block("second"), "1234568");
  EXPECT_EQ(run.summary(), file_lines({structure_record("Author, A. A title J. Example Chem."),
                                       structure_record("unknown", "1234568")}));
  // The log runs on over both CIFs, and each starts with its own empty line.
  testing::expect_messages(
      run,
      {"", " Reading data from 1234567.cif", " Use the data in block first",
       " Chemical formula::", testing::kStructureFormulaLine, "", " Reading data from 1234568.cif",
       " Use the data in block second", " Chemical formula::", testing::kStructureFormulaLine});
}

TEST(RecordBuilder, PdfFlagFollowsTheNumberTextForEveryBlock) {
  // The run without the PDF is needed as well: it shows that the neighbouring 1234568.pdf does not
  // set the flag.
  for (const bool with_pdf : {false, true}) {
    TempDir dir;
    // The file is empty, so the flag can depend on its presence but not on its contents.
    if (with_pdf) testing::write_file(dir / "1234567.pdf", "");
    testing::write_file(dir / "1234568.pdf", "");  // another number's PDF is not ours
    // dir is declared before the harness and is therefore destroyed after it, so the directory
    // object outlives its user.
    RecordHarness run(dir.path());
    run.run(structure_block("one") + structure_block("two"));
    const char* flag = with_pdf ? "1" : "0";
    EXPECT_EQ(run.summary(), file_lines({structure_record("unknown", "1234567", flag),
                                         structure_record("unknown", "1234567", flag)}))
        << "with pdf: " << with_pdf;
  }
}

// The empty volume leaves the token buffer with the year's blank, which the
// absent first page then gets: an empty page, one blank before the last.
TEST(RecordBuilder, EmptyQuotedVolumeBeforeAnAbsentFirstPage) {
  RecordHarness run;
  run.run(
      "data_x\n"
      "_symmetry_space_group_name_H-M 'P 1'\n"
      "_cell_length_a 10\n"
      "_cell_length_b 10\n"
      "_cell_length_c 10\n"
      "_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n"
      "_cell_angle_gamma 90\n"
      "_journal_page_last '12 A'\n"
      "_journal_year ' '\n"
      "_journal_volume ''\n");
  // There is neither a formula nor a label, so the list is "- -", yet the count is 1. The volume
  // is computed as 10 * 10 * 10. The blank year still leaves its brackets, so the bibliography is
  // not replaced by "unknown".
  EXPECT_EQ(run.summary(),
            file_lines({R"("1234567";"0";"  10.0000";"  10.0000";"  10.0000";" 90.000";" 90.000";)"
                        R"(" 90.000";"     1000.00";"  1 ";"P 1";"- -";"    ()  12 A")"}));
}

// A CIF cut off inside a text field, with binary bytes in it, between two
// good ones read from their files.
TEST(RecordBuilder, CorruptCifBetweenTwoGoodOnes) {
  // Here the CIFs are read from disk through run_file, because the cut-off text and its binary
  // bytes have to pass through the real file reading.
  TempDir dir;
  testing::write_file(dir / "1234567.cif", structure_block("good_one"));
  testing::write_file(dir / "1234568.cif",
                      testing::read_file(std::string(CIFSUM_TEST_DATA_DIR) +
                                         "/text-field-cut-off-with-binary-bytes.cif"));
  testing::write_file(dir / "1234569.cif", structure_block("good_two"));
  RecordHarness run(dir.path());
  run.run_file("1234567");
  run.run_file("1234568");
  run.run_file("1234569");

  // The damaged CIF gives no record, and the one after it comes out as if it had been read alone.
  EXPECT_EQ(run.summary(), file_lines({structure_record("unknown", "1234567"),
                                       structure_record("unknown", "1234569")}));
  // The reader error does not discard the block: what was read before the cut is still used. The
  // space group and length a were found, so b is the first item to fail and the others are not
  // asked for.
  const std::string not_found_b = " _cell_length_b                   not found";
  // Console and error log are compared separately because they differ in one line: " CIF reader
  // error in" with its file, block and line appears on the console alone, while "  Unexpected end
  // of data" goes to both.
  EXPECT_EQ(
      run.console(),
      console_lines({"", " Reading data from 1234567.cif", " Use the data in block good_one",
                     " Chemical formula::", testing::kStructureFormulaLine, "",
                     " Reading data from 1234568.cif",
                     " CIF reader error in  1234568.cif  data_truncated    line    7",
                     "  Unexpected end of data", " Use the data in block truncated", not_found_b,
                     "", " Reading data from 1234569.cif", " Use the data in block good_two",
                     " Chemical formula::", testing::kStructureFormulaLine}));
  EXPECT_EQ(run.error_log(),
            file_lines({"", " Reading data from 1234567.cif", " Use the data in block good_one",
                        " Chemical formula::", testing::kStructureFormulaLine, "",
                        " Reading data from 1234568.cif", "  Unexpected end of data",
                        " Use the data in block truncated", not_found_b, "",
                        " Reading data from 1234569.cif", " Use the data in block good_two",
                        " Chemical formula::", testing::kStructureFormulaLine}));
}

}  // namespace
}  // namespace cifsum
