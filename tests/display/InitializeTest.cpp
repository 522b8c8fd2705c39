#include "ManagerTestSupport.h"

TEST_F(ManagerTest, Smoke)
{
    fake.addStandardScene();
    EXPECT_EQ(openAndEnumerate(), 1);
    EXPECT_EQ(manager->getMonitorName(0), "Arvel Panel 24");
    EXPECT_EQ(fake.allocations().size(), 2u);
    EXPECT_EQ(fake.unreleasedLists(), 0);
}
