// What the name of a file in a collection says: whether it is a CIF to
// read, whether it is compressed, the record number it gives and where its
// PDF would be. Only the name is looked at; nothing is opened.
#pragma once

#include <string>
#include <string_view>

namespace cifsum {

// The last component of `path` (all of it when it has no "/").
std::string_view file_name_of(std::string_view path);
// `name` ends in `suffix`, letters compared without regard to case.
bool ends_with_any_case(std::string_view name, std::string_view suffix);
// The name ends in ".cif" or ".cif.gz", in any case: a walk yields it.
bool is_cif_name(std::string_view name);
// The name ends in ".gz", in any case: its bytes are decompressed.
bool is_gzip_name(std::string_view name);
// The file name of `path` less ".cif" or ".cif.gz" (any case); the whole
// file name when it ends in neither.
std::string_view cif_stem(std::string_view path);
// The seven digits of the file name when it ends in ".cif" or ".cif.gz"
// and its stem is exactly seven digits ("cif/1/00/00/1000000.cif" gives
// "1000000"), else empty ("1234567" alone gives none): the number of the
// records the file gives.
std::string_view record_number_of(std::string_view path);
// The PDF beside the file: its directory, the stem and ".pdf"
// ("a/x.CIF.gz" gives "a/x.pdf").
std::string pdf_companion_of(std::string_view path);

}  // namespace cifsum
