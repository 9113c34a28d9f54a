// What goes into a generated document: a bibliography, a cell, a space
// group, formulas and atom sites as crystallographers' CIFs have them, in
// shuffled order, with the odd value or layout a reader must cope with.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cif_writer.hpp"
#include "variants.hpp"

namespace {

using Row = std::vector<std::string>;

// Adds to the list of oddities that describes the document, so "long title" followed by "2 blocks"
// reads "long title, 2 blocks". It needs `what`, which the chunks do not capture, so notes are
// made while a block is being planned.
void note(std::string& what, const std::string& text) { what += (what.empty() ? "" : ", ") + text; }

// Builds the text digit by digit, so leading zeros are kept and the result has exactly count
// characters.
std::string digits(Random& r, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + r.below(10));
  return text;
}

// 12.3456(7) and its kin, now and then something no number reader takes.
std::string number(Random& r, int lo, int hi) {
  if (r.percent(3)) {
    return r.pick({"?", ".", "abc", "1.2.3", "-5", "1e3", "12345678.9", "(3)", "10.5(", "0",
                   "7.5)2(", "+3.25", "1.0E-2(1)", "99999999999999999999", "-0.0", "5.", ".5(1)"});
  }
  // lo and hi bound the whole part only: number(r, 2, 45) can give 45.99(3). The odd values above
  // ignore both bounds.
  std::string text = std::to_string(r.between(lo, hi));
  if (r.percent(85)) text += "." + digits(r, r.between(1, 5));
  if (r.percent(55)) text += "(" + std::to_string(r.between(1, 40)) + ")";
  return text;
}

std::string angle(Random& r) {
  // Right and 120 degree angles are drawn more than half of the time, in several precisions; the
  // rest have a whole part from 60 to 119.
  if (r.percent(55)) return r.pick({"90", "90.0", "90.00", "90.000", "120", "120.00", "90.000(0)"});
  return number(r, 60, 119);
}

std::string element(Random& r) {
  // Out of 100 rolls, 30 give C, 15 H, 15 O and 10 N; the last 30 share the longer list.
  const int roll = r.between(0, 99);
  if (roll < 30) return "C";
  if (roll < 45) return "H";
  if (roll < 60) return "O";
  if (roll < 70) return "N";
  return r.pick({"S",  "P",  "Cl", "Br", "Fe", "Cu", "Zn", "Na", "K",  "Ca",
                 "Al", "Si", "Mn", "Co", "Ni", "B",  "F",  "I",  "Mg", "Pt",
                 "U",  "Ag", "Sn", "Xe", "D",  "Li", "Ba", "Er"});
}

std::string site_label(Random& r, int index) {
  std::string label = element(r) + std::to_string(index);
  if (r.percent(15)) label += r.pick({"A", "B", "W", "'", "_2", "a", "WA"});
  // This replaces the whole label, index and suffix included, so two sites of one loop can end up
  // with the same label.
  if (r.percent(2)) label = r.pick({"Uiso", "X1", "Q1", "?", "1C", "c1", "CL3", "Du1"});
  return label;
}

