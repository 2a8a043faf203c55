#include "PropertyBag.h"

#include <gtest/gtest.h>

TEST(PropertyBag, KeysMatchWithoutRegardToCase) {
    PropertyBag bag{{"btype", 3}, {"TX", QStringLiteral("&OK")}};
    EXPECT_EQ(bag.ReadProperty("BTYPE", 2).toInt(), 3);
    EXPECT_EQ(bag.ReadProperty("Tx").toString(), QStringLiteral("&OK"));
    EXPECT_EQ(bag.ReadProperty("coltype", 1).toInt(), 1);

    bag.WriteProperty("ColType", 4, 1);
    EXPECT_EQ(bag.ReadProperty("COLTYPE", 1).toInt(), 4);
    // A default value is not kept: the key reads back its default.
    bag.WriteProperty("coltype", 1, 1);
    EXPECT_FALSE(bag.contains("COLTYPE"));
}
