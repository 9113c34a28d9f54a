// Records and runs shared by the output tests: a record with every kind of
// value and text the formats must carry, CIFs of a few records each, and a
// function run in a child process (for a file size limit or a kill).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "output/record_output.hpp"

namespace cifsum::testing {

// A title with a quote, a semicolon, a comma, a line feed, a carriage
// return and a Latin-1 byte; a journal with a leading blank; a volume that
// is not finite; a path that is not UTF-8; missing values of every type.
inline BlockRecord tricky_record() {
  BlockRecord r;
  r.path = "lab/caf\xe9/compound-12_final.cif";
  r.block = "I";
  r.pdf = true;
  r.a = 5.123f;
  r.a_su = 0.004f;
  r.b = 6.0f;
  r.c = 7.5f;
  r.c_su = 1.2f;
  r.alpha = 90.0f;
  r.beta = 100.25f;
  r.beta_su = 0.03f;
  r.gamma = 90.0f;
  r.volume = std::numeric_limits<float>::quiet_NaN();
  r.volume_computed = true;
  r.z = 4.0f;
  r.space_group_hm = "P 21/c";
  r.space_group_hall = "-P 2ybc";
  r.element_count = 3;
  r.formula_hill = "C6 H6 Cl0.5";
  r.elements = "C H Cl";
  r.authors = "Doe, J.";
  r.title = "The \"salt\"; a study\nof caf\xe9\r";
  r.journal = " J. Chem.";
  r.journal_volume = "1";
  r.year = "2000";
  r.reference = "Doe, J. The \"salt\"; a study";
  return r;
}

// CIF `k` of a run: its path and two plain records (one for an odd k).
inline CifRecords numbered_cif(int k) {
  CifRecords cif;
  cif.path = "run/" + std::to_string(3000000 + k) + ".cif";
  cif.number = std::to_string(3000000 + k);
  const int records = k % 2 == 0 ? 2 : 1;
  for (int i = 0; i < records; ++i) {
    BlockRecord r;
    r.path = cif.path;
    r.number = cif.number;
    r.block = "b" + std::to_string(i);
    r.a = r.b = r.c = 10.0f + static_cast<float>(k);
    r.alpha = r.beta = r.gamma = 90.0f;
    r.volume = r.a * r.b * r.c;
    r.space_group_hm = "P 1";
    r.element_count = 1;
    r.elements = "C";
    r.composition_source = CompositionSource::kLabels;
    r.title = std::string(200, 'x');
    r.reference = "unknown";
    cif.records.push_back(r);
  }
  cif.messages.push_back({std::nullopt, 1, MessageKind::kInformation, ""});
  cif.messages.push_back(
      {std::nullopt, 2, MessageKind::kInformation, " Reading data from " + cif.path});
  cif.messages.push_back(
      {"b0", 3, MessageKind::kProblem, " No chemical formula information found"});
  return cif;
}

inline CifFileFacts facts_of(const CifRecords& cif) {
  return CifFileFacts{cif.path, 1234, 1700000000, kStatusRead};
}

inline CifFileFacts facts_at(std::string_view path) {
  CifFileFacts facts;
  facts.path = path;
  return facts;
}

inline CifRecords cif_of(const BlockRecord& record) {
  CifRecords cif;
  cif.path = record.path;
  cif.records.push_back(record);
  return cif;
}

struct ChildStatus {
  int exit_status = -1;  // -1 when it did not exit
  int signal = 0;
};

// Runs `body` in a child process; its result is the child's exit status.
inline ChildStatus run_in_child(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  ChildStatus status;
  int raw = 0;
  if (pid < 0 || ::waitpid(pid, &raw, 0) != pid) return status;
  if (WIFEXITED(raw)) status.exit_status = WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) status.signal = WTERMSIG(raw);
  return status;
}

}  // namespace cifsum::testing