// Returns a formula of symbols and counts such as "C12 H10 Fe2", or now and then an odd one, which
// it notes. Because of that note it has to be called while planning, before the chunk that writes
// the formula is made.
std::string formula(Random& r, std::string& what) {
  if (r.percent(8)) {
    note(what, "odd formula");
    return r.pick(
        {"C12H10N2O", "c6 h6", "Xx2 O", "C1.5 H3", "(C H3)3 P", "C H4 (N2 O", "C6 H6 . 2(H2 O)",
         "Na Cl", "C2 H3 O2 -", "Fe2 O3 ?", "((((((((((((((((((((((((((C))))))))))))))))))))))))))",
         "H He Li Be B C N O F Ne Na Mg Al Si P S Cl Ar K Ca Sc Ti V Cr Mn Fe Co Ni Cu Zn Ga",
         "C 12 H 10", "C12 H10 N2 O, 2(H2 O)", "K2 [Pt Cl4]", "C0 H0", "C999999 H1"});
  }
  std::vector<std::string> elements{"C", "H"};
  const int extra = r.between(0, 5);
  for (int i = 0; i < extra; ++i) {
    const std::string e = element(r);
    // A repeated element is skipped, so a formula can have fewer than extra further elements, and
    // none is listed twice.
    if (std::find(elements.begin(), elements.end(), e) == elements.end()) elements.push_back(e);
  }
  // C and H were put in first and cannot have been added again, so erasing two entries removes
  // exactly them. If nothing else was drawn the list is now empty, and the next line supplies O to
  // keep the formula from being blank.
  if (r.percent(20)) elements.erase(elements.begin(), elements.begin() + 2);  // an inorganic one
  if (elements.empty()) elements.push_back("O");
  std::string text;
  for (const auto& e : elements) {
    if (!text.empty()) text += ' ';
    text += e;
    if (r.percent(80)) text += std::to_string(r.between(1, 60));
    if (r.percent(5)) text += "." + digits(r, 1);
  }
  return text;
}

std::vector<std::string> words(Random& r, int count) {
  // Many entries look like CIF syntax: a comment, a data name, a block header, quotes in mid-word.
  // None starts with a semicolon, and a new one must not: these words can begin a line of a text
  // field, where it would end the field.
  static const std::vector<std::string> pool{"Crystal",
                                             "structure",
                                             "of",
                                             "the",
                                             "new",
                                             "copper(II)",
                                             "complex",
                                             "with",
                                             "2,2'-bipyridine",
                                             "hydrate",
                                             "synthesis",
                                             "and",
                                             "characterization",
                                             "tris(ethylenediamine)",
                                             "[Co(NH~3~)~6~]Cl~3~",
                                             "\\a-quartz",
                                             "low-temperature",
                                             "polymorph",
                                             "O'Neil's",
                                             "\"salt\";",
                                             "a",
                                             "study",
                                             "at",
                                             "100",
                                             "K",
                                             "phase",
                                             "transition",
                                             "M\\\"uller",
                                             "catena-poly[",
                                             "]",
                                             "{bis}",
                                             "#1",
                                             "_underscore",
                                             "data_like",
                                             "loop_like",
                                             "semi;colon"};
  std::vector<std::string> out;
  // Words are drawn with repeats, so count may exceed the size of the pool.
  for (int i = 0; i < count; ++i) out.push_back(r.pick(pool));
  return out;
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const auto& piece : pieces) text += (text.empty() ? "" : " ") + piece;
  return text;
}

