/*
 * Pins down how an Event tells its subscriptions apart, what a raise does while the list changes,
 * and how long a bound owner lives. Most tests subscribe a few handlers, change the list, raise
 * once and read the effect from a hit counter or a list of names. The last test runs Add, Remove
 * and Raise on several threads at once and checks that the list ends as it began.
 */
#include "platform/runtime/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {
using Corvel::Event;
using IntEvent = Event<int>;

struct Counter {
    int hits = 0;
    void OnHit(int n) { hits += n; }
    // The factor 100 keeps the two methods apart in one sum.
    void OnOther(int n) { hits += 100 * n; }
};

}  // namespace

TEST(EventTest, RemovingRebuiltHandlerRemovesOneSubscription) {
    Corvel::Event<int> e;
    Counter c;
    e.Add(Corvel::Event<int>::Bind<&Counter::OnHit>(&c));
    e.Add(Corvel::Event<int>::Bind<&Counter::OnHit>(&c));
    // This Bind builds a new std::function, but Remove compares only the owner and method
    // pointers, so it still matches.
    e.Remove(Corvel::Event<int>::Bind<&Counter::OnHit>(&c));
    e.Raise(2);
    // Both subscriptions together would have given 4, and none 0.
    EXPECT_EQ(c.hits, 2);
}

TEST(EventTest, HandlerIdentityIsOwnerAndMethod) {
    Counter a, b;
    IntEvent e;
    e.Add(IntEvent::Bind<&Counter::OnHit>(&a));
    e.Add(IntEvent::Bind<&Counter::OnOther>(&a));
    e.Add(IntEvent::Bind<&Counter::OnHit>(&b));

    // Same method on another owner, and another method on the same owner, are different handlers.
    e.Remove(IntEvent::Bind<&Counter::OnHit>(&b));
    EXPECT_TRUE(e.Contains(&a, Corvel::MethodId<&Counter::OnHit>()));
    EXPECT_TRUE(e.Contains(&a, Corvel::MethodId<&Counter::OnOther>()));
    EXPECT_FALSE(e.Contains(&b, Corvel::MethodId<&Counter::OnHit>()));

    e.Raise(1);
    // One call of OnHit adds 1 and one of OnOther adds 100, so 101 means each of a's handlers ran
    // once.
    EXPECT_EQ(a.hits, 101);
    EXPECT_EQ(b.hits, 0);
}

TEST(EventTest, RemoveTakesTheMostRecentEqualSubscription) {
    // Two subscriptions of one owner+tag with different bodies: removal must drop the later one.
    IntEvent e;
    std::vector<std::string> calls;
    int owner = 0;
    // A tag is only compared, never dereferenced, so the address of a local is enough.
    const void* tag = &calls;
    e.Add(IntEvent::Make(&owner, tag, [&](int) { calls.push_back("first"); }));
    e.Add(IntEvent::Make(nullptr, nullptr, [&](int) { calls.push_back("middle"); }));
    e.Add(IntEvent::Make(&owner, tag, [&](int) { calls.push_back("second"); }));
    // The search runs from the back: index 2 matches and is erased, so index 0, with the same
    // identity, stays.
    e.Remove(&owner, tag);
    e.Raise(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "middle"}));
}

TEST(EventTest, RemovingAnAbsentHandlerChangesNothing) {
    Counter a, other;
    IntEvent e;
    e.Add(IntEvent::Bind<&Counter::OnHit>(&a));
    // Each of these two shares one half of the identity with the subscription, first the method,
    // then the owner; neither is enough to match.
    e.Remove(IntEvent::Bind<&Counter::OnHit>(&other));
    e.Remove(IntEvent::Bind<&Counter::OnOther>(&a));
    e.RemoveOwner(&other);
    EXPECT_EQ(e.Count(), 1u);
    e.Raise(3);
    EXPECT_EQ(a.hits, 3);
}

TEST(EventTest, RemoveOwnerDropsEverySubscriptionOfThatOwner) {
    Counter a, b;
    IntEvent e;
    e.Add(IntEvent::Bind<&Counter::OnHit>(&a));
    e.Add(IntEvent::Bind<&Counter::OnHit>(&b));
    e.Add(IntEvent::Bind<&Counter::OnOther>(&a));
    e.RemoveOwner(&a);
    e.Raise(1);
    EXPECT_EQ(a.hits, 0);
    EXPECT_EQ(b.hits, 1);
}

