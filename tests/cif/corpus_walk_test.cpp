// Walks every CIF of the shared corpus the way the record builder does, so
// that the reader meets real files (and the sanitizer build sees it do so).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cif/cif_reader.hpp"

namespace cifsum::testing {
namespace {

namespace fs = std::filesystem;

// Both limits stop a reader that never ends, so that a test fails instead of hanging: walk_blocks
// then leaves ended false, which a CIF of exactly 1000 blocks would get too, and read_text_item
// fails on text_continues.
constexpr int kMaxBlocksPerCif = 1000;
constexpr int kMaxTextLines = 100000;

// What the walk learned of one block. A failed get_number_ leaves its target alone, so a cell
// value or the volume stays 0 unless its has_ flag is set. sites counts passes of the label loop
// and is therefore 1 even for a block without labels.
struct BlockSummary {
  std::string name;
  float cell[6] = {};
  bool has_cell[6] = {};
  float volume = 0.0f;
  bool has_volume = false;
  std::string space_group;
  int sites = 0;
  std::string first_label;
  std::string last_label;
};

struct CifSummary {
  std::vector<BlockSummary> blocks;
  bool ended = false;  // next_block_ said there was no block left
};

// Reads a text item the way callers must: line by line while the field goes on.
void read_text_item(CifReader& reader, std::string_view name) {
  FixedText<80> text;
  reader.get_char_(name, text);
  // Each repeat of the same request hands out the next line of the field, and the one that gives
  // the last line clears text_continues.
  for (int line = 0; reader.text_continues() && line < kMaxTextLines; ++line)
    reader.get_char_(name, text);
  EXPECT_FALSE(reader.text_continues()) << name;
}

// Takes every block of the CIF just opened and asks for what the record
// builder asks for.
CifSummary walk_blocks(CifReader& reader) {
  CifSummary summary;
  for (int b = 0; b < kMaxBlocksPerCif; ++b) {
    if (!reader.next_block_()) {
      summary.ended = true;
      break;
    }
    BlockSummary block;
    block.name = std::string(reader.block_name().trimmed());
    float value = 0.0f;
    float uncertainty = 0.0f;
    for (const char* name :
         {"_journal_coden_ASTM", "_journal_year", "_journal_volume", "_journal_page_first",
          "_journal_page_last", "_chemical_name", "_publ_contact_author_name"}) {
      read_text_item(reader, name);
    }
    FixedText<32> space_group;
    // get_char_ assigns its text even when it returns false, so space_group says something only
    // for a block that has the item. Longer names are cut to 32 characters.
    reader.get_char_("_symmetry_space_group_name_H-M", space_group);
    block.space_group = std::string(space_group.trimmed());
    read_text_item(reader, "_symmetry_space_group_name_Hall");
    const char* cell_names[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                 "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
    for (int i = 0; i < 6; ++i) {
      block.has_cell[i] = reader.get_number_(cell_names[i], block.cell[i], uncertainty);
    }
    block.has_volume = reader.get_number_("_cell_volume", block.volume, uncertainty);
    reader.get_number_("_cell_formula_units_Z", value, uncertainty);
    for (const char* name :
         {"_chemical_formula_sum", "_chemical_formula_structural", "_chemical_formula_moiety"}) {
      read_text_item(reader, name);
    }
    FixedText<8> label;
    // Asking for the same label again moves to the next packet. more_packets speaks of the loop
    // read last, and an absent label leaves that loop as it was; without the reads_loop_of_ test
    // the packets of an earlier item could then be taken for sites, up to kMaxSites.
    do {
      if (reader.get_char_("_atom_site_label", label)) {
        if (block.sites == 0) block.first_label = std::string(label.trimmed());
        block.last_label = std::string(label.trimmed());
      }
      // Counted whether or not the label had a value: a "?" is still a site.
      ++block.sites;
    } while (reader.more_packets() && reader.reads_loop_of_("_atom_site_label") &&
             block.sites < kMaxSites);
    summary.blocks.push_back(block);
  }
  return summary;
}

// The open is checked with EXPECT_TRUE because googletest's ASSERT macros need a function that
// returns void; the walk goes on even after a failed open.
CifSummary walk(CifReader& reader, const std::string& file) {
  EXPECT_TRUE(reader.open_(file)) << file;
  return walk_blocks(reader);
}

// Lines that begin with "data_" outside text fields: in these files every
// block starts so, and some text fields hold whole CIFs of their own.
int data_lines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  int n = 0;
  bool in_text = false;
  for (std::string line; std::getline(in, line);) {
    // A leading semicolon flips the state whether it opens or closes a field. The closing line
    // itself cannot be counted, as it begins with ";".
    if (line.starts_with(";")) in_text = !in_text;
    if (!in_text && line.starts_with("data_")) ++n;
  }
  return n;
}

class CorpusWalk : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp and keeps the test body from running, so a body can rely on dir_
  // being a directory and files_ not being empty.
  void SetUp() override {
#ifndef CIFSUM_SHARED_CORPUS_DIR
    GTEST_SKIP() << "CIFSUM_SHARED_CORPUS_DIR is not defined: no corpus to walk";
#else
    dir_ = CIFSUM_SHARED_CORPUS_DIR;
    if (!fs::is_directory(dir_)) GTEST_SKIP() << "no corpus directory at " << dir_;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) {
      if (e.path().extension() == ".cif") files_.push_back(e.path().filename().string());
    }
    // Directory order is unspecified. The first test carries one reader from file to file, so
    // sorting makes its state pass through the files in the same order on each run.
    std::sort(files_.begin(), files_.end());
    if (files_.empty()) GTEST_SKIP() << "no *.cif in " << dir_;
#endif
  }

