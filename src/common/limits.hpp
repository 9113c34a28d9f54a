// Fixed limits of the tool. Every table is sized by one of these and never
// grows: input beyond a limit is reported and dropped, never stored.
#pragma once

namespace cifsum {

inline constexpr int kLineWidth = 80;           // characters kept per CIF line
inline constexpr int kNameWidth = 32;           // characters of a data or block name compared
inline constexpr int kMaxNamesPerBlock = 500;   // data names indexed per data block
inline constexpr int kMaxLoops = 50;            // loops indexed per data block
inline constexpr int kMaxNamesPerPacket = 20;   // values of a loop packet that are recorded
inline constexpr int kMaxNameMemo = 20;         // name lookups remembered while a loop is read
inline constexpr int kMaxSites = 10000;         // atom-site labels read per data block
inline constexpr int kMaxParsedElements = 30;   // distinct elements returned by the formula parser
inline constexpr int kMaxRecordElements = 24;   // elements written to one summary record
inline constexpr int kMaxBracketDepth = 24;     // nesting of brackets in a chemical formula
inline constexpr int kElementTableSize = 106;   // element symbols known to the formula parser

}  // namespace cifsum
