// Fixed limits and field widths of the tool. Every table and text is sized
// by one of these and never grows: input beyond a limit is reported and
// dropped, never stored.
#pragma once

#include <cstddef>

namespace cifsum {

// Tables of the CIF reader.
inline constexpr int kLineWidth = 80;          // characters kept per CIF line
inline constexpr int kWideLineWidth = 2048;    // ... with wide lines (-w), as CIF 1.1 allows
inline constexpr int kNameWidth = 32;          // characters of a data or block name compared
inline constexpr int kMaxNamesPerBlock = 500;  // data names indexed per data block
inline constexpr int kMaxLoops = 50;           // loops indexed per data block
inline constexpr int kMaxNamesPerPacket = 20;  // values of a loop packet that are recorded
inline constexpr int kMaxNameMemo = 20;        // name lookups remembered while a loop is read

// The largest file read, and the most bytes a compressed one may give: a
// link to a device, a file that is still growing or a gzip bomb cannot
// take the memory.
inline constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;  // 1 GiB

// Tables of the record builder and the formula parser.
inline constexpr int kMaxSites = 10000;        // atom-site labels read per data block
inline constexpr int kMaxParsedElements = 30;  // distinct elements returned by the formula parser
inline constexpr int kMaxRecordElements = 24;  // elements written to one summary record
inline constexpr int kMaxBracketDepth = 24;    // nesting of brackets in a chemical formula
inline constexpr int kElementTableSize = 106;  // element symbols known to the formula parser

// Widths of the blank-padded texts of a block's record.
inline constexpr std::size_t kJournalNameWidth = 255;   // captured journal name or CODEN
inline constexpr std::size_t kTitleWidth = 500;         // captured title
inline constexpr std::size_t kAuthorsWidth = 255;       // captured author names, one after another
inline constexpr std::size_t kChemicalNameWidth = 80;   // _chemical_name
inline constexpr std::size_t kReferenceItemWidth = 20;  // year, journal volume, first and last page
inline constexpr std::size_t kReferenceTextWidth = 2000;  // the joined reference text
inline constexpr std::size_t kSpaceGroupWidth = 32;       // Hermann-Mauguin or Hall symbol
inline constexpr std::size_t kFormulaWidth = 80;          // formula text handed to the parser
inline constexpr std::size_t kSymbolWidth = 8;            // element symbols and site labels
inline constexpr std::size_t kElementListWidth = 255;     // the composition as text

}  // namespace cifsum
