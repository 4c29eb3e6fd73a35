// Text for the desktop's clipboard, handed to the user's terminal as an OSC 52 clipboard set:
// xterm (with its option), kitty, foot, WezTerm, iTerm2 and tmux (set-clipboard) take it.
#pragma once

#include <string>
#include <string_view>

namespace nelmo::frontend {

std::string base64(std::string_view bytes);
// ESC ] 52 ; c ; the text in base64, BEL.
std::string clipboard_sequence(std::string_view text);

} // namespace nelmo::frontend
