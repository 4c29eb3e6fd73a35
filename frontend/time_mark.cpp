#include "frontend/time_mark.hpp"

#include <array>
#include <chrono>
#include <ctime>

namespace nelmo::frontend {

using platform::TimePoint;

std::string time_of_day_mark(TimePoint at) {
    using namespace std::chrono;
    const auto wall = system_clock::now().time_since_epoch() +
                      duration_cast<system_clock::duration>(at.time_since_epoch() -
                                                            steady_clock::now().time_since_epoch());
    const auto millis = duration_cast<milliseconds>(wall).count();
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    std::array<char, 16> text{};
    const std::size_t n = std::strftime(text.data(), text.size(), "%H:%M:%S", &local);
    std::string mark(text.data(), n);
    const auto fraction = std::to_string(1000 + millis % 1000);
    return mark + "." + fraction.substr(1);
}

} // namespace nelmo::frontend
