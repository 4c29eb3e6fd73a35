// Names parameterised cases after their `what` sentence, so ctest lists them readably.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace nelmo::testing {

struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        std::string name;
        for (const char c : std::string(info.param.what)) {
            name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        }
        return name + "_" + std::to_string(info.index);
    }
};

} // namespace nelmo::testing
