/*
 * Settles which CIFs a numbered run covers and whether it may write its summary file. The two
 * console questions and the command line's operands both end in request_of, so the file names are
 * derived from the first number in one way. A DialogueResult without a run carries the status to
 * exit with, while confirm_overwrite works the other way round: an empty optional means go on.
 */
#include "driver/run_dialogue.hpp"

#include "common/log.hpp"
#include "driver/cif_processor.hpp"
#include "driver/driver_messages.hpp"
#include "driver/operator_input.hpp"

namespace cifsum {
namespace {

constexpr long long kLowestNumber = 1000000;   // exclusive
constexpr long long kHighestNumber = 9999999;  // exclusive

DialogueResult input_error(const BatchStreams& streams, InputProblem problem,
                           std::string_view what) {
  // Flushed first so that a pending prompt comes out before the diagnostic when both streams reach
  // the same terminal.
  streams.console.flush();
  streams.diagnostics << "\ncifsum: "
                      << (problem == InputProblem::kEndOfInput ? "input ended before "
                                                               : "not an integer: ")
                      << what << '\n';
  return {std::nullopt, kExitUsage};
}

RunRequest request_of(long long first, long long count) {
  return RunRequest{first, count, number_text_of(first)};
}

}  // namespace

bool is_first_number_in_range(long long number) {
  // 1000001 is the lowest number accepted and 9999998 the highest, so an accepted number has seven
  // digits.
  return number > kLowestNumber && number < kHighestNumber;
}

DialogueResult ask_for_run(const BatchStreams& streams) {
  std::ostream& console = streams.console;
  console << driver_messages::kFirstCifPrompt << std::flush;
  const IntegerReply first = read_first_number(streams.in);
  if (!first.value) return input_error(streams, first.problem, "the number of the first CIF");
  // A readable number out of range ends the dialogue with kExitOk, not kExitUsage, and the count
  // is not asked for.
  if (!is_first_number_in_range(*first.value)) {
    write_console_line(console, driver_messages::kRangeMessage);
    console.flush();
    return {std::nullopt, kExitOk};
  }
  console << driver_messages::kCountPrompt << std::flush;
  const IntegerReply count = read_count(streams.in);
  if (!count.value) return input_error(streams, count.problem, "the number of CIF files");
  return {request_of(*first.value, *count.value), kExitOk};
}

DialogueResult run_of_operands(const RunOperands& operands) {
  return {request_of(operands.first, operands.count), kExitOk};
}

std::optional<int> confirm_overwrite(const BatchStreams& streams, const RunOptions& options,
                                     const RunRequest& run, bool prompted) {
  // With an error_code, exists() returns false instead of throwing when the path cannot be
  // examined, so the run then goes on without a question.
  std::error_code ignored;
  if (options.overwrite == Overwrite::kAlways ||
      !std::filesystem::exists(options.directory / run.summary_name(), ignored)) {
    return std::nullopt;
  }
  if (options.overwrite == Overwrite::kNever) {
    streams.console.flush();
    streams.diagnostics << (prompted ? "\n" : "") << "cifsum: " << run.summary_name()
                        << " exists, not replaced\n";
    return kExitFileError;
  }
  streams.console << driver_messages::kOverwritePrompt << std::flush;
  const auto answer = read_reply_line(streams.in);
  if (!answer) {
    // A piped run meets this: it says how to answer without the question.
    return input_error(streams, InputProblem::kEndOfInput,
                       "the answer to the overwrite question; give -y to replace " +
                           run.summary_name() + " or -n to keep it")
        .exit_status;
  }
  // The first character alone decides: "n" and "No" decline, while "yes" or an empty reply lets
  // the file be replaced.
  if (!answer->empty() && ((*answer)[0] == 'N' || (*answer)[0] == 'n')) return kExitOk;
  return std::nullopt;
}

}  // namespace cifsum
