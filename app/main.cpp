// The nelmo executable: a headless replay of a captured session, or the terminal itself.
#include "app/entry_points.hpp"

#include <span>
#include <string_view>

int main(int argc, char** argv) {
    const std::span<char*> args(argv, static_cast<std::size_t>(argc));
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (std::string_view(args[i]) == "--replay") return nelmo::app::replay_main(args);
    }
    return nelmo::app::terminal_main(args);
}
