// walk_tree make DIR COUNT [flat]: makes COUNT empty CIFs under DIR, laid
//   out as the COD mirror is (DIR/cif/1/00/00/1000000.cif, a hundred to a
//   folder), or all in DIR/flat with "flat".
// walk_tree walk DIR: walks DIR with the tool's TreeWalk and says how many
//   CIFs and failures it met, and whether they came in byte order.
// bench/walk.sh runs both and reports the walk's peak resident memory.
//
// Built by bench/walk.sh with the tool's sources.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "collect/tree_walk.hpp"

namespace {

constexpr long long kFirstNumber = 1000000;

bool make_directory(const std::string& path) {
  return ::mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

int make(const std::string& top, long long count, bool flat) {
  std::string folder;
  for (long long i = 0; i < count; ++i) {
    const std::string number = std::to_string(kFirstNumber + i);
    const std::string wanted = flat ? top + "/flat"
                                    : top + "/cif/" + number.substr(0, 1) + "/" +
                                          number.substr(1, 2) + "/" + number.substr(3, 2);
    if (wanted != folder) {
      folder = wanted;
      for (std::size_t at = top.size() + 1; at <= folder.size(); ++at) {
        if ((at == folder.size() || folder[at] == '/') && !make_directory(folder.substr(0, at))) {
          std::perror(folder.substr(0, at).c_str());
          return 1;
        }
      }
    }
    const std::string file = folder + "/" + number + ".cif";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
      std::perror(file.c_str());
      return 1;
    }
    ::close(fd);
  }
  return 0;
}

int walk(const std::string& top) {
  long long files = 0;
  long long failures = 0;
  bool in_order = true;
  std::string last;
  for (const cifsum::CollectionItem& item : cifsum::TreeWalk(top)) {
    if (item.is_file()) {
      ++files;
    } else {
      ++failures;
    }
    in_order = in_order && last < item.path;
    last = item.path;
  }
  std::printf("%lld CIFs, %lld failures, %s\n", files, failures,
              in_order ? "in byte order" : "NOT in byte order");
  return in_order ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "make") == 0) {
    const bool flat = argc == 5 && std::strcmp(argv[4], "flat") == 0;
    return make(argv[2], std::atoll(argv[3]), flat);
  }
  if (argc == 3 && std::strcmp(argv[1], "walk") == 0) return walk(argv[2]);
  std::fprintf(stderr, "usage: walk_tree make DIR COUNT [flat] | walk_tree walk DIR\n");
  return 2;
}
