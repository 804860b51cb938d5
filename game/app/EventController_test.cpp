/*
 * Drives the event bus through its static calls and checks three things after a raise: what the
 * listeners recorded, which error lines were logged and what state was stored. Listeners are real
 * components in a world built for the test, so destruction behaves as it does in play. The bus
 * itself is static and would carry chains and stored arguments from one test to the next, hence
 * the reset around every test. Table tests reuse a few messages under different signatures and
 * repeat that reset for each row.
 */
#include "game/app/EventController.h"

#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Corvel::GameObject;

// A scene component that records what it hears.
class Listener : public Corvel::Component {
public:
    // Entries in call order. An empty list means that no handler ran to its end, either because
    // none was called or because onCall threw.
    std::vector<std::string> heard;
    std::function<void()> onCall;  // runs inside every handler, before recording

    // The handlers cover zero to five parameters, and the text starts with the shape that was
    // called: OnInt(12) records "int 12".
    void OnNone() { Record("none"); }
    void OnInt(int v) { Record("int " + std::to_string(v)); }
    void OnString(std::string s) { Record("string " + s); }
    void OnStringBool(std::string s, bool b) { Record("string bool " + s + (b ? " true" : " false")); }
    void OnThree(std::string a, std::string b, int c) { Record("three " + a + b + std::to_string(c)); }
    // The double is left out of the text, so ("a", "b", 1.5, 4) records "four ab4".
    void OnFour(std::string a, std::string b, double c, int d) { Record("four " + a + b + std::to_string(d)); }
    // Only the sum is kept: 1, 2, 3, 4, 5 records "five 15".
    void OnFive(int a, int b, int c, int d, int e) { Record("five " + std::to_string(a + b + c + d + e)); }

private:
    void Record(std::string what) {
        // The hook must run before the push. The failure test relies on a throwing hook leaving
        // heard empty, and the nested-raise test relies on the hook acting while delivery is still
        // under way.
        if (onCall) onCall();
        heard.push_back(std::move(what));
    }
};

// GoogleTest builds a new fixture for each test, so the world is fresh every time, while the
// static bus is not and has to be cleared by hand.
class EventControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Corvel::EngineLog::SetEcho(false);
        EventController::ResetForTesting();
    }
    // Runs before the world member is destroyed, so the bus lets go of its listeners while the
    // world still exists.
    void TearDown() override { EventController::ResetForTesting(); }

    // The object name matters to the log checks: a listener made as "A" appears there as "A
    // (Listener)".
    Listener& Make(const std::string& name) { return world.engine().CreateObject(name).AddComponent<Listener>(); }
    // Counts exact matches at error level only, so comparing with 1u catches a missing line, a
    // repeated one and one logged at another level.
    std::size_t Lines(const std::string& text) {
        std::size_t n = 0;
        for (auto& line : world.log().Lines())
            if (line.text == text && line.level == Corvel::LogLevel::Error) ++n;
        return n;
    }

    Corvel::World world;
};

// The usual subject of these tests, heard by int listeners. Nothing in the message value fixes
// that type; the listeners already in its chain do.
constexpr auto Coins = EventMessage::OnCurrencyCountChanged;

TEST_F(EventControllerTest, DeliversInSubscriptionOrderAndRefusesADuplicate) {
    auto& a = Make("A");
    auto& b = Make("B");
    std::vector<std::string> order;
    // Both hooks write to one shared list, because each listener's own heard cannot show who was
    // called first.
    a.onCall = [&] { order.push_back("A"); };
    b.onCall = [&] { order.push_back("B"); };
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(a), false);
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(b), false);
    // Bind builds a new EventListener here, yet it equals the first one: sameness is decided by
    // the object and the method's identity, not by the listener value.
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(a), false);

    EventController::Invoke(Coins, 12);

    // Had the repeat been stored, this would read A, B, A and a.heard would hold "int 12" twice.
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(a.heard, std::vector<std::string>{"int 12"});
    EXPECT_EQ(Lines("A (Listener) - OnInt Already exist"), 1u);
    EXPECT_EQ(EventController::ListenerCount(Coins), 2u);
}

