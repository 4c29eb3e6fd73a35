/*
 * Feeds the bytes of each case to printer_text one at a time and compares the joined results with
 * the UTF-8 text expected, so CR, form feed, BEL and BS must each give an empty piece.
 */
#include "platform/posix/files/printer_text.hpp"

#include "tests/support/case_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nelmo::platform::posix {
namespace {

struct TextCase {
    const char* what;
    std::string bytes;
    std::string text;
};

class PrinterText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PrinterText, IsWhatATextFileHolds) {
    std::string text;
    for (const char byte : GetParam().bytes)
        text += printer_text(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(text, GetParam().text);
}

// Bytes are written in octal because such an escape ends after three digits: the b in "a\007b"
// stays a letter, where a hex escape would take it in as a digit.
const TextCase text_cases[] = {
    {"printed lines end in LF alone",     "AB\n\rCD\n\r",          "AB\nCD\n"      },
    {"host lines in CR LF end in LF",     "AB\r\nCD\r\n",          "AB\nCD\n"      },
    {"no form feed after a print screen", "AB\n\r\f",              "AB\n"          },
    {"line drawing and upper half",       "\332\304\277 \234\343", "┌─┐ £π"},
    {"special graphics glyphs",           "\004\032\033",          "♦→←"     },
    {"BEL and BS are left out",           "a\007b\010c",           "abc"           },
    {"tab stays",                         "a\tb",                  "a\tb"          },
    {"DEL shows its glyph",               "\177",                  "⌂"           },
};

INSTANTIATE_TEST_SUITE_P(Bytes, PrinterText, ::testing::ValuesIn(text_cases),
                         nelmo::testing::CaseName{});

} // namespace
} // namespace nelmo::platform::posix
