/*
 * Checks that put_two_digits writes exactly two digits, keeping the last two of 123 and showing -5
 * as 00.
 */
#include "core/two_digits.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nelmo::core {
namespace {

struct DigitsCase {
    int value;
    const char* shown;
};

TEST(TwoDigits, TensFirstAndNeverAnythingButDigits) {
    const DigitsCase cases[] = {
        {0,   "00"},
        {7,   "07"},
        {59,  "59"},
        {99,  "99"},
        {123, "23"},
        {-5,  "00"},
    };
    for (const auto& c : cases) {
        // A position left unwritten would still show its #.
        std::string text = "##";
        put_two_digits(text.data(), c.value);
        EXPECT_EQ(text, c.shown) << c.value;
    }
}

} // namespace
} // namespace nelmo::core
