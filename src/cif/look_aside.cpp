// A value looked up beside the block's own requests, without a trace.
#include <array>

#include "cif/cif_reader.hpp"

namespace cifsum {

// Item access moves the reader's position and held line, the loop being
// read and the text field being handed out, and counts what each looped
// name has delivered; a text field's next line is fetched through the hook
// (which may capture it, or echo a title line to the summary file) and a
// packet may be scanned anew (which may report an error). All of it is put
// back or held off.
bool CifReader::get_char_aside_(const ItemName& name, char* text, std::size_t text_length) {
  const ReaderState saved_state = state_;
  const ItemAccessState saved_items = items_;
  const int names = index_.stored_names();
  std::array<int, kMaxNamesPerBlock> delivered{};
  for (int i = 0; i < names; ++i)
    delivered[static_cast<std::size_t>(i)] = index_.names[static_cast<std::size_t>(i)].delivered;
  LineHook* const hook = hook_;
  hook_ = nullptr;
  quiet_ = true;
  // Whatever loop or text field the block's requests left open, a looped
  // name gives the value of its first packet, as a first request would.
  items_.current_loop = 0;
  items_.more_packets = false;
  items_.text_continues = false;

  const bool found = get_char_(name, text, text_length);

  quiet_ = false;
  hook_ = hook;
  for (int i = 0; i < names; ++i)
    index_.names[static_cast<std::size_t>(i)].delivered = delivered[static_cast<std::size_t>(i)];
  items_ = saved_items;
  state_ = saved_state;
  return found;
}

}  // namespace cifsum