// Like the other planning functions below, this writes nothing itself. It decides which items the
// block has and appends one chunk for each; the values inside a chunk are drawn when block runs
// it. Chunks outlive this call, so they may hold r and w by reference but must copy locals.
void bibliography(Random& r, CifWriter& w, std::vector<std::function<void()>>& chunks,
                  std::string& what) {
  if (r.percent(80)) {
    chunks.push_back([&r, &w] {
      w.item("_journal_name_full",
             r.pick({"Acta Crystallographica Section C", "Acta Cryst. E", "Inorganic Chemistry",
                     "Journal of Solid State Chemistry", "Z. Anorg. Allg. Chem.",
                     "American Mineralogist", "Zeitschrift f\\\"ur Kristallographie", "?",
                     "Journal of the \"Society\"; Letters", "J. O'Chem."}));
    });
  }
  if (r.percent(60))
    chunks.push_back([&r, &w] {
      w.item("_journal_coden_ASTM", r.pick({"ACSCEE", "INOCAJ", "?", "JSSCBI"}));
    });
  if (r.percent(75))
    chunks.push_back([&r, &w] {
      w.item("_journal_year", r.percent(90) ? std::to_string(r.between(1950, 2030)) : "?");
    });
  if (r.percent(75))
    chunks.push_back([&r, &w] {
      w.item("_journal_volume", r.percent(90) ? std::to_string(r.between(1, 120)) : "?");
    });
  if (r.percent(70))
    chunks.push_back([&r, &w] {
      w.item("_journal_page_first", r.percent(90) ? std::to_string(r.between(1, 9999)) : "?");
    });
  if (r.percent(60))
    chunks.push_back([&r, &w] {
      w.item("_journal_page_last", r.percent(90) ? std::to_string(r.between(1, 9999)) : ".");
    });
  if (r.percent(40)) {
    chunks.push_back([&r, &w] {
      w.item(r.pick({"_chemical_name", "_chemical_name_systematic", "_chemical_name_common",
                     "_chemical_name_mineral"}),
             r.percent(80) ? joined(words(r, r.between(1, 6))) : "?");
    });
  }
  if (r.percent(15))
    chunks.push_back([&r, &w] {
      // The quotes in 'Smith, J.' are part of the value. Its last one ends the text, so single
      // quotes do not fit and the writer has to use double quotes or a text field.
      w.item("_publ_contact_author_name", r.pick({"'Smith, J.'", "Doe, J", "?"}));
    });
  if (r.percent(75)) {
    // Drawn here and not in the chunk, since the note needs `what`; the chunk gets the result as a
    // copy.
    const bool long_title = r.percent(15);
    if (long_title) note(what, "long title");
    chunks.push_back([&r, &w, long_title] {
      std::vector<std::string> text;
      const int lines = r.between(1, 4);
      for (int i = 0; i < lines; ++i)
        text.push_back(joined(words(r, long_title ? r.between(12, 30) : r.between(2, 9))));
      // A line that is itself a data name, yet only content when it stands inside a text field.
      if (r.percent(5)) text.push_back("_publ_section_title");
      if (r.percent(50) && lines == 1) {
        w.item("_publ_section_title", text[0]);
      } else {
        w.text_field("_publ_section_title", text);
      }
    });
  }
  if (r.percent(70)) {
    chunks.push_back([&r, &w] {
      static const std::vector<std::string> authors{"Smith, J.",
                                                    "O'Brien, P.",
                                                    "M\\\"uller, K.",
                                                    "Zhang, Wei",
                                                    "van der Berg, A. B.",
                                                    "Doe, J",
                                                    "Ng",
                                                    "?",
                                                    "Lee, \"Sam\""};
      // Drawn once for the whole list, so that each row has as many values as the loop has names.
      const bool address = r.percent(40);
      std::vector<Row> rows;
      const int count = r.between(1, 8);
      for (int i = 0; i < count; ++i) {
        Row row{r.pick(authors)};
        if (address)
          row.push_back(r.pick({"?", "Department of Chemistry, University of Somewhere",
                                "Institut f\\\"ur Kristallographie; Aachen"}));
        rows.push_back(row);
      }
      if (address) {
        w.loop({"_publ_author_name", "_publ_author_address"}, rows);
      } else if (count == 1 && r.percent(50)) {
        w.item("_publ_author_name", rows[0][0]);
      } else {
        w.loop({"_publ_author_name"}, rows);
      }
    });
  }
}

void cell_and_symmetry(Random& r, CifWriter& w, std::vector<std::function<void()>>& chunks,
                       std::string& what) {
  // Each of the six cell items is left out on its own draw, 2 times in 100, so about 89 cells in
  // 100 have them all. The chunks copy only a pointer to axis or name, which is enough because
  // string literals last as long as the program.
  for (const char* axis : {"a", "b", "c"}) {
    if (r.percent(98))
      chunks.push_back(
          [&r, &w, axis] { w.item(std::string("_cell_length_") + axis, number(r, 2, 45)); });
  }
  for (const char* name : {"alpha", "beta", "gamma"}) {
    if (r.percent(98))
      chunks.push_back([&r, &w, name] { w.item(std::string("_cell_angle_") + name, angle(r)); });
  }
  // The volume is drawn on its own and does not follow from the lengths and angles, so the two
  // cannot be checked against each other.
  if (r.percent(75)) chunks.push_back([&r, &w] { w.item("_cell_volume", number(r, 40, 20000)); });
  if (r.percent(75))
    chunks.push_back([&r, &w] {
      w.item("_cell_formula_units_Z", r.percent(95) ? std::to_string(r.between(1, 16)) : "?");
    });
  const int groups = r.between(0, 9);  // 0 none, 1-5 H-M, 6-7 Hall, 8-9 both
  if (groups == 0) note(what, "no space group");
  // The two symbols are drawn separately, so a block with both may name two different space
  // groups.
  if (groups >= 1 && groups != 6 && groups != 7) {
    chunks.push_back([&r, &w] {
      w.item("_symmetry_space_group_name_H-M",
             r.pick({"P 21/c", "P2~1~/n", "P -1", "C 2/c", "P 21 21 21", "F m -3 m", "I 41/a m d",
                     "P 63/m m c", "R -3 :H", "P a -3", "P21/c", "P-1", "?",
                     "P 1 21/n 1 with a much longer setting text than fits"}));
    });
  }
  if (groups >= 6) {
    chunks.push_back([&r, &w] {
      w.item("_symmetry_space_group_name_Hall",
             r.pick({"-P 2ybc", "P 1", "-C 2yc", "P 2ac 2ab", "-F 4 2 3", "?"}));
    });
  }
}