TEST_F(EventControllerTest, ReplaysTheLastRaiseToALateListenerThatAsks) {
    auto& early = Make("Early");
    auto& late = Make("Late");
    auto& quiet = Make("Quiet");
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(early), false);
    EventController::Invoke(Coins, 3);
    // Overwrites the stored 3. The bus keeps one set of arguments per message, not a history, so
    // the late listener hears 7 alone.
    EventController::Invoke(Coins, 7);

    // The replay happens inside AddListener and calls this listener directly, so the result can be
    // checked at once and the early listener is not called again.
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(late), true);
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(quiet), false);
    EXPECT_EQ(late.heard, std::vector<std::string>{"int 7"});
    EXPECT_TRUE(quiet.heard.empty());

    // A duplicate subscription is accepted as well, so it is replayed again.
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(late), true);
    // Add returns true for a duplicate, so AddListener goes on to the replay even though the chain
    // did not grow.
    EXPECT_EQ(late.heard, (std::vector<std::string>{"int 7", "int 7"}));

    // Parameterless messages replay too.
    auto& market = Make("Market");
    EventController::AddListener(EventMessage::OnMarketOpened, EventListener<>::Bind<&Listener::OnNone>(market), false);
    // Stores a state whose five slots are all empty. The state itself exists, and that is what
    // AddListener tests before replaying, so a message without arguments can be replayed.
    EventController::Invoke(EventMessage::OnMarketOpened);
    auto& tip = Make("Tip");
    EventController::AddListener(EventMessage::OnMarketOpened, EventListener<>::Bind<&Listener::OnNone>(tip), true);
    EXPECT_EQ(tip.heard, std::vector<std::string>{"none"});
}

TEST_F(EventControllerTest, RaiseWithoutListenersStoresNothingToReplay) {
    // With no chain, BeginRaise returns nothing and leaves no state behind, so the 5 is lost and
    // the later request for a replay finds nothing.
    EventController::Invoke(Coins, 5);
    EXPECT_FALSE(EventController::StateOf(Coins).has_value());
    auto& late = Make("Late");
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(late), true);
    EXPECT_TRUE(late.heard.empty());
}

TEST_F(EventControllerTest, ReplayThatDoesNotFitReachesTheCallerAndKeepsTheListener) {
    auto& shop = Make("Shop");
    EventController::AddListener(EventMessage::OnPurchaseSuccess, EventListener<std::string>::Bind<&Listener::OnString>(shop),
                                 false);
    // The literal is turned into std::string before the types are compared. Travelling as const
    // char*, it would not match the listener's std::string parameter.
    EventController::Invoke(EventMessage::OnPurchaseSuccess, "coins_10");
    // Needed for the next step: while the string listener is in the chain, an int listener would
    // be refused for its signature and no replay would be tried.
    EventController::RemoveListener(EventMessage::OnPurchaseSuccess,
                                    EventListener<std::string>::Bind<&Listener::OnString>(shop));

    // The chain is gone; the stored string does not convert to an int listener's parameter.
    auto& wrong = Make("Wrong");
    // Add succeeds first, as there is no chain left to disagree with. The replay then looks for an
    // int in Arg1, finds a std::string and throws.
    EXPECT_THROW(EventController::AddListener(EventMessage::OnPurchaseSuccess,
                                              EventListener<int>::Bind<&Listener::OnInt>(wrong), true),
                 EventCastError);
    // Replay converts all arguments before it calls the listener, so a misfit cannot leave a
    // handler half run.
    EXPECT_TRUE(wrong.heard.empty());
    // The subscription was made before the replay threw and is not rolled back. A caller that
    // catches the error still has a listener to remove.
    EXPECT_EQ(EventController::ListenerCount(EventMessage::OnPurchaseSuccess), 1u);
}

TEST_F(EventControllerTest, SubscriptionWithAnotherSignatureIsRefused) {
    auto& ui = Make("CoinUi");
    auto& other = Make("Other");
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(ui), false);
    // Calls the untyped core directly, because AddListener returns void and hides this result.
    // True lets a requested replay go ahead; false stops it.
    EXPECT_TRUE(EventController::Add(Coins, EventListener<int>::Bind<&Listener::OnInt>(ui)));  // duplicate: true
    EXPECT_FALSE(EventController::Add(Coins, EventListener<>::Bind<&Listener::OnNone>(other)));
    // "new" is the listener being refused, "old" the one already in the chain.
    EXPECT_EQ(Lines("Subscribe! Signatures do not match: new - void OnNone() <> old - void OnInt(int)"), 1u);

    EventController::Invoke(Coins, 1);
    EXPECT_EQ(ui.heard, std::vector<std::string>{"int 1"});
    EXPECT_TRUE(other.heard.empty());
}

