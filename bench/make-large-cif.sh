#!/usr/bin/env bash
# make-large-cif.sh LINES OUT: writes a CIF of about LINES lines to OUT: one
# data block with a bibliography, a cell, a formula, a loop of 10000 atom
# sites and long text fields that make up the rest of the lines.
set -euo pipefail
lines=$1 out=$2
awk -v total="$lines" 'BEGIN {
  print "data_large"
  print "loop_"
  print "_publ_author_name"
  print "_publ_author_address"
  print "'\''Author, A.'\''"
  print ";Somewhere"
  print ";"
  print "_publ_section_title"
  print ";"
  print " A generated structure with long text fields"
  print ";"
  print "_journal_name_full '\''Journal of Generated Data'\''"
  print "_journal_year 2026"
  print "_journal_volume 1"
  print "_journal_page_first 1"
  print "_journal_page_last 2"
  print "_symmetry_space_group_name_H-M '\''P 21/c'\''"
  print "_cell_length_a 10.123(4)"
  print "_cell_length_b 5.4321(2)"
  print "_cell_length_c 15.0"
  print "_cell_angle_alpha 90"
  print "_cell_angle_beta 101.25(3)"
  print "_cell_angle_gamma 90"
  print "_cell_volume 809.7"
  print "_cell_formula_units_Z 4"
  print "_chemical_formula_sum '\''C12 H10 N2 O'\''"
  print "loop_"
  print "_atom_site_label"
  print "_atom_site_fract_x"
  print "_atom_site_fract_y"
  print "_atom_site_fract_z"
  for (i = 1; i <= 10000; i++) printf "C%d 0.%04d(2) 0.%04d(3) 0.%04d(4)\n", i, i % 10000, (i * 7) % 10000, (i * 13) % 10000
  written = 31 + 10000
  n = 0
  while (written < total) {
    n++
    printf "_generated_text_%d\n;\n", n
    written += 2
    for (k = 0; k < 1000 && written < total - 1; k++) {
      print "  Free text of a long remark field, line after line, as refinement programs write."
      written++
    }
    print ";"
    written++
  }
}' >"$out"