  // Uses a new reader for each file, so nothing such as the last block name carries over. The
  // summary owns its strings and outlives the reader.
  CifSummary walk_one(const std::string& file) {
    CifReader reader(Sinks{console_, error_log_}, dir_);
    return walk(reader, file);
  }

  fs::path dir_;
  std::vector<std::string> files_;
  std::ostringstream console_;
  std::ostringstream error_log_;
};

TEST_F(CorpusWalk, EveryCifEndsAndYieldsOneBlockPerDataLine) {
  // One reader for the whole run, as the batch driver keeps it.
  CifReader reader(Sinks{console_, error_log_}, dir_);
  int blocks = 0;
  for (const std::string& file : files_) {
    SCOPED_TRACE(file);
    const CifSummary cif = walk(reader, file);
    EXPECT_TRUE(cif.ended);
    EXPECT_EQ(static_cast<int>(cif.blocks.size()), data_lines(dir_ / file));
    for (const BlockSummary& block : cif.blocks) {
      EXPECT_LE(block.name.size(), 32u);
      EXPECT_GE(block.sites, 1);
      EXPECT_LE(block.sites, kMaxSites);
      for (int i = 0; i < 6; ++i) {
        if (block.has_cell[i]) {
          EXPECT_GT(block.cell[i], 0.0f) << block.name << " cell " << i;
        }
      }
    }
    blocks += static_cast<int>(cif.blocks.size());
  }
  // A file with no data_ line passes the count check with 0 blocks, so the total also has to reach
  // an average of one block per file.
  EXPECT_GE(blocks, static_cast<int>(files_.size()));
}

