// The folder of the files a reader reads one after another, held open:
// the files of a walked folder come in a row, and each is then opened by
// its name in the folder rather than looked up along the whole of its
// path again (for the COD's cif/1/00/00/1000000.cif, four folders each
// time). One folder at a time, so that a reader holds one descriptor.
#pragma once

#include <string>
#include <string_view>

namespace cifsum {

class OpenFolder {
 public:
  OpenFolder() = default;
  ~OpenFolder();
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;

  // Where to open `path` from: `directory`, the open folder it is in (or
  // AT_FDCWD), and `name`, the path from there: its last name when its
  // folder could be opened, else the whole path.
  struct Place {
    int directory;
    std::string name;
  };
  Place place_of(const std::string& path);

 private:
  std::string path_;  // of the folder held open, when one is
  int descriptor_ = -1;
};

}  // namespace cifsum
