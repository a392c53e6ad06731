#include "String.h"

#include <gtest/gtest.h>

TEST(String, NullTextIsEmpty)
{
    String s(nullptr);
    EXPECT_STREQ(s, "");
}
