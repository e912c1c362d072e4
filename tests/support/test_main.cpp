// Test programs start the class library's application object the way the programs do,
// on Qt's offscreen platform, and then run GoogleTest.
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
