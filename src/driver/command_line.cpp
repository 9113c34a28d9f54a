#include "driver/command_line.hpp"

#include <getopt.h>
#include <sched.h>

#include <algorithm>
#include <string_view>

#include "collect/cif_names.hpp"
#include "driver/operator_input.hpp"
#include "driver/run_dialogue.hpp"

namespace cifsum {
namespace {

constexpr const char* kShortOptions = ":ynC:kj:aw0o:hV";

// Long options without a short one.
enum LongOnly : int { kFilesFrom = 256, kFormat, kLog };

// The long options and what each stands for as a short one.
constexpr option kLongOptions[] = {
    {"overwrite", no_argument, nullptr, 'y'},
    {"no-overwrite", no_argument, nullptr, 'n'},
    {"directory", required_argument, nullptr, 'C'},
    {"keep-going", no_argument, nullptr, 'k'},
    {"jobs", required_argument, nullptr, 'j'},
    {"aliases", no_argument, nullptr, 'a'},
    {"wide-lines", no_argument, nullptr, 'w'},
    {"files-from", required_argument, nullptr, kFilesFrom},
    {"null", no_argument, nullptr, '0'},
    {"format", required_argument, nullptr, kFormat},
    {"output", required_argument, nullptr, 'o'},
    {"log", required_argument, nullptr, kLog},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The cores this process may run on, at least 1.
int cores_available() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  return std::max(1, CPU_COUNT(&cores));
}

CommandLine usage_error(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = std::move(error);
  return line;
}

// The option getopt_long could not take, as the user wrote it: a long one
// as it stands (without any "=value"), a short one as a dash and its letter.
std::string offending_option(char* const argv[], int index, int short_option) {
  const std::string_view last = index >= 1 ? argv[index - 1] : "";
  if (last.starts_with("--") || short_option == 0)
    return std::string(last.substr(0, last.find('=')));
  return std::string("-") + static_cast<char>(short_option);
}

// An optional sign and digits: an operand of that form is a number, one
// of FIRST COUNT, even when it lies outside the range of numbers.
bool looks_like_integer(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// FIRST COUNT: integers, the first one within the range of numbers.
std::optional<std::string> take_number_operands(const std::vector<std::string_view>& operands,
                                                RunOptions& options) {
  const auto first = parse_signed_digits(operands[0]);
  if (!first) return "not an integer: " + std::string(operands[0]);
  if (!is_first_number_in_range(*first)) {
    return "the first number must lie between 1000000 and 9999999, both excluded: " +
           std::string(operands[0]);
  }
  const auto count = parse_signed_digits(operands[1]);
  if (!count) return "not an integer: " + std::string(operands[1]);
  options.operands = RunOperands{*first, *count};
  return std::nullopt;
}

// Exactly two integers are FIRST COUNT, the numbered run; any other
// operands are paths. A file named by an integer is written ./NAME.
std::optional<std::string> take_operands(const std::vector<std::string_view>& operands,
                                         PathOperands& paths, RunOptions& options) {
  const bool numbered =
      operands.size() == 2 && looks_like_integer(operands[0]) && looks_like_integer(operands[1]);
  if (numbered) {
    if (!paths.files_from.empty()) return "--files-from reads paths, not FIRST COUNT";
    return take_number_operands(operands, options);
  }
  if (operands.empty() && paths.files_from.empty()) return std::nullopt;
  for (const std::string_view operand : operands) {
    if (operand.empty()) return "an empty path";
    paths.paths.emplace_back(operand);
  }
  options.path_operands = std::move(paths);
  return std::nullopt;
}

// The format a table file's name asks for, when --format does not say:
// .jsonl and .ndjson JSON Lines, .db, .sqlite and .sqlite3 SQLite, any
// other name CSV.
OutputFormat format_of_name(std::string_view name) {
  const auto ends_with = [name](std::string_view end) { return ends_with_any_case(name, end); };
  if (ends_with(".jsonl") || ends_with(".ndjson")) return OutputFormat::kJsonLines;
  if (ends_with(".db") || ends_with(".sqlite") || ends_with(".sqlite3")) {
    return OutputFormat::kSqlite;
  }
  return OutputFormat::kCsv;
}

// The options that belong to one kind of run, checked once the operands
// have said which it is.
std::optional<std::string> check_run_kind(bool null_separated, RunOptions& options) {
  if (null_separated && (!options.reads_paths() || options.path_operands->files_from.empty())) {
    return "-0 (--null) goes with --files-from";
  }
  if (!options.format && !options.output.empty()) {
    options.format = format_of_name(options.output);
  }
  if (options.reads_paths()) {
    // Paths name their files themselves, relative to where the tool runs.
    if (!options.directory.empty()) return "-C is for numbered runs; give the paths themselves";
    // A run over paths writes no summary file: its records go to the
    // table, on standard output unless -o names a file.
    if (!options.format) options.format = OutputFormat::kCsv;
    if (options.output.empty()) options.output = "-";
  } else {
    if (!options.log_file.empty()) {
      return "--log is for runs over paths; a numbered run writes its messages to FIRST.err";
    }
    if (options.writes_table() && (options.output.empty() || options.output == "-")) {
      return "a numbered run needs -o FILE for its table: the console is on standard output";
    }
  }
  if (options.format == OutputFormat::kSqlite && options.output == "-") {
    return "--format=sqlite needs -o FILE: a database cannot go to standard output";
  }
  return std::nullopt;
}

// What the options have said so far.
struct ParsedOptions {
  RunOptions options;
  bool overwrite_given = false;
  bool null_separated = false;
  PathOperands paths;
};

// The options of every run. Nothing when `option` is none of them; else
// the error, empty when there is none.
std::optional<std::string> take_run_option(int option, ParsedOptions& parsed) {
  RunOptions& options = parsed.options;
  switch (option) {
    case 'y':
    case 'n': {
      const Overwrite wanted = option == 'y' ? Overwrite::kAlways : Overwrite::kNever;
      if (parsed.overwrite_given && options.overwrite != wanted) {
        return "-y (--overwrite) and -n (--no-overwrite) exclude each other";
      }
      options.overwrite = wanted;
      parsed.overwrite_given = true;
      return "";
    }
    case 'C':
      if (*optarg == '\0') return "-C needs a directory";
      options.directory = optarg;
      return "";
    case 'k':
      options.keep_going = true;
      return "";
    case 'j': {
      const auto jobs = parse_signed_digits(optarg);
      if (!jobs || *jobs < kMinJobs || *jobs > kMaxJobs) {
        return "-j needs a number of jobs from 1 to 1024: " + std::string(optarg);
      }
      options.jobs = static_cast<int>(*jobs);
      return "";
    }
    case 'a':
      options.aliases = true;
      return "";
    case 'w':
      options.wide_lines = true;
      return "";
    default:
      return std::nullopt;
  }
}

// The options of the paths read and the table written, as above.
std::optional<std::string> take_table_option(int option, ParsedOptions& parsed) {
  RunOptions& options = parsed.options;
  switch (option) {
    case kFilesFrom:
      if (*optarg == '\0') return "--files-from needs a file, or - for standard input";
      parsed.paths.files_from = optarg;
      return "";
    case '0':
      parsed.null_separated = true;
      return "";
    case kFormat: {
      const auto format = output_format_named(optarg);
      if (!format) return "--format takes csv, jsonl or sqlite: " + std::string(optarg);
      options.format = *format;
      return "";
    }
    case 'o':
      if (*optarg == '\0') return "-o needs a file, or - for standard output";
      options.output = optarg;
      return "";
    case kLog:
      if (*optarg == '\0') return "--log needs a file";
      options.log_file = optarg;
      return "";
    default:
      return std::nullopt;
  }
}

}  // namespace

CommandLine parse_command_line(int argc, char* const argv[]) {
  CommandLine line;
  ParsedOptions parsed;
  parsed.options.jobs = cores_available();
  opterr = 0;  // the messages are ours
  optind = 0;  // a fresh scan, also when called more than once
  for (;;) {
    const int option = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (option == -1) break;
    auto error = take_run_option(option, parsed);
    if (!error) error = take_table_option(option, parsed);
    if (error) {
      if (!error->empty()) return usage_error(*error);
      continue;
    }
    switch (option) {
      case 'h':
        line.action = CommandLine::Action::kHelp;
        return line;
      case 'V':
        line.action = CommandLine::Action::kVersion;
        return line;
      case ':':
        return usage_error("option " + offending_option(argv, optind, optopt) + " needs a value");
      default:
        return usage_error("unknown option " + offending_option(argv, optind, optopt));
    }
  }
  const std::vector<std::string_view> operands(argv + std::min(optind, argc), argv + argc);
  parsed.paths.null_separated = parsed.null_separated;
  if (const auto error = take_operands(operands, parsed.paths, parsed.options)) {
    return usage_error(*error);
  }
  if (const auto error = check_run_kind(parsed.null_separated, parsed.options)) {
    return usage_error(*error);
  }
  line.options = std::move(parsed.options);
  return line;
}

std::string help_text() {
  return "usage: cifsum [OPTION]... [FIRST COUNT]\n"
         "       cifsum [OPTION]... PATH...\n"
         "\n"
         "Reads the consecutively numbered CIFs FIRST.cif, FIRST+1.cif, ... (COUNT numbers,\n"
         "seven digits each) and writes one summary line per usable data block to FIRST.txt\n"
         "and every message to FIRST.err and the console. Without FIRST and COUNT it asks\n"
         "for them on standard input, as it does without any option.\n"
         "\n"
         "Given PATHs instead (any operands but exactly two integers; write ./NAME for a\n"
         "file named by an integer), it reads each file whatever its name and every *.cif\n"
         "and *.cif.gz under each directory, and writes one record per usable data block\n"
         "as a table: CSV on standard output unless --format and -o say otherwise.\n"
         "\n"
         "  -y, --overwrite        replace an existing FIRST.txt without asking\n"
         "  -n, --no-overwrite     never replace an existing FIRST.txt (nor the -o FILE of a\n"
         "                         run over paths): stop with status 1\n"
         "  -C, --directory=DIR    look for the CIFs and PDFs and write the outputs in DIR\n"
         "  -k, --keep-going       a missing number does not end the run: it is reported\n"
         "                         and the next number is tried, up to COUNT numbers\n"
         "  -j, --jobs=N           read and summarise CIFs with N threads (default: one per\n"
         "                         core); the output is the same for every N\n"
         "  -a, --aliases          look for a data name the block lacks under its newer\n"
         "                         names (_cell.length_a, _space_group_name_H-M_alt, ...)\n"
         "  -w, --wide-lines       read CIF lines up to 2048 characters, as CIF 1.1 allows,\n"
         "                         not only their first 80; a longer line is cut and its\n"
         "                         number reported\n"
         "      --files-from=FILE  also read the paths in FILE (- standard input), one a line\n"
         "  -0, --null             the paths of --files-from end in NUL (find -print0)\n"
         "      --format=FORMAT    write the records as csv, jsonl or sqlite (a numbered run\n"
         "                         writes them to -o FILE beside FIRST.txt)\n"
         "  -o, --output=FILE      the table's file (- standard output; sqlite needs a file,\n"
         "                         which is updated); csv and jsonl replace FILE\n"
         "      --log=FILE         a run over paths: every CIF's messages to FILE\n"
         "  -h, --help             this text\n"
         "  -V, --version          the version and the licence\n"
         "  --                     ends the options\n"
         "\n"
         "With FIRST COUNT the run ends with one line on standard error, such as\n"
         "cifsum: 3 CIFs read, 3 records, 1 missing (missing: numbers without a CIF); with\n"
         "PATHs, cifsum: 3 CIFs read, 4 records, 1 with messages, 1 not read.\n"
         "\n"
         "SIGINT, SIGTERM or SIGHUP stops the run between two CIFs; when a read or a write\n"
         "does not return (a FIFO, a network file system that does not answer), within\n"
         "2 seconds all the same. Either way both files keep whole CIFs.\n"
         "\n"
         "Exit status: 0 done (also when the dialogue declines), 1 a file or the console\n"
         "could not be opened, read or written (with PATHs: some file was not read), 2 bad\n"
         "arguments or replies, 128+N stopped by signal N (SIGINT 130, SIGTERM 143, SIGHUP\n"
         "129). See cifsum(1).\n";
}

std::string version_text() {
  return "cifsum " CIFSUM_VERSION
         "\n"
         "Copyright (c) 2026 the cifsum developers\n"
         "License: MIT <https://opensource.org/licenses/MIT>. This is free software: you may\n"
         "use, change and pass it on; there is NO WARRANTY.\n";
}

}  // namespace cifsum
