// Writes one of the benchmark streams to a file, so that nelmo and its peers are fed the same
// bytes. Usage: make_stream plain|mix|scroll|shell|editor|monitor|utf8|utf8-ascii MEGABYTES FILE
// (utf8-ascii: the characters of the utf8 stream of that size, each beyond ASCII as one ASCII
// byte).
#include "bench/streams.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: make_stream plain|mix|scroll|shell|editor|monitor|utf8|utf8-ascii "
                   "MEGABYTES FILE\n",
                   stderr);
        return 2;
    }
    const std::string_view kind = argv[1];
    const auto size = static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10)) * 1000 * 1000;
    std::string stream;
    if (kind == "plain") {
        stream = nelmo::bench::plain_text(size);
    } else if (kind == "mix") {
        stream = nelmo::bench::application_mix(size);
    } else if (kind == "scroll") {
        stream = nelmo::bench::scrolling_listing(size);
    } else if (kind == "shell") {
        stream = nelmo::bench::shell_session(size);
    } else if (kind == "editor") {
        stream = nelmo::bench::editor_scrolling(size);
    } else if (kind == "monitor") {
        stream = nelmo::bench::process_monitor(size);
    } else if (kind == "utf8") {
        stream = nelmo::bench::todays_text(size).utf8;
    } else if (kind == "utf8-ascii") {
        stream = nelmo::bench::todays_text(size).ascii;
    } else {
        std::fprintf(stderr, "make_stream: unknown stream %s\n", argv[1]);
        return 2;
    }
    if (kind != "utf8-ascii") stream.resize(size);
    std::FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr || std::fwrite(stream.data(), 1, stream.size(), file) != stream.size() ||
        std::fclose(file) != 0) {
        std::perror(argv[3]);
        return 2;
    }
    return 0;
}
