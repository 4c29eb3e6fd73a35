/*
 * Checks how a line's settings are chosen and passed on. A text such as 8N1 is parsed to a format
 * and written back, and pins, a speed and a format, are laid over the stored parameter byte by
 * pinned_settings. In a pin, speed 0 and an absent format mean that the stored value stays. The
 * merged settings then go to rfc2217::port_settings, whose commands are searched for the values
 * meant for the far port.
 */
#include "platform/posix/lines/line_settings.hpp"
#include "platform/posix/lines/rfc2217.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace nelmo::platform::posix {
namespace {

struct FormatCase {
    const char* what;
    std::string_view text;
    std::optional<LineFormat> format;
};

const FormatCase format_cases[] = {
    {"8N1",                      "8N1",   LineFormat{8, Parity::none, 1} },
    {"7E1",                      "7E1",   LineFormat{7, Parity::even, 1} },
    {"7O2",                      "7O2",   LineFormat{7, Parity::odd, 2}  },
    {"mark parity",              "8M1",   LineFormat{8, Parity::mark, 1} },
    {"space parity",             "7S1",   LineFormat{7, Parity::space, 1}},
    {"lower case",               "8n2",   LineFormat{8, Parity::none, 2} },
    {"five data bits",           "5N1",   std::nullopt                   },
    {"nine data bits",           "9N1",   std::nullopt                   },
    {"an unknown parity",        "8X1",   std::nullopt                   },
    {"three stop bits",          "8N3",   std::nullopt                   },
    {"one and a half stop bits", "8N1.5", std::nullopt                   },
    {"nothing",                  "",      std::nullopt                   },
};

class LineFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(LineFormats, AreReadAsTheSerialToolsWriteThem) {
    const auto& c = GetParam();
    EXPECT_EQ(parse_line_format(c.text), c.format);
    // A refused text has nothing to write back, and the empty one has no characters for the
    // indexing below.
    if (!c.format) return;
    // Accepted texts have three characters and differ from the written form in the parity letter's
    // case at most: 8n2 is written back as 8N2.
    const std::string canonical{c.text[0], static_cast<char>(std::toupper(c.text[1])), c.text[2]};
    EXPECT_EQ(format_text(*c.format), canonical);
}

INSTANTIATE_TEST_SUITE_P(LineFormat, LineFormats, ::testing::ValuesIn(format_cases),
                         nelmo::testing::CaseName{});

// 0x42 is 010 00 0 10 in bits: speed index 2 for 300, no parity, one stop bit, 7 data bits.
constexpr std::uint8_t stored_300_7n1 = 0x40 | 0x02;

TEST(LinePins, OverTheStoredLineParameters) {
    const LineSettings stored = pinned_settings(stored_300_7n1, {});
    EXPECT_EQ(stored, (LineSettings{300, 7, Parity::none, 1}));
    EXPECT_EQ(pinned_settings(stored_300_7n1, {115200, std::nullopt}),
              (LineSettings{115200, 7, Parity::none, 1}));
    // Speed 0 keeps the stored 300, while the format replaces data bits, parity and stop bits
    // together.
    EXPECT_EQ(pinned_settings(stored_300_7n1,
                              {
                                  0, LineFormat{8, Parity::even, 2}
    }),
              (LineSettings{300, 8, Parity::even, 2}));
    EXPECT_EQ(pinned_settings(stored_300_7n1, {115200, eight_none_one}),
              (LineSettings{115200, 8, Parity::none, 1}));
}

TEST(LinePins, SayWhatIsPinned) {
    EXPECT_EQ(pins_text({}), "");
    EXPECT_EQ(pins_text({115200, std::nullopt}), "115200");
    EXPECT_EQ(pins_text({
                  0, LineFormat{7, Parity::even, 1}
    }),
              "7E1");
    EXPECT_EQ(pins_text({115200, eight_none_one}), "115200 8N1");
}

TEST(LinePins, ReachTheFarPortOfRfc2217) {
    const auto commands =
        rfc2217::port_settings(pinned_settings(stored_300_7n1,
                                               {
                                                   0, LineFormat{8, Parity::mark, 2}
    }),
                               300, FlowControl::none, OutputLines{});
    // Gives the value of the first such command, or an empty one when it was not sent, so that a
    // missing command shows as a failed comparison.
    const auto value_of = [&commands](rfc2217::Command command) {
        for (const auto& c : commands) {
            if (c.command == command) return c.value;
        }
        return std::vector<std::uint8_t>{};
    };
    EXPECT_EQ(value_of(rfc2217::Command::set_datasize), std::vector<std::uint8_t>{8});
    EXPECT_EQ(value_of(rfc2217::Command::set_parity), std::vector<std::uint8_t>{4}) << "mark";
    EXPECT_EQ(value_of(rfc2217::Command::set_stopsize), std::vector<std::uint8_t>{2});
}

} // namespace
} // namespace nelmo::platform::posix