// Values read off the CIF text by hand.
TEST_F(CorpusWalk, KnownFilesGiveTheirCells) {
  if (!fs::exists(dir_ / "3000001.cif") || !fs::exists(dir_ / "3000138.cif") ||
      !fs::exists(dir_ / "3000115.cif")) {
    GTEST_SKIP() << "the corpus lacks 3000001.cif, 3000115.cif or 3000138.cif";
  }
  const CifSummary first = walk_one("3000001.cif");
  ASSERT_EQ(first.blocks.size(), 1u);
  const BlockSummary& b = first.blocks[0];
  EXPECT_EQ(b.name, "0000345");
  const float cell[6] = {11.3762f, 12.7563f, 13.6865f, 97.221f, 102.933f, 110.078f};
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(b.has_cell[i]);
    EXPECT_EQ(b.cell[i], cell[i]) << i;
  }
  EXPECT_EQ(b.volume, 1773.07f);
  EXPECT_EQ(b.space_group, "P -1");
  // The walk has to stop on the last row: one request more would start the loop again at N1 and
  // spoil both the count and last_label.
  EXPECT_EQ(b.sites, 81);
  EXPECT_EQ(b.first_label, "N1");
  EXPECT_EQ(b.last_label, "C5T");

  // Written by a program with twelve digits: must not wrap in the mantissa.
  const CifSummary computed = walk_one("3000138.cif");
  ASSERT_EQ(computed.blocks.size(), 1u);
  // Taken as an integer the digits are 398362747317, beyond the 4294967295 that 32 unsigned bits
  // hold.
  EXPECT_EQ(computed.blocks[0].cell[0], static_cast<float>(3.98362747317));
  EXPECT_EQ(computed.blocks[0].cell[2], 9.26f);
  EXPECT_EQ(computed.blocks[0].volume, 560.08f);

  const CifSummary molecules = walk_one("3000115.cif");
  ASSERT_EQ(molecules.blocks.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(molecules.blocks[static_cast<std::size_t>(i)].name,
              "2205051_molecule_" + std::to_string(i));
    EXPECT_EQ(molecules.blocks[static_cast<std::size_t>(i)].cell[0], 23.557f);
    EXPECT_EQ(molecules.blocks[static_cast<std::size_t>(i)].space_group, "P 1");
  }
}

// Documents cut from fragments that the reader treats specially, so that
// every path meets odd neighbours: no hang, nothing outside a table (the
// sanitizer build checks that), and the end of the data leaves the end
// line on the last line of the store.
TEST(GeneratedDocuments, EveryDocumentEndsInsideTheTables) {
  // An entry listed more than once is drawn more often, as "\n" with 3 of the 35 places. The null
  // character needs the std::string constructor, since a plain literal would end at it and give an
  // empty string. The 90 letters run past column 80.
  const std::vector<std::string> fragments = {"data_",
                                              "data_b",
                                              "loop_",
                                              "_a",
                                              "_B",
                                              "_atom_site_label",
                                              "_publ_section_title",
                                              "_journal_name_full",
                                              "_publ_author_name",
                                              "_publ_author_address",
                                              "'",
                                              "\"",
                                              "x'y",
                                              ";",
                                              "\n;",
                                              "\n",
                                              "\n",
                                              "\n",
                                              "\r\n",
                                              "\r",
                                              " ",
                                              " ",
                                              "\t",
                                              "#",
                                              "?",
                                              ".",
                                              "1.5(3)",
                                              "-",
                                              ")",
                                              "(",
                                              "12345678901234567890",
                                              std::string(1, '\0'),
                                              "\xff",
                                              std::string(90, 'w'),
                                              std::string(79, ' ')};
  // The seed is fixed and the standard defines the sequence of std::mt19937, so a document number
  // in a failure message names the same text on each run.
  std::mt19937 random(20240601);
  std::ostringstream console;
  std::ostringstream error_log;
  CifReader reader(Sinks{console, error_log});
  for (int doc = 0; doc < 3000; ++doc) {
    std::string text;
    const auto pieces = random() % 300;
    for (unsigned i = 0; i < pieces; ++i) text += fragments[random() % fragments.size()];
    SCOPED_TRACE("document " + std::to_string(doc));
    reader.open_text_("gen.cif", text);
    const CifSummary cif = walk_blocks(reader);
    // ASSERT leaves the test at the first bad document, whose number SCOPED_TRACE adds to the
    // message.
    ASSERT_TRUE(cif.ended);
    ASSERT_EQ(reader.state().end_line, reader.store().line_count());
    ASSERT_LE(reader.index().positioned_count, reader.index().name_count);
    for (const BlockSummary& block : cif.blocks) ASSERT_LE(block.sites, kMaxSites);
    // Nothing compares these streams; emptying them keeps them from growing over 3000 documents.
    console.str("");
    error_log.str("");
  }
}

}  // namespace
}  // namespace cifsum::testing
