// What a file's name says: a CIF to walk to, compressed or not, the
// record number and the PDF beside it.
#include "collect/cif_names.hpp"

#include <gtest/gtest.h>

namespace cifsum {
namespace {

// Runs a table of paths through the name functions, which judge the text alone: no file is made
// here. The two kind checks get the last component from file_name_of, while the record number and
// the PDF companion are taken from the whole path.
TEST(CifNames, NameGivesKindNumberAndPdfCompanion) {
  struct Case {
    const char* path;
    bool cif;
    bool gzip;
    // Exactly seven digits before a CIF ending, leading zeros kept; empty otherwise, so
    // "12345678.cif" and "1234567.txt" give none.
    const char* number;
    // A CIF ending, with its .gz, gives way to .pdf once: "1234567.cif.cif" gives
    // "1234567.cif.pdf". Other names keep all they have: "notes.gz" gives "notes.gz.pdf".
    const char* pdf;
  };
  const Case cases[] = {
      {"1234567.cif", true, false, "1234567", "1234567.pdf"},
      {"cif/1/00/00/1000000.cif", true, false, "1000000", "cif/1/00/00/1000000.pdf"},
      {"/abs/1000000.cif.gz", true, true, "1000000", "/abs/1000000.pdf"},
      {"run/1234567.CIF", true, false, "1234567", "run/1234567.pdf"},
      {"run/1234567.Cif.Gz", true, true, "1234567", "run/1234567.pdf"},
      {"0000001.cif", true, false, "0000001", "0000001.pdf"},
      {"lab/compound-12_final.cif", true, false, "", "lab/compound-12_final.pdf"},
      {"12345678.cif", true, false, "", "12345678.pdf"},
      {"123456.cif", true, false, "", "123456.pdf"},
      {"123456a.cif", true, false, "", "123456a.pdf"},
      {" 123456.cif", true, false, "", " 123456.pdf"},
      {"1234567.cif.cif", true, false, "", "1234567.cif.pdf"},
      // A file named by an operand is read whatever its name.
      {"1234567.txt", false, false, "", "1234567.txt.pdf"},
      {"notes.gz", false, true, "", "notes.gz.pdf"},
      {"1234567.cif.bak", false, false, "", "1234567.cif.bak.pdf"},
      {"dir.cif/1234567", false, false, "", "dir.cif/1234567.pdf"},
      {"1234567", false, false, "", "1234567.pdf"},
      {".cif", true, false, "", ".pdf"},
      {"cif", false, false, "", "cif.pdf"},
      {"a/b\xff.cif", true, false, "", "a/b\xff.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The folder has to be cut off first: "dir.cif/1234567" is judged by "1234567".
    EXPECT_EQ(is_cif_name(file_name_of(c.path)), c.cif);
    EXPECT_EQ(is_gzip_name(file_name_of(c.path)), c.gzip);
    EXPECT_EQ(record_number_of(c.path), c.number);
    EXPECT_EQ(pdf_companion_of(c.path), c.pdf);
  }
}

}  // namespace
}  // namespace cifsum
