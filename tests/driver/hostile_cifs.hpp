// CIFs that are empty, binary, huge, unterminated or past every limit, each
// with the records and messages it must give: for the hostile-input tests
// of one run, and for the runs with workers that must give the same bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace cifsum::hostile {

inline const std::string kSpaceGroupAndCell =
    "_symmetry_space_group_name_H-M 'P 1'\n"
    "_cell_length_a 10\n_cell_length_b 10\n_cell_length_c 10\n"
    "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
    "_cell_volume 1000\n";
inline const std::string kZ = "_cell_formula_units_Z 1\n";
inline const std::string kFormula = "_chemical_formula_sum 'Na Cl'\n";
inline const std::string kGoodCif = "data_ok\n" + kSpaceGroupAndCell + kZ + kFormula;

inline std::string record(const std::string& number, const std::string& count,
                          const std::string& elements, const std::string& reference = "unknown") {
  return "\"" + number +
         "\";\"0\";\"  10.0000\";\"  10.0000\";\"  10.0000\";\" 90.000\";\" 90.000\";\" 90.000\";"
         "\"     1000.00\";\" " +
         count + " \";\"P 1\";\"" + elements + "\";\"" + reference + "\"\r\n";
}
inline std::string good_record(const std::string& number) {
  return record(number, " 2", "- Cl 1.00 Na 1.00 -");
}

using Lines = std::vector<std::string>;

inline const std::string kUseBlockOk = " Use the data in block ok";
inline const std::string kNoSites = " data item _atom_site_label not found";
inline const std::string kNoFormula = " No chemical formula information found";
inline const Lines kFormulaShown = {" Chemical formula::", "Cl   1.00 Na   1.00"};

inline Lines reading(const std::string& number) {
  return {"", " Reading data from " + number + ".cif"};
}
inline Lines good_cif_log(const std::string& number) {
  Lines lines = reading(number);
  lines.push_back(kUseBlockOk);
  lines.insert(lines.end(), kFormulaShown.begin(), kFormulaShown.end());
  lines.push_back(kNoSites);
  return lines;
}
inline Lines closing_log() { return {"", " >> KAV txt file 1234567.TXT  written."}; }

inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Lines repeated(const std::string& line, std::size_t times) { return Lines(times, line); }

