// The nelmo executable: a headless replay of a captured session, a session log in hex, the
// words of the shell completions, or the terminal itself.
#include "app/entry_points.hpp"

#include <span>
#include <string_view>

int main(int argc, char** argv) {
    const std::span<char*> args(argv, static_cast<std::size_t>(argc));
    if (args.size() > 1 && std::string_view(args[1]) == "--complete") {
        return nelmo::app::completion_main(args);
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg(args[i]);
        if (arg == "--replay") return nelmo::app::replay_main(args);
        if (arg == "--hexdump") return nelmo::app::hexdump_main(args);
    }
    return nelmo::app::terminal_main(args);
}