void formulas(Random& r, CifWriter& w, std::vector<std::function<void()>>& chunks,
              std::string& what) {
  // The three formulas are independent draws: a block can have any of them or none, and they need
  // not describe the same compound.
  if (r.percent(75)) {
    const std::string text = formula(r, what);
    chunks.push_back([&r, &w, text] {
      if (r.percent(4)) {
        // The second line adds C1 to the formula, so a reader that stops after one line of the
        // field gets a different sum.
        w.text_field("_chemical_formula_sum", {text, "C1"});  // over two lines
      } else {
        w.item("_chemical_formula_sum", text);
      }
    });
  }
  if (r.percent(20)) {
    const std::string text = formula(r, what);
    chunks.push_back([&w, text] { w.item("_chemical_formula_structural", text); });
  }
  if (r.percent(25)) {
    const std::string text = formula(r, what) + (r.percent(40) ? ", 2(H2 O)" : "");
    chunks.push_back([&w, text] { w.item("_chemical_formula_moiety", text); });
  }
}

void atom_sites(Random& r, CifWriter& w, std::vector<std::function<void()>>& chunks,
                std::string& what) {
  if (!r.percent(80)) return;
  // Both oddities are settled here because they are noted; the sites themselves are made only when
  // the chunk runs.
  const bool many = r.percent(1);
  if (many) note(what, "10001 atom sites");
  const bool miscount = r.percent(4);
  if (miscount) note(what, "short last packet");
  chunks.push_back([&r, &w, many, miscount] {
    std::vector<std::string> names;
    if (r.percent(95)) names.push_back("_atom_site_label");
    if (r.percent(60)) names.push_back("_atom_site_type_symbol");
    if (r.percent(90))
      names.insert(names.end(), {"_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z"});
    if (r.percent(60)) names.push_back("_atom_site_U_iso_or_equiv");
    if (r.percent(30)) names.push_back("_atom_site_adp_type");
    if (r.percent(30)) names.push_back("_atom_site_occupancy");
    // The swap below reads names[0] and draws an index below names.size(), so the list must hold
    // at least one name.
    if (names.empty()) names.push_back("_atom_site_label");
    // Puts some other column first at times, so a reader cannot count on the label's position.
    if (r.percent(15)) std::swap(names[0], names[r.below(names.size())]);
    const int count = many ? 10001 : r.between(1, 60);
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i) {
      Row row;
      // Values are chosen by name and not by position, so they stay under the right heading after
      // the swap. Names without a case of their own, the coordinates and U, get a number with
      // whole part 0 such as 0.123(4), one in five with a minus sign.
      for (const auto& name : names) {
        if (name == "_atom_site_label")
          row.push_back(site_label(r, i));
        else if (name == "_atom_site_type_symbol")
          row.push_back(r.percent(90) ? element(r) : r.pick({"O2-", "Fe3+", "?"}));
        else if (name == "_atom_site_adp_type")
          row.push_back(r.pick({"Uani", "Uiso", "."}));
        else if (name == "_atom_site_occupancy")
          row.push_back(r.pick({"1", "0.5(1)", "1.000", "?"}));
        else
          row.push_back((r.percent(20) ? "-" : "") + number(r, 0, 0));
      }
      rows.push_back(row);
    }
    // With 5 names and 60 rows this leaves 299 values, which is no multiple of 5. count is at
    // least 1, so there is a last row, and a row of one value is kept whole so that it does not
    // become empty.
    if (miscount && rows.back().size() > 1) rows.back().pop_back();
    w.loop(names, rows);
  });
}