// A raise whose argument types differ from the chain's: nothing is delivered, one error line,
// and the raise returns normally whatever its arity.
struct MismatchCase {
    // Shown by SCOPED_TRACE when a check fails, to tell which row it was.
    const char* name;
    EventMessage message;
    // Takes the listener as a parameter because every row gets a newly made one.
    std::function<void(Listener&)> subscribe;
    std::function<void()> raise;
    // The whole log line, compared exactly, so a change of wording in the bus must be repeated
    // here.
    std::string expected;
};

TEST_F(EventControllerTest, MismatchedRaiseIsLoggedAndDeliversNothing) {
    using S = std::string;
    // The expected texts follow the arity of the raise: one without arguments prints only the
    // listener's signature, two to four print "source", and the five-argument row prints "old".
    const MismatchCase cases[] = {
        {"none on int", Coins,
         [](Listener& l) { EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(l), false); },
         [] { EventController::Invoke(Coins); }, "Invoke! Signatures do not match: void OnInt(int)"},
        {"string on int", Coins,
         [](Listener& l) { EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(l), false); },
         [] { EventController::Invoke(Coins, S("many")); },
         "Invoke! Signatures do not match: incoming - string <> source - void OnInt(int)"},
        {"int on none", EventMessage::OnBannerShown,
         [](Listener& l) {
             EventController::AddListener(EventMessage::OnBannerShown, EventListener<>::Bind<&Listener::OnNone>(l), false);
         },
         [] { EventController::Invoke(EventMessage::OnBannerShown, 4); },
         "Invoke! Signatures do not match: incoming - int <> source - void OnNone()"},
        {"int on string bool", EventMessage::RewardedAdResult,
         [](Listener& l) {
             EventController::AddListener(EventMessage::RewardedAdResult,
                                          EventListener<S, bool>::Bind<&Listener::OnStringBool>(l), false);
         },
         [] { EventController::Invoke(EventMessage::RewardedAdResult, 4); },
         // The one-argument rule sees the first parameter differ.
         "Invoke! Signatures do not match: incoming - int <> source - void OnStringBool(string, bool)"},
        {"string int on string bool", EventMessage::RewardedAdResult,
         [](Listener& l) {
             // The counts agree and the first types match; only int against bool differs. Types
             // are compared exactly, so the 1 is not converted to true.
             EventController::AddListener(EventMessage::RewardedAdResult,
                                          EventListener<S, bool>::Bind<&Listener::OnStringBool>(l), false);
         },
         [] { EventController::Invoke(EventMessage::RewardedAdResult, S("time"), 1); },
         "Invoke! Signatures do not match: incoming - string int <> source - void OnStringBool(string, bool)"},
        {"three on two", EventMessage::RewardedAdResult,
         [](Listener& l) {
             // The raise has three arguments, an arity at which a listener's own failure would
             // reach the raiser. A mismatch is found before any listener runs, so it is only
             // logged.
             EventController::AddListener(EventMessage::RewardedAdResult,
                                          EventListener<S, bool>::Bind<&Listener::OnStringBool>(l), false);
         },
         [] { EventController::Invoke(EventMessage::RewardedAdResult, S("a"), S("b"), 3); },
         "Invoke! Signatures do not match: incoming - string string int <> source - void OnStringBool(string, bool)"},
        {"four with a wrong type", EventMessage::OnServerResponse,
         [](Listener& l) {
             // The third argument is the int 1 where the listener takes a double. C++ would
             // convert it in a plain call, but the bus compares type lists first.
             EventController::AddListener(EventMessage::OnServerResponse,
                                          EventListener<S, S, double, int>::Bind<&Listener::OnFour>(l), false);
         },
         [] { EventController::Invoke(EventMessage::OnServerResponse, S("a"), S("b"), 1, 2); },
         "Invoke! Signatures do not match: incoming - string string int int <> source - void OnFour(string, string, "
         "double, int)"},
        {"five with a wrong type", EventMessage::OnTablesLoaded,
         [](Listener& l) {
             EventController::AddListener(EventMessage::OnTablesLoaded,
                                          EventListener<int, int, int, int, int>::Bind<&Listener::OnFive>(l), false);
         },
         [] { EventController::Invoke(EventMessage::OnTablesLoaded, 1, 2, 3, 4, true); },
         "Invoke! Signatures do not match: incoming - int int int int bool <> old - void OnFive(int, int, int, int, int)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share messages: Coins is used twice and RewardedAdResult three times. Without the
        // reset, listeners of earlier rows would still be in the chain.
        EventController::ResetForTesting();
        world.log().Clear();
        auto& l = Make("L" + std::to_string(n++));
        c.subscribe(l);
        EXPECT_NO_THROW(c.raise());
        EXPECT_TRUE(l.heard.empty());
        EXPECT_EQ(Lines(c.expected), 1u) << world.log().All();
        // Together with the check above, this shows that the mismatch line is the only thing
        // logged.
        EXPECT_EQ(world.log().Lines().size(), 1u) << world.log().All();
        // BeginRaise stores the arguments before the types are compared, so even a refused raise
        // leaves a state.
        EXPECT_TRUE(EventController::StateOf(c.message).has_value());
    }
}

