#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Placed inside a table-row struct that has a `name` field: gtest then shows the row by its name
// (in failure messages and in the list ctest reads) instead of a hex dump of the struct's bytes.
//     struct LoadCase {
//         const char* name;
//         ...
//         VEXLOR_NAMED_ROW(LoadCase)
//     };
#define VEXLOR_NAMED_ROW(Row)                                                                                          \
    friend void PrintTo(const Row& row, std::ostream* os) {                                                            \
        *os << row.name;                                                                                               \
    }

namespace vexlor::testing_support {

// Names the instances of a table by the `name` field of each row:
//     INSTANTIATE_TEST_SUITE_P(Cases, LoadTable, testing::Values(...), testing_support::RowName{});
struct RowName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return std::string(info.param.name);
    }
};

} // namespace vexlor::testing_support