// Lines of an error log, without their CR-LF.
inline Lines split_log(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + " <no CR-LF>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

inline std::string group(const std::string& symbol) {
  return (symbol + " ").substr(0, 2) + "   1.00";
}

struct HostileCase {
  std::string name;
  std::function<std::string()> content;  // of 1234567.cif; generated, since some are large
  std::string records;                   // its records in the summary file
  Lines log;                             // its lines in the error log
};

inline std::vector<HostileCase> hostile_cases() {
  std::vector<HostileCase> cases;
  cases.push_back({"empty CIF", [] { return std::string(); }, "", reading("1234567")});

  // The stored line is cut at 80 characters, so the comment that fills the
  // rest of it is never seen.
  cases.push_back({"single 10 MB line",
                   [] {
                     std::string cif = kGoodCif;
                     const std::string item = "_cell_length_a 10\n";
                     cif.replace(cif.find(item), item.size(),
                                 "_cell_length_a 10 #" + std::string(10 * 1024 * 1024, 'z') + "\n");
                     return cif;
                   },
                   good_record("1234567"), good_cif_log("1234567")});

  // Without line feeds the file is one line: the data_ token runs into the
  // next item and the first 32 characters after "data_" name the block.
  cases.push_back(
      {"CR-only line ends",
       [] {
         std::string cif = kGoodCif;
         for (char& c : cif) {
           if (c == '\n') c = '\r';
         }
         return cif;
       },
       "",
       reading("1234567") + Lines{" Use the data in block ok\r_symmetry_space_group_name_H-",
                                  " No suitable space group information"}});

  // The capture of the title keeps what it read before the end.
  cases.push_back({"text field that never closes",
                   [] { return kGoodCif + "_publ_section_title\n;\nA title that\nnever closes\n"; },
                   record("1234567", " 2", "- Cl 1.00 Na 1.00 -", " A title that never closes"),
                   reading("1234567") + Lines{"  Unexpected end of data", kUseBlockOk} +
                       kFormulaShown + Lines{kNoSites}});

  // The rest of the line is the value, so the space group still reads "P 1".
  cases.push_back({"quote that never closes",
                   [] {
                     std::string cif = kGoodCif;
                     cif.replace(cif.find("'P 1'"), 5, "'P 1");
                     return cif;
                   },
                   good_record("1234567"),
                   reading("1234567") + Lines{" Quoted string not closed", kUseBlockOk} +
                       kFormulaShown + Lines{kNoSites}});

  // 9 names, 600 more, then Z as the 610th: names past the 500th are
  // reported one by one and never found.
  cases.push_back({"600 data names in a block",
                   [] {
                     std::string cif = "data_ok\n" + kSpaceGroupAndCell + kFormula;
                     for (int i = 1; i <= 600; ++i)
                       cif += "_extra_" + std::to_string(i) + " " + std::to_string(i) + "\n";
                     return cif + kZ;
                   },
                   good_record("1234567"),
                   reading("1234567") + repeated("  Number of data names > 500", 110) +
                       Lines{kUseBlockOk, " data item _cell_formula_units_Z not found"} +
                       kFormulaShown + Lines{kNoSites}});

  // Loops 51 to 60 are reported and their names read as absent: the atom
  // sites in the 60th give no composition.
  cases.push_back({"60 loops",
                   [] {
                     std::string cif = "data_ok\n" + kSpaceGroupAndCell + kZ;
                     for (int i = 1; i <= 59; ++i)
                       cif += "loop_\n_loop_" + std::to_string(i) + "\n" + std::to_string(i) + "\n";
                     return cif + "loop_\n_atom_site_label\nC1\nO1\n";
                   },
                   record("1234567", " 1", "- -"),
                   reading("1234567") + repeated("  Number of loop_s > 50", 10) +
                       Lines{kUseBlockOk, kNoFormula, kNoSites}});

  // Names 21 to 25 of one loop are reported and read as absent (the formula
  // is the 25th), while every packet is still read whole: the labels of all
  // three rows make the composition.
  cases.push_back({"loop header of 25 names",
                   [] {
                     std::string cif =
                         "data_ok\n" + kSpaceGroupAndCell + kZ + "loop_\n_atom_site_label\n";
                     for (int i = 2; i <= 24; ++i)
                       cif += "_atom_site_extra_" + std::to_string(i) + "\n";
                     cif += "_chemical_formula_sum\n";
                     for (const char* label : {"C1", "N1", "O1"}) {
                       cif += label;
                       for (int i = 2; i <= 24; ++i) cif += " " + std::to_string(i);
                       cif += " 'Na Cl'\n";
                     }
                     return cif;
                   },
                   record("1234567", " 3", "- C N O -"),
                   reading("1234567") + repeated("  Items per loop packet > 20", 5) +
                       Lines{kUseBlockOk, kNoFormula}});

  // Sites past the 10000th are not read: their N labels never show.
  cases.push_back({"20,000 atom sites",
                   [] {
                     std::string cif = "data_ok\n" + kSpaceGroupAndCell + kZ +
                                       "loop_\n_atom_site_label\n_atom_site_fract_x\n";
                     for (int i = 1; i <= 20000; ++i)
                       cif += (i <= 10000 ? "C" : "N") + std::to_string(i) + " 0.5\n";
                     return cif;
                   },
                   record("1234567", " 1", "- C -"),
                   reading("1234567") +
                       Lines{kUseBlockOk, kNoFormula, "",
                             " More than 10000 atoms found. Remaining atoms will be ignored"}});

  // Aa1 .. At1, Ba1 .. Bt1: 40 distinct symbols, of which the record shows 24.
  cases.push_back(
      {"40 distinct label symbols",
       [] {
         std::string cif = "data_ok\n" + kSpaceGroupAndCell + kZ + "loop_\n_atom_site_label\n";
         for (int i = 0; i < 40; ++i)
           cif += std::string{static_cast<char>('A' + i / 20), static_cast<char>('a' + i % 20)} +
                  "1\n";
         return cif;
       },
       record("1234567", "24",
              "- Aa Ab Ac Ad Ae Af Ag Ah Ai Aj Ak Al Am An Ao Ap Aq Ar As At Ba Bb Bc Bd -"),
       reading("1234567") + Lines{kUseBlockOk, kNoFormula}});

  // 30 elements parse; the record keeps the first 24 in the parser's order
  // (C H O N S P, then alphabetical). A 31st is an error, and the sites
  // (none here) make the composition instead.
  const std::string thirty =
      "C H O N S P B D F I K T U V W Y Ag Al Ar As Au Ba Be Bi Br Ca Cd Ce Cl Co";
  const std::vector<std::string> first_24 = {"C",  "H",  "O",  "N",  "S",  "P",  "Ag", "Al",
                                             "Ar", "As", "Au", "B",  "Ba", "Be", "Bi", "Br",
                                             "Ca", "Cd", "Ce", "Cl", "Co", "D",  "F",  "I"};
  std::string shown;
  std::string list = "-";
  for (const std::string& symbol : first_24) {
    shown += (shown.empty() ? "" : " ") + group(symbol);
    list += " " + symbol + " 1.00";
  }
  cases.push_back(
      {"formula of 30 elements",
       [thirty] {
         return "data_ok\n" + kSpaceGroupAndCell + kZ + "_chemical_formula_sum\n'" + thirty + "'\n";
       },
       record("1234567", "24", list + " -"),
       reading("1234567") + Lines{kUseBlockOk, " Chemical formula::", shown, kNoSites}});
  const std::string thirty_one = thirty + " Cr";
  cases.push_back({"formula of 31 elements",
                   [thirty_one] {
                     return "data_ok\n" + kSpaceGroupAndCell + kZ + "_chemical_formula_sum\n'" +
                            thirty_one + "'\n";
                   },
                   record("1234567", " 1", "- -"),
                   reading("1234567") + Lines{kUseBlockOk, " ",
                                              " Too many different atoms  " + thirty_one +
                                                  std::string(80 - thirty_one.size(), ' '),
                                              kNoSites}});

  Lines blocks_log = reading("1234567");
  for (int i = 1; i <= 600; ++i) {
    blocks_log.push_back(" Use the data in block b" + std::to_string(i));
    blocks_log.push_back(" No suitable space group information");
  }
  cases.push_back({"CIF of 600 one-line blocks",
                   [] {
                     std::string cif;
                     for (int i = 1; i <= 600; ++i)
                       cif += "data_b" + std::to_string(i) + " _cell_length_a 10\n";
                     return cif;
                   },
                   "", blocks_log});
  return cases;
}

}  // namespace cifsum::hostile
