// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Naming the rows of a table of test cases. A row is any struct with a `name` member (a C string
// or std::string, letters, digits and underscores only, as GoogleTest's names allow):
//
//     using vetrel::testing::PrintTo;  // in the namespace of the row's type: failures name the row
//     INSTANTIATE_TEST_SUITE_P(Examples, Levels, ::testing::ValuesIn(kCases),
//                              vetrel::testing::RowName());  // the test's name ends in the row's
#include <ostream>
#include <string>
#include <string_view>

namespace vetrel::testing {

template <class Row>
concept NamedRow = requires(const Row& row) {
    std::string_view(row.name);
};

// A row in a failure's message, "where GetParam() = NAME", in place of the bytes of its fields.
template <NamedRow Row>
void PrintTo(const Row& row, std::ostream* os) {
    *os << row.name;
}

// A parameterised test's name from its row's name.
struct RowName {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace vetrel::testing
