// What the app does when it may be ended unasked (a page hidden).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/App.h"

using namespace sr;

TEST(AppSuspend, RunsEveryHandlerInOrderAndForgetsRemovedOnes) {
    std::vector<std::string> ran;
    const int a = App::addSuspendHandler([&] { ran.push_back("a"); });
    int b = 0;
    // A handler may take itself off while the handlers run: the others still run this time.
    b = App::addSuspendHandler([&] {
        ran.push_back("b");
        App::removeSuspendHandler(b);
    });
    const int c = App::addSuspendHandler([&] { ran.push_back("c"); });
    App::suspend();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    ran.clear();
    App::removeSuspendHandler(a);
    App::removeSuspendHandler(a);  // twice is harmless
    App::suspend();
    EXPECT_EQ(ran, (std::vector<std::string>{"c"}));
    App::removeSuspendHandler(c);
    ran.clear();
    App::suspend();
    EXPECT_TRUE(ran.empty());
}
