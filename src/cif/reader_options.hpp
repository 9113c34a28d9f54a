// How a reader reads its CIFs, as the command line sets it. The defaults
// are the tool's plain behaviour.
#pragma once

namespace cifsum {

struct ReaderOptions {
  // Lines are kept up to 2048 characters, as CIF 1.1 allows, instead of
  // 80. A CIF whose lines are all at most 80 characters reads exactly as
  // without it.
  bool wide_lines = false;
};

}  // namespace cifsum
