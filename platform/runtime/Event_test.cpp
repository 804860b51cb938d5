#include "platform/runtime/Event.h"

#include <gtest/gtest.h>

namespace {
struct Counter {
    int hits = 0;
    void OnHit(int n) { hits += n; }
};
}  // namespace

TEST(EventTest, RemovingRebuiltHandlerRemovesOneSubscription) {
    Corvel::Event<int> e;
    Counter c;
    e.Add(Corvel::Event<int>::Bind<&Counter::OnHit>(&c));
    e.Add(Corvel::Event<int>::Bind<&Counter::OnHit>(&c));
    e.Remove(Corvel::Event<int>::Bind<&Counter::OnHit>(&c));
    e.Raise(2);
    EXPECT_EQ(c.hits, 2);
}
