#include "orvcore/container/SArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Orv::SArray;

TEST(ArrayTest, AppendsGrowThroughTheDocumentedCapacities)
{
    SArray<int*> array;
    EXPECT_EQ(array.size(), 0);
    EXPECT_EQ(array.capacity(), 0u);
    EXPECT_EQ(array.data(), nullptr);

    int values[9] = {};
    std::vector<unsigned> capacities;
    for (int& value : values) {
        array.append(&value);
        capacities.push_back(array.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<unsigned>{1, 2, 3, 4, 6, 9, 9, 9, 13}));
    ASSERT_EQ(array.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(array[i], &values[i]);
    }
}

} // namespace
