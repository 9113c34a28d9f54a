/*
 * Checks the two text steps behind a summary line: squeezing the blanks of an element list, and
 * laying out a filled-in record as quoted fields between semicolons. Whole strings are compared,
 * so a single shifted blank fails a case. The layout tests start from one shared monoclinic record
 * and change only the fields they are about. Its element list is already tidied, so tidying and
 * layout are tested apart.
 */
#include "record/summary_record.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "common/fixed_text.hpp"

namespace cifsum {
namespace {

TEST(TidyElementList, CollapsesRunsOfBlanksAndKeepsTheClosingHyphen) {
  struct Case {
    const char* list;  // as the formula or label step leaves it, before padding to 255
    const char* expected;
  };
  const Case cases[] = {
      {"- C   12.00 H   10.00 O    1.00 N    2.00  -", "- C 12.00 H 10.00 O 1.00 N 2.00 -"},
      {"- C  H  N  O -", "- C H N O -"},
      {"- -", "- -"},  // the single blank symbol
      {"- C ****** H    2.00  -", "- C ****** H 2.00 -"},
      {"- C     O -", "- C O -"},  // a blank symbol between two others
  };
  for (const Case& c : cases) {
    // Padding leaves a long tail of blanks after the closing hyphen. The expected strings end at
    // the hyphen, so the tail has to go as well as the inner runs.
    const FixedText<255> list(c.list);
    EXPECT_EQ(tidy_element_list(list.view()), c.expected) << c.list;
  }
}

// The fixed part of the monoclinic example; each case changes one field.
SummaryRecord example_record() {
  SummaryRecord record;
  record.number_text = "1234567";
  record.pdf_flag = 0;
  // Lengths first, then angles. Lengths print in nine columns with four decimals, angles in seven
  // with three.
  record.cell = {10.123f, 5.4321f, 15.0f, 90.0f, 101.25f, 90.0f};
  record.volume = 809.7f;
  record.element_count = 4;
  // The blanks at the end are deliberate: the expected field is "P 21/c", so the formatter has to
  // drop them.
  record.space_group = "P 21/c                          ";
  record.element_list = "- C 12.00 H 10.00 O 1.00 N 2.00 -";
  record.reference_text = "...   ";
  return record;
}

TEST(FormatSummaryRecord, MonoclinicExample) {
  EXPECT_EQ(format_summary_record(example_record()),
            R"("1234567";"0";"  10.1230";"   5.4321";"  15.0000";" 90.000";"101.250";" 90.000";)"
            R"("      809.70";"  4 ";"P 21/c";"- C 12.00 H 10.00 O 1.00 N 2.00 -";"...")");
}

TEST(FormatSummaryRecord, FieldWidthsAsterisksAndUnescapedText) {
  struct Case {
    const char* what;
    void (*change)(SummaryRecord&);
    const char* expected;
  };
  const Case cases[] = {
      {"PDF flag and element count 12",
       [](SummaryRecord& r) {
         // The count is right-aligned in three columns and followed by a blank: 12 gives " 12 "
         // where 4 gives "  4 ".
         r.pdf_flag = 1;
         r.element_count = 12;
       },
       R"("1234567";"1";"  10.1230";"   5.4321";"  15.0000";" 90.000";"101.250";" 90.000";)"
       R"("      809.70";" 12 ";"P 21/c";"- C 12.00 H 10.00 O 1.00 N 2.00 -";"...")"},
      {"blank space group",
       [](SummaryRecord& r) { r.space_group = "                                "; },
       R"("1234567";"0";"  10.1230";"   5.4321";"  15.0000";" 90.000";"101.250";" 90.000";)"
       R"("      809.70";"  4 ";"";"- C 12.00 H 10.00 O 1.00 N 2.00 -";"...")"},
      {"leading blanks of the space group kept",
       [](SummaryRecord& r) { r.space_group = "  P 1   "; },
       R"("1234567";"0";"  10.1230";"   5.4321";"  15.0000";" 90.000";"101.250";" 90.000";)"
       R"("      809.70";"  4 ";"  P 1";"- C 12.00 H 10.00 O 1.00 N 2.00 -";"...")"},
      {"values too wide for their fields",
       [](SummaryRecord& r) {
         // Values on both sides of each width. 10000.0000 needs ten characters in a field of nine
         // and turns into asterisks, while -999.5000 just fits. For the angles, 1000.000 is one
         // too wide for seven and -99.990 fits. The volume 1000000000.00 needs 13 of 12. 9999.99f
         // prints as 9999.9902 because that is the nearest float.
         r.cell = {10000.0f, 9999.99f, -999.5f, 1000.0f, 999.9f, -99.99f};
         r.volume = 1.0e9f;
       },
       R"("1234567";"0";"*********";"9999.9902";"-999.5000";"*******";"999.900";"-99.990";)"
       R"("************";"  4 ";"P 21/c";"- C 12.00 H 10.00 O 1.00 N 2.00 -";"...")"},
      {"volume that is not a number",
       [](SummaryRecord& r) { r.volume = std::numeric_limits<float>::quiet_NaN(); },
       R"("1234567";"0";"  10.1230";"   5.4321";"  15.0000";" 90.000";"101.250";" 90.000";)"
       R"("************";"  4 ";"P 21/c";"- C 12.00 H 10.00 O 1.00 N 2.00 -";"...")"},
      {"small values, a tie and a negative zero",
       [](SummaryRecord& r) {
         // Values that round to zero keep their minus sign. 0.0005f is stored slightly above
         // 0.0005 and so rounds up to 0.001, whereas 0.125 is exact in binary, a true tie, and
         // goes to the even digit, 0.12.
         r.cell = {0.5f, -0.00001f, 0.00006f, 0.0f, 0.0005f, -0.0004f};
         r.volume = 0.125f;
       },
       R"("1234567";"0";"   0.5000";"  -0.0000";"   0.0001";"  0.000";"  0.001";" -0.000";)"
       R"("        0.12";"  4 ";"P 21/c";"- C 12.00 H 10.00 O 1.00 N 2.00 -";"...")"},
      {"quotes and semicolons are not escaped",
       [](SummaryRecord& r) {
         r.space_group = R"(P "1";)";
         r.element_list = "- C; -";
         r.reference_text = R"(A "quoted"; title)";
       },
       R"("1234567";"0";"  10.1230";"   5.4321";"  15.0000";" 90.000";"101.250";" 90.000";)"
       R"("      809.70";"  4 ";"P "1";";"- C; -";"A "quoted"; title")"},
  };
  for (const Case& c : cases) {
    // A new record for each case, so that one case's change does not carry over into the next.
    SummaryRecord record = example_record();
    c.change(record);
    EXPECT_EQ(format_summary_record(record), c.expected) << c.what;
  }
}

TEST(FormatSummaryRecord, LongReferenceTextIsWrittenWhole) {
  SummaryRecord record = example_record();
  // 2000 characters with a different last one, so that a cut at the end would show.
  const std::string reference = std::string(1999, 'x') + "y";
  record.reference_text = reference;
  EXPECT_EQ(format_summary_record(record),
            R"("1234567";"0";"  10.1230";"   5.4321";"  15.0000";" 90.000";"101.250";" 90.000";)"
            R"("      809.70";"  4 ";"P 21/c";"- C 12.00 H 10.00 O 1.00 N 2.00 -";")" +
                reference + "\"");
}

}  // namespace
}  // namespace cifsum
