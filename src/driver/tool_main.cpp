// The tool behind main(): see tool_main.hpp.
#include "driver/tool_main.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>

#include "common/file_error.hpp"
#include "driver/batch_driver.hpp"
#include "driver/command_line.hpp"
#include "driver/progress_display.hpp"
#include "driver/run_failure.hpp"
#include "driver/signal_watcher.hpp"

namespace {

// A standard stream that was closed is given /dev/null, so that no file the
// run opens takes its number (the console would then write into the summary
// file). Returns the errno that stood for it: EBADF when it was closed.
int guard_standard_stream(int descriptor, int flags) {
  if (fcntl(descriptor, F_GETFD) != -1) return 0;
  const int opened = open("/dev/null", flags);
  if (opened >= 0 && opened != descriptor) {
    dup2(opened, descriptor);
    close(opened);
  }
  return EBADF;
}

// -C DIR must name a directory; the system's reason when it does not.
std::optional<std::string> directory_problem(const std::filesystem::path& directory) {
  if (directory.empty()) return std::nullopt;
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0) return cifsum::system_reason(errno);
  if (!S_ISDIR(status.st_mode)) return cifsum::system_reason(ENOTDIR);
  return std::nullopt;
}

int run(const cifsum::RunOptions& options, int console_error, const cifsum::ReadGate& read_gate) {
  cifsum::StopRequest stop;
  const cifsum::SignalWatcher watcher(stop);
  std::ios::sync_with_stdio(false);
  const bool console_is_terminal = isatty(STDOUT_FILENO) != 0;
  // The console writes to standard output itself, so that the reason a
  // write failed is known when the run checks.
  cifsum::DescriptorBuffer console_output(STDOUT_FILENO, console_error);
  // No progress line where a table goes to the same terminal.
  const bool table_on_terminal =
      options.reads_paths() && options.output == "-" && console_is_terminal;
  if (isatty(STDERR_FILENO) == 0 || table_on_terminal) {
    std::ostream console(&console_output);
    const cifsum::BatchStreams streams{
        std::cin, console, std::cerr, console_is_terminal, &console_output, STDERR_FILENO};
    return cifsum::run_batch(streams, options, nullptr, &stop, read_gate);
  }
  // Standard error is a terminal: a progress line there. The tool's own
  // error lines, and the console when it is on a terminal too, go through
  // buffers that keep them clear of that line (progress_display.hpp).
  cifsum::ProgressDisplay display(std::cerr);
  cifsum::TerminalTextBuffer diagnostics_buffer(*std::cerr.rdbuf(), display);
  std::ostream diagnostics(&diagnostics_buffer);
  diagnostics.setf(std::ios::unitbuf);
  std::optional<cifsum::TerminalTextBuffer> console_buffer;
  if (console_is_terminal) console_buffer.emplace(console_output, display);
  std::ostream console(console_buffer ? static_cast<std::streambuf*>(&*console_buffer)
                                      : &console_output);
  const cifsum::BatchStreams streams{
      std::cin, console, diagnostics, console_is_terminal, &console_output, STDERR_FILENO};
  const int status = cifsum::run_batch(streams, options, &display, &stop, read_gate);
  console.flush();
  // A run that ended on an error leaves no progress line behind.
  display.clear();
  return status;
}

}  // namespace

int cifsum::tool_main(int argc, char** argv, const ReadGate& read_gate) {
  guard_standard_stream(STDIN_FILENO, O_RDONLY);
  const int console_error = guard_standard_stream(STDOUT_FILENO, O_WRONLY);
  guard_standard_stream(STDERR_FILENO, O_WRONLY);
  // A write to a closed pipe, or past a file size limit, is an error the run
  // reports (cifsum: FILE: REASON), not a silent death.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);

  const cifsum::CommandLine line = cifsum::parse_command_line(argc, argv);
  switch (line.action) {
    case cifsum::CommandLine::Action::kHelp:
      std::cout << cifsum::help_text() << std::flush;
      return std::cout ? cifsum::kExitOk : cifsum::kExitFileError;
    case cifsum::CommandLine::Action::kVersion:
      std::cout << cifsum::version_text() << std::flush;
      return std::cout ? cifsum::kExitOk : cifsum::kExitFileError;
    case cifsum::CommandLine::Action::kUsageError:
      std::cerr
          << "cifsum: " << line.error
          << "\nusage: cifsum [OPTION]... [FIRST COUNT | PATH...]    (cifsum --help for more)\n";
      return cifsum::kExitUsage;
    case cifsum::CommandLine::Action::kRun:
      break;
  }
  if (const auto problem = directory_problem(line.options.directory)) {
    std::cerr << cifsum::file_failure_line(line.options.directory.string(), *problem) << '\n';
    return cifsum::kExitFileError;
  }
  return run(line.options, console_error, read_gate);
}
