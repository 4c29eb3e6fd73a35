#include "app/completion_words.hpp"
#include "app/option_table.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace nelmo::app {
namespace {

namespace posix = platform::posix;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

// The fields of the line whose forms are `forms`.
std::vector<std::string> option_fields(std::string_view forms) {
    for (const auto& line : lines_of(option_completions())) {
        auto fields = fields_of(line);
        if (fields.front() == forms) return fields;
    }
    return {};
}

// Every row reaches the completions, in six fields, its long form among its forms, so an
// option added to the table is completed without a word in the scripts.
TEST(CompletionWords, OptionsAreTheTablesRows) {
    const auto lines = lines_of(option_completions());
    ASSERT_EQ(lines.size(), option_rows().size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto fields = fields_of(lines[i]);
        ASSERT_EQ(fields.size(), 6U) << lines[i];
        EXPECT_NE((" " + fields[0] + " ").find(" --" + std::string(option_rows()[i].name) + " "),
                  std::string::npos)
            << lines[i];
    }
}

struct OptionCase {
    const char* what;
    const char* forms;
    std::vector<std::string> fields; // all but the forms and the summary
};

class CompletionOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CompletionOption, GivesValueKindChoicesAndUse) {
    const auto fields = option_fields(GetParam().forms);
    ASSERT_EQ(fields.size(), 6U) << GetParam().forms;
    EXPECT_EQ(std::vector<std::string>(fields.begin() + 1, fields.end() - 1), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CompletionOption,
    ::testing::Values(
        OptionCase{
            "a letter and its values", "-f --flow", {"KIND", "word", "none rtscts", "once"}
},
        OptionCase{"a switch of two spellings", "--colour --color", {"-", "none", "-", "once"}},
        OptionCase{"a repeated directory", "--drive", {"X=DIR", "directory", "-", "repeats"}},
        OptionCase{"an option that ends the program", "-h --help", {"-", "none", "-", "alone"}},
        OptionCase{"a line", "--com2", {"LINE", "line", "-", "once"}}),
    nelmo::testing::CaseName{});

// A menu shows one line of the help: up to its first clause, at most sixty characters.
TEST(CompletionWords, SummariesAreTheHelpsFirstClause) {
    EXPECT_EQ(option_fields("-f --flow").back(), "rtscts: hardware flow control on RTS and CTS");
    EXPECT_EQ(option_fields("--com2").back(), "the line of COM2");
    for (const auto& line : lines_of(option_completions()))
        EXPECT_LE(fields_of(line).back().size(), 60U) << line;
}

posix::SerialDevice adapter(std::string name, std::string product_id, std::string serial) {
    posix::SerialDevice device;
    device.path = "/dev/" + name;
    device.name = std::move(name);
    device.vendor_id = "0403";
    device.product_id = std::move(product_id);
    device.serial = serial;
    device.manufacturer = "FTDI";
    device.product = "FT232R USB UART";
    if (!serial.empty()) device.by_id = {"usb-FTDI_" + serial + "-if00-port0"};
    return device;
}

// The words a LINE may be: the kinds of line, the profiles, and each device by its path,
// its by-id names and its USB identity, the bare identity only where no other device has it.
TEST(CompletionWords, LinesOfferEveryWayToNameALine) {
    posix::SerialDevice uart;
    uart.name = "ttyS0";
    uart.path = "/dev/ttyS0";
    const std::vector<posix::SerialDevice> devices{adapter("ttyUSB0", "6001", "A1"),
                                                   adapter("ttyUSB1", "6001", "B2"),
                                                   adapter("ttyUSB2", "6015", ""), uart};
    const ConfigFile config = read_config("[board]\nline = usb:0403:6015\n[bench]\n", "config");
    ASSERT_EQ(config.error, "");
    const std::vector<std::string> expected{
        "form\texec:\t-",
        "form\ttcp:\t-",
        "form\ttelnet:\t-",
        "form\trfc2217:\t-",
        "profile\tboard\tusb:0403:6015",
        "profile\tbench\t-",
        "device\t/dev/ttyUSB0\tFTDI FT232R USB UART",
        "identity\tusb-FTDI_A1-if00-port0\t/dev/ttyUSB0",
        "identity\tusb:0403:6001:A1\t/dev/ttyUSB0",
        "device\t/dev/ttyUSB1\tFTDI FT232R USB UART",
        "identity\tusb-FTDI_B2-if00-port0\t/dev/ttyUSB1",
        "identity\tusb:0403:6001:B2\t/dev/ttyUSB1",
        "device\t/dev/ttyUSB2\tFTDI FT232R USB UART",
        "identity\tusb:0403:6015\t/dev/ttyUSB2",
        "device\t/dev/ttyS0\t-",
    };
    EXPECT_EQ(lines_of(line_completions(devices, config)), expected);
}

// What a device says of itself cannot add a field or a line.
TEST(CompletionWords, ControlCharactersOfADeviceAreBlanks) {
    auto odd = adapter("ttyUSB0", "6001", "A\tB");
    odd.product = "UART\nprofile\tfake";
    EXPECT_EQ(lines_of(line_completions(std::span(&odd, 1), ConfigFile{})).back(),
              "identity\tusb:0403:6001:A B\t/dev/ttyUSB0");
    EXPECT_NE(line_completions(std::span(&odd, 1), ConfigFile{})
                  .find("device\t/dev/ttyUSB0\tFTDI UART profile fake\n"),
              std::string::npos);
}

} // namespace
} // namespace nelmo::app