TEST_F(EventControllerTest, MismatchedRaiseStillStoresItsArguments) {
    auto& ui = Make("CoinUi");
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(ui), false);
    EventController::Invoke(Coins, std::string("lots"));
    auto state = EventController::StateOf(Coins);
    ASSERT_TRUE(state.has_value());
    // The pointer form of any_cast gives null on a wrong type, so the test stops here instead of
    // throwing from the value form below.
    ASSERT_NE(std::any_cast<std::string>(&state->Arg1), nullptr);
    EXPECT_EQ(std::any_cast<std::string>(state->Arg1), "lots");
    EXPECT_FALSE(state->Arg2.has_value());
}

// The first of three listeners fails once: with up to two arguments the failure is logged and the
// raise returns; with three to five it reaches the raiser. Either way the others are not called
// in that raise, and the next raise reaches all three.
struct FailureCase {
    const char* name;
    bool reachesRaiser;
    std::function<void(Listener&)> subscribe;
    std::function<void()> raise;
};

TEST_F(EventControllerTest, ListenerFailureEndsDeliveryAsTheArityRuleSays) {
    using S = std::string;
    // The auto parameter lets one helper take listeners of any signature; AddListener deduces the
    // argument types from it.
    auto sub = [](EventMessage m, auto listener) { EventController::AddListener(m, listener, false); };
    const FailureCase cases[] = {
        {"none", false, [&](Listener& l) { sub(EventMessage::OnAdCurrencySuccess, EventListener<>::Bind<&Listener::OnNone>(l)); },
         [] { EventController::Invoke(EventMessage::OnAdCurrencySuccess); }},
        {"one", false, [&](Listener& l) { sub(Coins, EventListener<int>::Bind<&Listener::OnInt>(l)); },
         [] { EventController::Invoke(Coins, 9); }},
        {"two", false,
         [&](Listener& l) { sub(EventMessage::RewardedAdResult, EventListener<S, bool>::Bind<&Listener::OnStringBool>(l)); },
         [] { EventController::Invoke(EventMessage::RewardedAdResult, S("time"), true); }},
        {"three", true,
         [&](Listener& l) { sub(EventMessage::OnTablesLoaded, EventListener<S, S, int>::Bind<&Listener::OnThree>(l)); },
         [] { EventController::Invoke(EventMessage::OnTablesLoaded, S("a"), S("b"), 3); }},
        {"four", true,
         [&](Listener& l) {
             sub(EventMessage::OnServerResponse, EventListener<S, S, double, int>::Bind<&Listener::OnFour>(l));
         },
         [] { EventController::Invoke(EventMessage::OnServerResponse, S("a"), S("b"), 1.5, 4); }},
        {"five", true,
         [&](Listener& l) { sub(EventMessage::OnDataFetched, EventListener<int, int, int, int, int>::Bind<&Listener::OnFive>(l)); },
         [] { EventController::Invoke(EventMessage::OnDataFetched, 1, 2, 3, 4, 5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventController::ResetForTesting();
        // The same failure text recurs in every row, so lines left from the row before would spoil
        // the count.
        world.log().Clear();
        auto& first = Make("First");
        auto& second = Make("Second");
        auto& third = Make("Third");
        bool failNext = true;
        first.onCall = [&] {
            // Throws on the first call only, since exchange clears the flag as it reads it. The
            // exception is a plain runtime_error, not an EventCastError, so the narrow catch used
            // for three to five arguments lets it through.
            if (std::exchange(failNext, false)) throw std::runtime_error("listener broke");
        };
        // The order matters: the failing listener must come first, so that two listeners are still
        // waiting when delivery ends.
        for (Listener* l : {&first, &second, &third}) c.subscribe(*l);

        if (c.reachesRaiser) {
            EXPECT_THROW(c.raise(), std::runtime_error);
            // A failure that reaches the raiser is not logged by the bus as well.
            EXPECT_EQ(Lines("listener broke"), 0u);
        } else {
            EXPECT_NO_THROW(c.raise());
            EXPECT_EQ(Lines("listener broke"), 1u) << world.log().All();
        }
        EXPECT_TRUE(first.heard.empty());
        EXPECT_TRUE(second.heard.empty());
        EXPECT_TRUE(third.heard.empty());

        // A failure does not unsubscribe anyone. The hook no longer throws, so each listener now
        // records its first and only entry.
        c.raise();
        EXPECT_EQ(first.heard.size(), 1u);
        EXPECT_EQ(second.heard.size(), 1u);
        EXPECT_EQ(third.heard.size(), 1u);
    }
}

TEST_F(EventControllerTest, RemovalRules) {
    auto& a = Make("A");
    auto& b = Make("B");
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(a), false);
    EventController::Invoke(Coins, 40);

    // Never subscribed, same signature: nothing changes, nothing is logged.
    world.log().Clear();
    // Same method but another object, so it matches nothing in the chain.
    EventController::RemoveListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(b));
    EXPECT_EQ(EventController::ListenerCount(Coins), 1u);
    EXPECT_TRUE(world.log().Lines().empty());

    // Another signature: logged and ignored.
    EventController::RemoveListener(Coins, EventListener<>::Bind<&Listener::OnNone>(a));
    EXPECT_EQ(Lines("Remove! Signatures do not match: new - void OnNone() <> old - void OnInt(int)"), 1u);
    EXPECT_EQ(EventController::ListenerCount(Coins), 1u);

    // The only listener: the message loses its chain, its last arguments stay.
    EventController::RemoveListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(a));
    EXPECT_FALSE(EventController::HasListeners(Coins));
    // With no chain, this raise is neither delivered nor stored, which is why the state read below
    // still holds 40 and not 41.
    EventController::Invoke(Coins, 41);
    EXPECT_EQ(a.heard, std::vector<std::string>{"int 40"});
    EXPECT_EQ(std::any_cast<int>(EventController::StateOf(Coins)->Arg1), 40);
}