TEST(EventTest, RaiseRunsTheSnapshotTakenWhenItStarted) {
    // A handler that removes itself and a later handler, and adds a new one, while being raised:
    // this raise still calls the whole original list; the next raise sees the changes.
    IntEvent e;
    std::vector<std::string> calls;
    int self = 0, later = 0, added = 0;
    const void* tag = &calls;
    e.Add(IntEvent::Make(&self, tag, [&](int) {
        calls.push_back("self");
        // The handler erases its own entry while it runs. That works because the raise holds a
        // snapshot, which keeps this very lambda alive, and no lock, which Remove would otherwise
        // wait for forever.
        e.Remove(&self, tag);
        e.Remove(&later, tag);
        // The inner lambda refers to the test's calls, not to anything local to the outer handler,
        // so it is still valid in the second raise.
        e.Add(IntEvent::Make(&added, tag, [&](int) { calls.push_back("added"); }));
    }));
    e.Add(IntEvent::Make(&later, tag, [&](int) { calls.push_back("later"); }));

    e.Raise(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "later"}));
    calls.clear();
    e.Raise(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
}

TEST(EventTest, WeakOwnerIsSkippedOnceGone) {
    IntEvent e;
    auto owner = std::make_shared<Counter>();
    std::weak_ptr<Counter> weak = owner;
    // Bind reads the owner's address as the key now, while the owner is alive; the stored callable
    // holds only the weak reference.
    e.Add(IntEvent::Bind<&Counter::OnHit>(weak));
    e.Raise(2);
    EXPECT_EQ(owner->hits, 2);
    owner.reset();
    EXPECT_NO_THROW(e.Raise(5));  // the dead owner is not touched (ASan would flag it)
    // Expiry skips the call but does not unsubscribe: the entry stays in the list until it is
    // removed.
    EXPECT_EQ(e.Count(), 1u);
}

TEST(EventTest, SharedOwnerIsKeptAliveWhileItsHandlerRuns) {
    // The handler drops the last outside reference to its own owner mid-call; the owner must
    // survive until the handler returns.
    struct SelfDropping {
        std::shared_ptr<SelfDropping>* holder = nullptr;
        int after = 0;
        void OnRaise(int n) {
            holder->reset();
            after = n;  // touches the owner after the reset
        }
    };
    IntEvent e;
    auto owner = std::make_shared<SelfDropping>();
    // Points at the test's own shared_ptr, so the reset inside OnRaise drops the only strong
    // reference outside the call.
    owner->holder = &owner;
    std::weak_ptr<SelfDropping> watch = owner;
    // Binding a shared_ptr goes through a weak_ptr, so the subscription adds no strong reference.
    // The one that carries the owner through the reset is the lock taken for the call.
    e.Add(IntEvent::Bind<&SelfDropping::OnRaise>(owner));
    e.Raise(7);
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(watch.expired());  // the event itself does not keep it alive afterwards
}

TEST(EventTest, RaiseStopsAtAThrowAndRaiseEachContinues) {
    IntEvent e;
    std::vector<std::string> calls;
    e.Add(IntEvent::Make(nullptr, nullptr, [&](int) { calls.push_back("a"); }));
    e.Add(IntEvent::Make(nullptr, nullptr, [&](int) { throw std::runtime_error("boom"); }));
    e.Add(IntEvent::Make(nullptr, nullptr, [&](int) { calls.push_back("c"); }));

    EXPECT_THROW(e.Raise(0), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));

    calls.clear();
    std::vector<std::string> errors;
    e.RaiseEach(
        [&](std::exception_ptr p) {
            try {
                // The handler gets only an exception_ptr, and rethrowing it is the way to reach
                // the message.
                std::rethrow_exception(p);
            } catch (const std::exception& ex) {
                errors.push_back(ex.what());
            }
        },
        0);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(errors, (std::vector<std::string>{"boom"}));
}

TEST(EventTest, AddAndRemoveFromThreadsWhileRaising) {
    IntEvent e;
    std::atomic<int> total{0};
    int stable = 0;
    e.Add(IntEvent::Make(&stable, nullptr, [&](int n) { total += n; }));

    constexpr int kThreads = 4, kRounds = 300;
    std::atomic<bool> stop{false};
    std::thread raiser([&] {
        while (!stop) e.Raise(1);
    });
    std::vector<std::thread> writers;
    // Sized once, before the threads start, so the element addresses used as owners stay valid.
    std::vector<int> owners(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // Each thread uses its own owner address, so its Remove can match only what it
                // added itself, never the stable handler, whose tag is null too.
                e.Add(IntEvent::Make(&owners[t], nullptr, [](int) {}));
                e.Remove(&owners[t], nullptr);
            }
        });
    }
    for (auto& w : writers) w.join();
    // Set only after the writers are joined, so that raising can overlap all of their rounds.
    stop = true;
    raiser.join();

    // The 1200 additions and 1200 removals cancel out; an update lost between two threads' list
    // copies could leave another count.
    EXPECT_EQ(e.Count(), 1u);
    EXPECT_GT(total.load(), 0);
}