void other_items(Random& r, CifWriter& w, std::vector<std::function<void()>>& chunks,
                 std::string& what) {
  static const std::vector<Row> items{
      {"_diffrn_ambient_temperature", "293(2)"},
      {"_refine_ls_R_factor_all", "0.0452"},
      {"_exptl_crystal_colour", "pale yellow"},
      {"_computing_structure_refinement", "SHELXL-97 (Sheldrick, 1997)"},
      {"_diffrn_radiation_wavelength", "0.71073"},
      {"_cod_database_code", "3000123"},
      {"_exptl_crystal_description", "'needle'"},
      {"_audit_creation_method", "form.cif (version 2.0)"}};
  const int count = r.between(0, 5);
  for (int i = 0; i < count; ++i) {
    // Items are drawn with repeats, so the same data name can occur twice in a block.
    const Row item = r.pick(items);
    chunks.push_back([&w, item] { w.item(item[0], item[1]); });
  }
  if (r.percent(40)) {
    chunks.push_back([&r, &w] {
      std::vector<Row> rows{
          {"x, y, z"}, {"-x, y+1/2, -z+1/2"}, {"-x, -y, -z"}, {"x, -y-1/2, z-1/2"}};
      // Shortening keeps the front of the list, so the identity x, y, z is present at each length.
      rows.resize(static_cast<std::size_t>(r.between(1, 4)));
      w.loop({"_symmetry_equiv_pos_as_xyz"}, rows);
    });
  }
  if (r.percent(30)) {
    chunks.push_back([&r, &w] {
      std::vector<Row> rows;
      const int bonds = r.between(1, 30);
      for (int i = 0; i < bonds; ++i) {
        // Values in a braced list are evaluated from left to right, which fixes the order of these
        // draws. The labels are drawn anew and need not match those of the atom site loop.
        rows.push_back({site_label(r, i + 1), site_label(r, i + 2), number(r, 1, 2),
                        r.pick({".", "2_655", "?"}), r.pick({"?", "yes", "no"})});
      }
      w.loop({"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_distance",
              "_geom_bond_site_symmetry_2", "_geom_bond_publ_flag"},
             rows);
    });
  }
  if (r.percent(20)) {
    chunks.push_back([&r, &w] {
      // Lines that would be syntax outside a text field but are content within it. The blank
      // before the semicolon in the fifth keeps it from closing the field; that line appears only
      // when 5 or 6 lines are kept.
      std::vector<std::string> text{
          "Remarks, with a line that is longer than the eighty columns a CIF line should keep to",
          "data_not_a_block inside the text",
          "loop_",
          "_cell_length_a 99",
          " ; not a closing one",
          "\tafter a tab"};
      text.resize(static_cast<std::size_t>(r.between(1, 6)));
      w.text_field("_publ_section_comment", text);
    });
  }
  if (r.percent(3)) {
    note(what, "loop of 21+ names");
    chunks.push_back([&r, &w] {
      std::vector<std::string> names;
      const int width = r.between(21, 26);
      // Numbering the names keeps them distinct; each value is a plain 1, as only the width
      // matters here.
      for (int i = 0; i < width; ++i) names.push_back("_bench_wide_" + std::to_string(i));
      std::vector<Row> rows(static_cast<std::size_t>(r.between(1, 3)), Row(names.size(), "1"));
      w.loop(names, rows);
    });
  }
  if (r.percent(2)) {
    note(what, "510 data names");
    chunks.push_back([&w] {
      // All of these come from a single chunk, so shuffling moves them as one run and no blank
      // line or comment falls between them.
      for (int i = 0; i < 510; ++i) w.item("_bench_name_" + std::to_string(i), std::to_string(i));
    });
  }
  if (r.percent(2)) {
    note(what, "52 loops");
    chunks.push_back([&w] {
      for (int i = 0; i < 52; ++i) w.loop({"_bench_loop_" + std::to_string(i)}, {{"a"}, {"b"}});
    });
  }
}