TEST_F(EventControllerTest, DestroyedListenerIsSkippedAndDropped) {
    auto& gone = Make("Gone");
    auto& stays = Make("Stays");
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(gone), false);
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(stays), false);
    // The component is destroyed without removing itself. The bus has to notice through the weak
    // life token it keeps.
    GameObject::Destroy(&gone.gameObject());

    EventController::Invoke(Coins, 2);
    EXPECT_EQ(stays.heard, std::vector<std::string>{"int 2"});
    EXPECT_EQ(EventController::ListenerCount(Coins), 1u);
    world.RunFrame();  // the destroyed object's memory is freed; the bus must not touch it again
    EventController::Invoke(Coins, 3);
    EXPECT_EQ(stays.heard.size(), 2u);

    // A listener destroyed by an earlier one during the same raise is not called either.
    auto& victim = Make("Victim");
    // Subscribed after stays, so stays is called first and can destroy it while the raise is still
    // going through its chain.
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(victim), false);
    stays.onCall = [&] {
        if (victim.IsAlive()) GameObject::Destroy(&victim.gameObject());
    };
    // The chain copied at the start still contains the victim. The liveness check made before each
    // call skips it and drops it from the bus.
    EventController::Invoke(Coins, 4);
    EXPECT_TRUE(victim.heard.empty());
    EXPECT_EQ(EventController::ListenerCount(Coins), 1u);

    // Once the last one is gone the message has no chain: no state is written.
    GameObject::Destroy(&stays.gameObject());
    // The only remaining listener is dead, which counts as having no chain, so the stored 4 is not
    // replaced by 5.
    EventController::Invoke(Coins, 5);
    EXPECT_FALSE(EventController::HasListeners(Coins));
    EXPECT_EQ(std::any_cast<int>(EventController::StateOf(Coins)->Arg1), 4);
}

