/*
 * Starts a program with fork and execve and collects its standard error and how it ended. The
 * constructor writes the input file and builds argv and the environment before forking; the child
 * side then redirects its descriptors and replaces itself, while the parent keeps the read end of
 * the error pipe. wait() drains that pipe and reaps the process, and the destructor does so for a
 * child not yet waited for.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "support/temp_dir.hpp"

namespace cifsum::testing {
namespace {

// In the child, before exec: only async-signal-safe calls.
[[noreturn]] void become(const std::filesystem::path& program, const ChildSetup& setup,
                         const std::string& input_file, int err_write, std::vector<char*>& argv,
                         std::vector<char*>& envp) {
  if (chdir(setup.directory.c_str()) != 0) _exit(127);
  const int in = open(input_file.c_str(), O_RDONLY);
  if (in < 0 || dup2(in, 0) < 0) _exit(127);
  if (setup.output.empty()) {
    close(1);
  } else {
    const int out = open(setup.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, 1) < 0) _exit(127);
  }
  if (dup2(err_write, 2) < 0) _exit(127);
  if (setup.file_size_limit >= 0) {
    const rlimit limit{static_cast<rlim_t>(setup.file_size_limit),
                       static_cast<rlim_t>(setup.file_size_limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
  }
  // The signal mask survives execve, so a signal blocked in the test would stay blocked in the
  // program and send() could leave it pending.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(program.c_str(), argv.data(), envp.data());
  // Reached only when execve fails; 127 is the status of every setup failure above too.
  _exit(127);
}

}  // namespace

Child::Child(const std::filesystem::path& program, const ChildSetup& setup,
             const std::vector<std::string>& environment_entries) {
  static int counter = 0;
  // The process id and the counter keep apart the input files of parallel test processes and of
  // several children in one process.
  const std::filesystem::path input_file =
      (std::filesystem::temp_directory_path() /
       ("cifsum-child-in-" + std::to_string(getpid()) + "-" + std::to_string(counter++)));
  write_file(input_file, setup.input);
  std::vector<std::string> arguments = setup.arguments;
  arguments.insert(arguments.begin(), program.string());
  // These pointers lead into the strings of `arguments`, which must not change before the exec.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = environment_with(environment_entries);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string input_path = input_file.string();  // no allocation after fork
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    close(pipe_ends[0]);
    become(program, setup, input_path, pipe_ends[1], argv, envp);
  }
  // The parent has to drop its own write end, or the read in wait() would never meet end of file.
  close(pipe_ends[1]);
  err_ = pipe_ends[0];
  input_file_ = input_file;
}

Child::~Child() {
  if (!waited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    (void)wait();
  }
  if (err_ >= 0) close(err_);
  std::error_code ignored;
  std::filesystem::remove(input_file_, ignored);
}

void Child::send(int signal) const { kill(pid_, signal); }

// The pipe is drained before waitpid: in the other order, a child blocked on a full pipe would
// never exit. Setting waited_ keeps the destructor from signalling a process id already reaped.
ChildEnd Child::wait() {
  ChildEnd end;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(err_, buffer, sizeof buffer);
    if (n <= 0) break;
    end.err.append(buffer, static_cast<std::size_t>(n));
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  waited_ = true;
  if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

std::vector<std::string> environment_with(const std::vector<std::string>& entries) {
  std::vector<std::string> result;
  // Only the part before "=" is compared, so adding "A=2" drops "A=1" but leaves "AB=1".
  const auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string existing(*entry);
    bool replaced = false;
    for (const std::string& added : entries)
      replaced = replaced || name_of(added) == name_of(existing);
    if (!replaced) result.push_back(existing);
  }
  result.insert(result.end(), entries.begin(), entries.end());
  return result;
}

ChildEnd run_child(const std::filesystem::path& program, const ChildSetup& setup) {
  Child child(program, setup);
  return child.wait();
}

}  // namespace cifsum::testing