std::string block_name(Random& r) {
  // The header is then a bare data_ with no name after it.
  if (r.percent(3)) return "";
  return r.pick({"global", "I", "compound_1",
                 "a_block_name_that_is_longer_than_thirty_two_characters", "x"}) +
         (r.percent(50) ? "" : digits(r, 7));
}

// Writes the block's header at once, then plans its content as chunks and runs them. The header
// has to come first, since items belong to the block whose header precedes them. The chunks refer
// to r and w, so they must not be kept beyond this call.
void block(Random& r, CifWriter& w, bool bibliography_only, std::string& what) {
  w.line((r.percent(1) ? "DATA_" : "data_") +
         (bibliography_only ? std::string("global") : block_name(r)));
  std::vector<std::function<void()>> chunks;
  bibliography(r, w, chunks, what);
  if (!bibliography_only) {
    cell_and_symmetry(r, w, chunks, what);
    formulas(r, w, chunks, what);
    atom_sites(r, w, chunks, what);
    other_items(r, w, chunks, what);
  }
  if (r.percent(30)) {  // most writers keep an order; some do not
    // A Fisher-Yates shuffle: with 3 chunks, slot 2 is swapped with one of slots 0 to 2, then slot
    // 1 with slot 0 or 1. Stopping above 1 also covers an empty or single-entry list.
    for (std::size_t i = chunks.size(); i > 1; --i) std::swap(chunks[i - 1], chunks[r.below(i)]);
  }
  for (auto& chunk : chunks) {
    // Blank lines and comments go between chunks only, so they never fall inside a loop or a text
    // field.
    if (r.percent(12)) w.line(r.percent(70) ? "" : "   ");
    if (r.percent(6)) w.comment();
    chunk();
  }
}

}  // namespace

std::string generate_cif(Random& r, std::string& what) {
  CifWriter w(r);
  // These two draws are independent, so a document can carry both version lines, one after the
  // other.
  if (r.percent(10)) w.line("#\\#CIF_1.1");
  if (r.percent(4)) w.line("#\\#CIF_2.0");
  if (r.percent(20)) {
    w.comment();
    w.comment();
  }
  if (r.percent(3)) {
    note(what, "items before the first block");
    // Written before any data_ line, so this item belongs to no block.
    w.item("_journal_year", "1999");
  }
  if (r.percent(25)) {
    note(what, "global block");
    block(r, w, true, what);
  }
  const int blocks = r.percent(80) ? 1 : r.between(2, 4);
  if (blocks > 1) note(what, std::to_string(blocks) + " blocks");
  for (int i = 0; i < blocks; ++i) block(r, w, false, what);
  if (r.percent(2)) {
    note(what, "unclosed quote");
    w.line("_bench_unclosed 'no closing quote");
  }
  // Added after the last block because an open text field runs to the end of the document and
  // would take in any items that followed. If the line with odd bytes is drawn as well, it becomes
  // part of this field.
  if (r.percent(2)) {
    note(what, "unclosed text field");
    w.line("_bench_unclosed_text");
    w.line(";never closed");
  }
  if (r.percent(3)) {
    note(what, "NUL and high bytes");
    static const char bytes[] = "_bench_bytes 'a\0b\xe9\xff'";
    // The length is given because a string built from the pointer alone would stop at the NUL
    // inside. The array has 21 bytes; taking off 1 drops the terminator and leaves the 20 that
    // belong to the line.
    w.line(std::string(bytes, sizeof bytes - 1));
  }
  // Must come last: it joins the lines written so far and adds its own remarks on line ends to
  // `what`.
  return w.finish(what);
}
