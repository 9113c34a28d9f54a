#include "driver/run_dialogue.hpp"

#include "common/fixed_format.hpp"
#include "common/log.hpp"
#include "driver/driver_messages.hpp"
#include "driver/operator_input.hpp"

namespace cifsum {
namespace {

constexpr long long kLowestNumber = 1000000;   // exclusive
constexpr long long kHighestNumber = 9999999;  // exclusive

DialogueResult input_error(const BatchStreams& streams, InputProblem problem,
                           std::string_view what) {
  streams.console.flush();
  streams.diagnostics << "\ncifsum: "
                      << (problem == InputProblem::kEndOfInput ? "input ended before "
                                                               : "not an integer: ")
                      << what << '\n';
  return {std::nullopt, kExitUsage};
}

}  // namespace

std::string number_text_of(long long number) { return format_integer(number, kNumberWidth); }

DialogueResult ask_for_run(const BatchStreams& streams, const std::filesystem::path& directory) {
  std::ostream& console = streams.console;
  console << driver_messages::kFirstCifPrompt << std::flush;
  const IntegerReply first = read_first_number(streams.in);
  if (!first.value) return input_error(streams, first.problem, "the number of the first CIF");
  RunRequest run;
  run.first = *first.value;
  if (!(run.first > kLowestNumber && run.first < kHighestNumber)) {
    write_console_line(console, driver_messages::kRangeMessage);
    console.flush();
    return {std::nullopt, kExitOk};
  }
  run.number_text = number_text_of(run.first);

  console << driver_messages::kCountPrompt << std::flush;
  const IntegerReply count = read_count(streams.in);
  if (!count.value) return input_error(streams, count.problem, "the number of CIF files");
  run.count = *count.value;

  std::error_code ignored;
  if (std::filesystem::exists(directory / run.summary_name(), ignored)) {
    console << driver_messages::kOverwritePrompt << std::flush;
    const auto answer = read_reply_line(streams.in);
    if (!answer)
      return input_error(streams, InputProblem::kEndOfInput,
                         "the answer to the overwrite question");
    if (!answer->empty() && ((*answer)[0] == 'N' || (*answer)[0] == 'n'))
      return {std::nullopt, kExitOk};
  }
  return {run, kExitOk};
}

}  // namespace cifsum
