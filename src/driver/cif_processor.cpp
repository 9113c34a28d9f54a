#include "driver/cif_processor.hpp"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <new>
#include <string>
#include <utility>

#include "collect/cif_names.hpp"
#include "common/file_error.hpp"
#include "common/fixed_format.hpp"

namespace cifsum {
namespace {

constexpr int kNumberWidth = 7;

// Empties `stream` and returns what it held, by moving it out, not copying.
// A stream that held text is given fresh storage of that size (256 bytes at
// least, 64 KiB at most): the next CIF's text, mostly of much the same size,
// is then written without the storage growing by doubling, a copy each time.
// One that held nothing gets none.
std::string take(std::ostringstream& stream) {
  std::string held = std::move(stream).str();
  if (held.empty()) return held;
  std::string next;
  next.reserve(std::clamp<std::size_t>(held.size(), 256, std::size_t{1} << 16));
  // str() on an rvalue stream leaves it empty and fit for use.
  stream.str(std::move(next));  // NOLINT(bugprone-use-after-move)
  return held;
}

}  // namespace

std::string number_text_of(long long number) { return format_integer(number, kNumberWidth); }

CifProcessor::CifProcessor(const std::filesystem::path& directory, RecordOptions options)
    : builder_(Sinks{console_, log_}, summary_, directory, options, &source_),
      typed_(options.typed_records) {}

void CifProcessor::set_read_gate(ReadGate gate) {
  read_gate_ = std::move(gate);
  if (!read_gate_) {
    builder_.set_read_gate(nullptr);
    return;
  }
  builder_.set_read_gate([this](std::size_t size) { read_gate_(number_, size); });
}

// As the reader found them when it opened the file: no second look.
void CifProcessor::note_file_facts(CifOutcome& outcome) const {
  if (builder_.file_size() >= 0) outcome.file_size = builder_.file_size();
  if (builder_.file_modified() >= 0) outcome.modified = builder_.file_modified();
}

CifOutcome CifProcessor::process(long long number, const NameText& carried_block_name) {
  CifOutcome outcome;
  outcome.number = number;
  outcome.carried_block_name = carried_block_name;
  // Past 9999999 the number no longer fits its seven characters: there is
  // no such CIF.
  if (number > kLastNumber) return outcome;
  const std::string number_text = number_text_of(number);
  const std::string cif_name = number_text + ".cif";
  number_ = number;
  builder_.carry_block_name(carried_block_name);
  const RecordCounters before = builder_.counters();
  try {
    // The CIF is looked for by opening it.
    if (!builder_.open_cif(cif_name)) return outcome;
    outcome.kind = CifOutcome::Kind::kRead;
    builder_.process_opened_cif(cif_name, number_text);
  } catch (const FileError& error) {
    outcome.kind = CifOutcome::Kind::kUnreadable;
    outcome.failed_file = error.file();
    outcome.failure_reason = error.reason();
  } catch (const std::bad_alloc&) {
    // A CIF too large for the memory that is left cannot be read: the run
    // ends as for any unreadable file.
    outcome.kind = CifOutcome::Kind::kUnreadable;
    outcome.failed_file = cif_name;
    outcome.failure_reason = system_reason(ENOMEM);
  }
  outcome.console = take(console_);
  outcome.summary = take(summary_);
  outcome.log = take(log_);
  outcome.counts = builder_.counters().since(before);
  outcome.carried_block_name_shown = builder_.carried_block_name_shown();
  outcome.found_block = builder_.found_block();
  outcome.block_name = builder_.block_name();
  if (typed_) {
    outcome.typed = builder_.take_typed_records();
    outcome.typed.set_source(cif_name, number_text);
    if (outcome.kind == CifOutcome::Kind::kRead) note_file_facts(outcome);
  }
  builder_.release_memory_above(kept_memory_);
  return outcome;
}

CifOutcome CifProcessor::process(const CollectionItem& item, long long index) {
  CifOutcome outcome;
  outcome.number = index;
  outcome.path = item.path;
  outcome.kind = CifOutcome::Kind::kUnreadable;
  if (!item.is_file()) {
    outcome.failure_reason = item.failure;
    return outcome;
  }
  const std::string_view number = record_number_of(item.path);
  // The summary line, which a run over paths does not write, takes blanks
  // where a number is not.
  const std::string number_text =
      number.empty() ? std::string(kNumberWidth, ' ') : std::string(number);
  number_ = index;
  const RecordCounters before = builder_.counters();
  // A run over paths shows no context line of a reader error, where alone
  // the block name carried from the file before would show.
  builder_.carry_block_name(NameText());
  try {
    const OpenFolder::Place place = folder_.place_of(item.path);
    if (builder_.open_cif(item.path, place.directory, place.name)) {
      outcome.kind = CifOutcome::Kind::kRead;
      // A walk has looked for the PDF in the listing already.
      const std::string pdf_name = item.pdf_beside ? std::string() : pdf_companion_of(item.path);
      builder_.process_opened_cif(item.path, number_text, pdf_name, item.pdf_beside);
    } else {
      // Gone since the walk saw it.
      outcome.failure_reason = system_reason(ENOENT);
    }
  } catch (const FileError& error) {
    outcome.failure_reason = error.reason();
  } catch (const std::bad_alloc&) {
    outcome.failure_reason = system_reason(ENOMEM);
  }
  (void)take(console_);
  (void)take(summary_);
  outcome.log = take(log_);
  outcome.counts = builder_.counters().since(before);
  outcome.typed = builder_.take_typed_records();
  outcome.typed.set_source(item.path,
                           number.empty() ? std::nullopt : std::optional<std::string_view>(number));
  if (outcome.kind == CifOutcome::Kind::kRead) note_file_facts(outcome);
  builder_.release_memory_above(kept_memory_);
  return outcome;
}

}  // namespace cifsum
