/*
 * Checks the Base64 encoder against a table of byte strings, and the OSC 52 sequence that carries
 * its output to the terminal's clipboard.
 */
#include "frontend/clipboard.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nelmo::frontend {

namespace {

struct Base64Case {
    std::string bytes;
    std::string encoded;
};

class Base64 : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64, EncodesAsRfc4648Says) {
    EXPECT_EQ(base64(GetParam().bytes), GetParam().encoded);
}

// The explicit length 3 keeps the closing NUL as a byte to encode; a std::string made from the
// literal alone would end before it.
const Base64Case base64_cases[] = {
    {"",                ""        },
    {"f",               "Zg=="    },
    {"fo",              "Zm8="    },
    {"foo",             "Zm9v"    },
    {"foob",            "Zm9vYg=="},
    {"foobar",          "Zm9vYmFy"},
    {{"\xff\xfe\0", 3}, "//4A"    },
    {"\xe2\x94\x80",    "4pSA"    },
};

INSTANTIATE_TEST_SUITE_P(Vectors, Base64, ::testing::ValuesIn(base64_cases));

TEST(Clipboard, SetsTheClipboardSelectionWithOsc52) {
    EXPECT_EQ(clipboard_sequence("line 42\n"), "\033]52;c;bGluZSA0Mgo=\a");
}

} // namespace
} // namespace nelmo::frontend
