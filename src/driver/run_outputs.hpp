// The two files of a run, the summary file and the error log, open from just
// before the first CIF to the end of the run. They grow by whole CIFs: what
// one CIF wrote is appended to both at once, and a write that fails cuts
// both back to the end of the last CIF written whole, so that a reader of
// either file never meets half a record.
//
// One thread at a time writes; the owner of the run sees to that. Only
// cut_back_from_outside may be called while another thread writes.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

namespace cifsum {

class RunOutputs {
 public:
  // Opens both files in `directory`, and only once both are open empties
  // them: a file that cannot be opened leaves the other as it was (a summary
  // file made for the occasion is removed again). FileError names the file.
  RunOutputs(const std::filesystem::path& directory, std::string summary_name,
             std::string error_log_name);
  ~RunOutputs();
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;

  // Appends one CIF's records and messages, written through to the system
  // before it returns. On a failed write, both files are cut back to where
  // they stood before, and FileError names the file and the reason.
  void append(std::string_view summary, std::string_view log);
  // The reason a run ends early, as the error log's last line: written where
  // there is room for it whole, else not at all.
  void note_in_log(std::string_view line) noexcept;
  // Closes both files. FileError when the system reports a failure.
  void close();

  // Both files back to the end of their last whole CIF, for a stop that
  // cannot wait for a write that does not return. The write position is
  // left alone; what that write adds lies past the end of the CIF before.
  void cut_back_from_outside() noexcept;

 private:
  struct File {
    std::string name;
    std::atomic<int> descriptor{-1};
    std::atomic<long long> committed{0};  // bytes of whole CIFs
  };
  void cut_back() noexcept;

  File summary_;
  File error_log_;
};

}  // namespace cifsum
