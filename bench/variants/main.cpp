// cif_variants: inputs for bench/differential.sh.
//
//   cif_variants generate SEED COUNT OUTDIR
//   cif_variants mutate SEED COUNT OUTDIR SOURCE...
//
// Writes OUTDIR/gen-000001.cif ... or OUTDIR/mut-000001.cif ..., and one
// line per file to standard output: its name, a tab and what it holds (for
// a mutation: the source and the edits). File N depends only on SEED and N.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "variants.hpp"

namespace {

constexpr std::uint64_t kMutationStreams = 0x6D757461746F6E73ULL;  // apart from the generated ones

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && in.is_open();
}

bool write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out.flush());
}

std::string file_name(const char* prefix, long index) {
  char name[32];
  std::snprintf(name, sizeof name, "%s-%06ld.cif", prefix, index);
  return name;
}

int usage() {
  std::cerr << "usage: cif_variants generate SEED COUNT OUTDIR\n"
               "       cif_variants mutate SEED COUNT OUTDIR SOURCE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return usage();
  const std::string mode = argv[1];
  char* end = nullptr;
  const std::uint64_t seed = std::strtoull(argv[2], &end, 10);
  if (*end != '\0') return usage();
  const long count = std::strtol(argv[3], &end, 10);
  if (*end != '\0' || count < 0) return usage();
  const std::string dir = argv[4];
  const std::vector<std::string> sources(argv + 5, argv + argc);
  if (mode != "generate" && mode != "mutate") return usage();
  if (mode == "mutate" && sources.empty()) return usage();
  if (mode == "generate" && !sources.empty()) return usage();

  for (long i = 1; i <= count; ++i) {
    std::string what;
    std::string text;
    std::string name;
    if (mode == "generate") {
      Random random(seed, static_cast<std::uint64_t>(i));
      text = generate_cif(random, what);
      name = file_name("gen", i);
    } else {
      Random random(seed ^ kMutationStreams, static_cast<std::uint64_t>(i));
      const std::string& source = sources[random.below(sources.size())];
      if (!read_file(source, text)) {
        std::cerr << "cif_variants: cannot read " << source << "\n";
        return 1;
      }
      text = mutate_cif(random, text, what);
      what = source.substr(source.find_last_of('/') + 1) + ": " + what;
      name = file_name("mut", i);
    }
    if (!write_file(dir + "/" + name, text)) {
      std::cerr << "cif_variants: cannot write " << dir << "/" << name << "\n";
      return 1;
    }
    std::cout << name << '\t' << (what.empty() ? "plain" : what) << '\n';
  }
  return 0;
}