TEST_F(EventControllerTest, DeliveryUsesTheChainFoundAtItsStart) {
    auto& a = Make("A");
    auto& joiner = Make("Joiner");
    auto& nested = Make("Nested");
    EventController::AddListener(EventMessage::OnPurchaseFailed, EventListener<>::Bind<&Listener::OnNone>(nested), false);
    a.onCall = [&] {
        // Changes the chain of the message being delivered. The loop runs over its own copy, so
        // growing the stored chain cannot upset it.
        EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(joiner), false);
        EventController::Invoke(EventMessage::OnPurchaseFailed);
    };
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(a), false);

    EventController::Invoke(Coins, 1);
    EXPECT_TRUE(joiner.heard.empty());
    // The inner raise runs to its end inside A's handler, before the outer one goes on.
    EXPECT_EQ(nested.heard.size(), 1u);
    EventController::Invoke(Coins, 2);
    // The 1 is missing for two reasons: the joiner was not in the first raise's chain, and it
    // subscribed without asking for a replay.
    EXPECT_EQ(joiner.heard, std::vector<std::string>{"int 2"});
}

TEST_F(EventControllerTest, NamedCallablesAreIdentifiedByObjectAndName) {
    auto& owner = Make("Wheel");
    int calls = 0;
    // Each call wraps a new lambda in a new std::function, and those cannot be compared. The
    // method tag is null here, so the owner and the name decide sameness.
    auto make = [&] {
        return EventListener<std::string>::Make(owner, "OnReward", [&](std::string) { ++calls; });
    };
    EventController::AddListener(EventMessage::RewardedAdRewardReceived, make(), false);
    EventController::AddListener(EventMessage::RewardedAdRewardReceived, make(), false);
    EXPECT_EQ(Lines("Wheel (Listener) - OnReward Already exist"), 1u);
    EventController::Invoke(EventMessage::RewardedAdRewardReceived, "wheelSpin");
    EXPECT_EQ(calls, 1);
    // Removes the stored listener by means of a newly built equal one; the caller need not keep
    // the original.
    EventController::RemoveListener(EventMessage::RewardedAdRewardReceived, make());
    EXPECT_FALSE(EventController::HasListeners(EventMessage::RewardedAdRewardReceived));
}

TEST_F(EventControllerTest, MaintenanceOperations) {
    auto& a = Make("A");
    auto& b = Make("B");
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(a), false);
    EventController::AddListener(EventMessage::OnBannerShown, EventListener<>::Bind<&Listener::OnNone>(b), false);

    // The object is still alive: this removes its subscription on request and logs the method it
    // took out.
    EventController::CheckSubscriber(&a);
    EXPECT_EQ(Lines("Unsubscribed method OnInt - A (Listener)"), 1u);
    EXPECT_FALSE(EventController::HasListeners(Coins));

    GameObject::Destroy(&b.gameObject());
    // Finds the destroyed object's listener without waiting for a raise of its message, and the
    // log line can still name the object.
    EventController::CheckMonoSubscribers();
    EXPECT_EQ(Lines("Unsubscribed Method - OnNone, Object - B (Listener)"), 1u);

    auto& c = Make("C");
    EventController::AddListener(Coins, EventListener<int>::Bind<&Listener::OnInt>(c), false);
    EventController::Invoke(Coins, 8);
    EventController::RemoveAll();
    EXPECT_FALSE(EventController::HasListeners(Coins));
    // RemoveAll clears the chains but leaves the stored arguments, so the 8 could still be
    // replayed. ResetForTesting clears both.
    EXPECT_EQ(std::any_cast<int>(EventController::StateOf(Coins)->Arg1), 8);
}

}  // namespace
