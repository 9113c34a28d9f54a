// Messages of the CIF reader, spelled exactly as printed (leading blanks
// included: report_error_ adds one more in front of each).
#pragma once

#include <string_view>

namespace cifsum::reader_messages {

inline constexpr std::string_view kContextPrefix = " CIF reader error in  ";
inline constexpr std::string_view kContextBlock = "  data_";
inline constexpr std::string_view kContextLine = "    line";

inline constexpr std::string_view kQuoteNotClosed = "Quoted string not closed";
inline constexpr std::string_view kDataStatement = "Error in data_ statement";
inline constexpr std::string_view kIllegalTagValue = " Illegal tag/value construction";
inline constexpr std::string_view kItemMiscount = " Item miscount in loop";
inline constexpr std::string_view kTooManyLoops = " Number of loop_s > 50";
inline constexpr std::string_view kTooManyNames = " Number of data names > 500";
inline constexpr std::string_view kTooManyLoopNames = " Items per loop packet > 20";
inline constexpr std::string_view kUnexpectedEnd = " Unexpected end of data";
inline constexpr std::string_view kSyntaxConstruction = " Syntax construction error";

}  // namespace cifsum::reader_messages
