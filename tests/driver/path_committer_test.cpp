// The end of a run over paths when the table cannot be written through at
// its end: whether the run went to its end or was stopped, the table's
// reason is what standard error and the log end with, never the line of a
// run whose records are all there. And the line a stop ends a run with.
#include "driver/path_committer.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>

#include "common/file_error.hpp"
#include "driver/run_failure.hpp"

namespace cifsum {
namespace {

// A table that takes every CIF and fails to write them through at its end.
class TableFailingAtItsEnd final : public RecordOutput {
 public:
  void begin() override {}
  void write_record(const BlockRecord&) override {}
  void end_cif(const CifFileFacts&, std::span<const CifMessage>) override {}
  void finish() override {
    ++finishes;
    throw FileError("out.db", "No space left on device");
  }
  int finishes = 0;
};

class MemoryLog final : public OutputSink {
 public:
  void write_whole(std::string_view bytes) override { text.append(bytes); }
  void close() override {}
  std::string text;
};

TEST(PathCommitter, TableThatFailsAtTheEndIsTheRunsReason) {
  struct Case {
    const char* name;
    int signal;  // asked after the CIF is written, 0 for none
  };
  const Case cases[] = {{"run to its end", 0}, {"stopped", SIGINT}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in;
    std::ostringstream console;
    std::ostringstream diagnostics;
    const BatchStreams streams{in, console, diagnostics};
    TableFailingAtItsEnd table;
    MemoryLog log;
    StopRequest stop;
    PathCommitter committer(streams, table, &log, nullptr, &stop);

    CifOutcome outcome;
    outcome.kind = CifOutcome::Kind::kRead;
    outcome.path = "a.cif";
    ASSERT_TRUE(committer.commit(outcome));
    if (c.signal != 0) stop.request(c.signal);

    EXPECT_EQ(committer.finish(), 1);
    const std::string reason = "cifsum: out.db: No space left on device\n";
    EXPECT_EQ(diagnostics.str(), reason);
    EXPECT_EQ(log.text, reason);
    EXPECT_EQ(table.finishes, 1);
  }
}

// The stop lines of both kinds of run, as scripts that read standard error
// meet them.
TEST(RunStopLine, SaysWhereTheRunStood) {
  EXPECT_EQ(run_stop_line(SIGTERM, "1234568.cif", {}),
            "cifsum: stopped by SIGTERM after 1234568.cif; the records of every CIF before it "
            "are complete");
  EXPECT_EQ(run_stop_line(SIGINT, {}, " before 1234567.cif"),
            "cifsum: stopped by SIGINT before 1234567.cif; no CIF was written");
  EXPECT_EQ(run_stop_line(SIGHUP, {}, {}), "cifsum: stopped by SIGHUP; no CIF was written");
}

}  // namespace
}  // namespace cifsum
