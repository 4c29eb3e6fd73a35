#pragma once

#include <span>

namespace nelmo::app {

// `nelmo --replay FILE [--attributes] [--sent OUT]`.
int replay_main(std::span<char*> args);
// `nelmo --hexdump FILE [--timing T]`.
int hexdump_main(std::span<char*> args);
// `nelmo --complete options|lines`: the words the shell completions offer.
int completion_main(std::span<char*> args);
// The terminal on the user's own terminal.
int terminal_main(std::span<char*> args);

} // namespace nelmo::app
