#include "JuceRuntime.h"

#include "PluginXConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace juce
{
// One step of JUCE's Linux message loop: every ready event source (X events, posted messages) is
// handed its callback. JUCE's own plug-in clients drive it the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Rounds of ready event sources that one delivery serves at most, so that a source that keeps
// becoming ready cannot hold the host's thread.
constexpr int maxDeliveryRounds = 8;

using Lock = std::unique_lock<std::mutex>;

enum class Owner
{
    ownThread,
    hostThread,
    nobody
};

// A start or a stop under way finishes before an instance goes on.
enum class Phase
{
    stopped,
    starting,
    running,
    stopping
};

struct HandedOverWork
{
    std::function<void()> work;
    bool afterUnwinding;
};

using WorkList = std::list<HandedOverWork>;

// Handed-over work in the order it runs, with the work that may run while its runner is still inside
// a call also listed on its own, so that such a runner reaches it without passing what must wait.
struct WorkQueue
{
    WorkList inOrder;
    std::deque<WorkList::iterator> whileInside;

    bool empty() const noexcept { return inOrder.empty(); }

    void append (std::function<void()> work, bool afterUnwinding)
    {
        inOrder.push_back ({ std::move (work), afterUnwinding });
        if (! afterUnwinding)
            whileInside.push_back (std::prev (inOrder.end()));
    }

    // Moves all of `later` behind this queue's work; the work itself stays where it is in memory.
    void appendAll (WorkQueue& later)
    {
        inOrder.splice (inOrder.end(), later.inOrder);
        whileInside.insert (whileInside.end(), later.whileInside.begin(), later.whileInside.end());
        later.whileInside.clear();
    }
};

// Handed-over work that is running, on the stack of the owner that runs it.
struct RunningWork
{
    WorkList::iterator item;
    RunningWork* outer;
};

// Who owns JUCE, and the runtime's life. Guarded by `lock`. `ownerId` is also read without it, by a
// thread asking whether it owns JUCE itself, which only that thread can change.
struct Runtime
{
    std::mutex lock;
    // Every wait names its whole condition. The own thread waits on ownThreadTurn, signalled when JUCE
    // goes back to it and when the runtime stops; host threads wait on changed, signalled at every
    // other change that their waits depend on. So delivering to an open editor does not wake the
    // paused own thread.
    std::condition_variable ownThreadTurn;
    std::condition_variable changed;
    // Wakes the own thread from its wait for JUCE's event sources; made once, like the runtime.
    const int ownThreadWakeUp = eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    Phase phase = Phase::stopped;
    int instances = 0;
    // Host threads inside one of the runtime's calls, which may still use it after letting go of JUCE.
    int hostThreadsInside = 0;

    Owner owner = Owner::ownThread;
    std::atomic<std::thread::id> ownerId {};
    // The owning host thread's calls into the plug-in under way, nested ones included, and its calls
    // to the host.
    int ownerDepth = 0;
    int ownerCallsToHost = 0;
    // Host threads waiting for the owner to let go, so that one of them takes JUCE next.
    int hostThreadsWaiting = 0;
    // Work handed to the owning host thread while it was inside a call to the host, and work it left
    // for after its outermost call.
    WorkQueue handedOver;
    // What the owner has taken over to run, and the piece of it running now; touched by the owner
    // alone.
    WorkQueue claimed;
    RunningWork* running = nullptr;

    // The own thread is JUCE's message thread, delivering or waiting for JUCE's events: while it owns
    // JUCE, and on until it has finished the message in hand for a host thread that takes it.
    bool ownThreadServesJuce = false;
    int editorWindows = 0;
    std::thread ownThread;
};

// Made once and never deleted, since the library stays loaded: a host that exits with instances still
// open leaves it, and the own thread asleep on it, alone.
Runtime& runtime()
{
    static auto* const instance = new Runtime();
    return *instance;
}

bool ownThreadHasWork (const Runtime& state)
{
    return state.owner == Owner::ownThread || state.phase == Phase::stopping;
}

// Every change of owner goes through here.
void setOwner (Runtime& state, Owner owner, std::thread::id ownerId = {})
{
    state.owner = owner;
    state.ownerId = ownerId;
    state.changed.notify_all();
    if (ownThreadHasWork (state))
        state.ownThreadTurn.notify_one();
}

bool isOwnedByCaller (const Runtime& state)
{
    return state.owner == Owner::hostThread && state.ownerId.load() == std::this_thread::get_id();
}

// A JUCE message that the own thread delivers may ask for work with JUCE: it already has it.
bool callerIsOwnThreadServingJuce (const Runtime& state)
{
    return state.ownThreadServesJuce && state.ownThread.get_id() == std::this_thread::get_id();
}

// Wakes the plug-in's own thread from its wait for JUCE's event sources.
void wakeOwnThread (const Runtime& state)
{
    eventfd_write (state.ownThreadWakeUp, 1);
}

// Sleeps until one of JUCE's event sources is ready or the own thread is woken. JUCE's own wait gives
// up every two seconds; this one waits as long as nothing happens, so an idle plug-in costs nothing.
void waitForJuceEvents (const Runtime& state)
{
    std::vector<pollfd> sources { { state.ownThreadWakeUp, POLLIN, 0 } };
    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        sources.push_back ({ fd, POLLIN, 0 });

    poll (sources.data(), sources.size(), -1);

    eventfd_t wakeUps = 0;
    eventfd_read (state.ownThreadWakeUp, &wakeUps);
}

void deliverJuceMessages()
{
    for (int round = 0; round < maxDeliveryRounds && juce::dispatchNextMessageOnSystemQueue (true); ++round)
    {
    }
}

// Wakes the own thread from waitForJuceEvents whenever JUCE's event sources change, such as when the
// first editor connects to the X server, so that it waits for the new set.
struct EventSourceWatch : juce::LinuxEventLoopInternal::Listener
{
    explicit EventSourceWatch (const Runtime& stateToWake) : state (stateToWake)
    {
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
    }

    ~EventSourceWatch() override { juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this); }

    void fdCallbacksChanged() override { wakeOwnThread (state); }

    const Runtime& state;
};

void runInItsPlace (Runtime& state, WorkList::iterator item)
{
    RunningWork running { item, state.running };
    state.running = &running;
    item->work();
    state.running = running.outer;
    state.claimed.inOrder.erase (item);
}

// Runs what was handed over before this call, in order, and what that work leaves for later in its
// place; without `unwound`, only the work that may run while the owner is still inside a call. Work
// handed over from now on is not part of this batch. The caller owns JUCE; the lock is taken twice,
// however much work there is.
void runHandedOver (Runtime& state, Lock& lock, bool unwound)
{
    auto& claimed = state.claimed;
    claimed.appendAll (state.handedOver);
    lock.unlock();

    if (unwound)
    {
        while (! claimed.empty())
        {
            const auto first = claimed.inOrder.begin();
            if (! first->afterUnwinding)
                claimed.whileInside.pop_front();
            runInItsPlace (state, first);
        }
    }
    else
    {
        while (! claimed.whileInside.empty())
        {
            const auto first = claimed.whileInside.front();
            claimed.whileInside.pop_front();
            runInItsPlace (state, first);
        }
    }

    lock.lock();
}

// Work the owner leaves for after its outermost call has returned. Inside a piece of handed-over work
// it goes where that piece stands, ahead of anything asked after it: a window closed for another
// thread is deleted before an instance whose deletion that thread asked for next. Only such work
// reaches the running piece's place, so nothing there needs the index of work that may run inside.
void leaveForAfterUnwinding (Runtime& state, std::function<void()> work)
{
    if (state.running != nullptr)
        state.claimed.inOrder.insert (state.running->item, { std::move (work), true });
    else
        state.handedOver.append (std::move (work), true);
}

// Waits while another host thread owns JUCE and runs only the plug-in's own code. True once nobody
// else does; false while the owner is inside a call to the host, which may be waiting for the caller.
bool waitUntilNoOtherHostThreadOwns (Runtime& state, Lock& lock)
{
    ++state.hostThreadsWaiting;
    state.changed.wait (lock, [&state] { return state.owner != Owner::hostThread || state.ownerCallsToHost > 0; });
    --state.hostThreadsWaiting;
    return state.owner != Owner::hostThread;
}

// The caller becomes the owner, with `callsUnderWay` of its calls into the plug-in. From the own
// thread it waits until that thread has finished the message in hand: that thread never calls the
// host. Nothing is left handed over while no host thread owns JUCE.
void take (Runtime& state, Lock& lock, int callsUnderWay)
{
    assert (state.handedOver.empty() && state.claimed.empty());
    setOwner (state, Owner::hostThread, std::this_thread::get_id());
    state.ownerDepth = callsUnderWay;

    if (state.ownThreadServesJuce)
    {
        wakeOwnThread (state);
        state.changed.wait (lock, [&state] { return ! state.ownThreadServesJuce; });
    }
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

// The owner's outermost call has ended: it does all the work handed to it, and lets go. Each batch is
// what was handed over before it; a later batch comes only from threads that handed work over while
// the owner called the host from inside the batch before, and left without waiting for it. With an
// editor open, or a host thread waiting for it, JUCE waits for the next host thread to take it, and
// the own thread is not woken for nothing. Otherwise JUCE goes back to the own thread, and the caller
// goes on only once that thread has claimed it, or a host thread has taken it first, since JUCE reads
// which thread is its message thread without a lock.
void letGo (Runtime& state, Lock& lock)
{
    do
        runHandedOver (state, lock, true);
    while (! state.handedOver.empty());

    if (state.editorWindows > 0 || state.hostThreadsWaiting > 0)
    {
        setOwner (state, Owner::nobody);
        return;
    }

    setOwner (state, Owner::ownThread);
    state.changed.wait (lock, [&state] { return state.ownThreadServesJuce || state.owner != Owner::ownThread; });
}

void becomeMessageThread (Runtime& state)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    state.ownThreadServesJuce = true;
    state.changed.notify_all();
}

// JUCE's message thread while the runtime runs and no host thread needs JUCE: it delivers JUCE's
// messages, and sleeps while there are none.
void serveUntilStopped (Runtime& state)
{
    Lock lock (state.lock);
    const EventSourceWatch eventSources (state);
    state.phase = Phase::running;
    becomeMessageThread (state);

    while (state.phase != Phase::stopping)
    {
        if (state.owner != Owner::ownThread)
        {
            state.ownThreadServesJuce = false;
            state.changed.notify_all();
            state.ownThreadTurn.wait (lock, [&state] { return ownThreadHasWork (state); });
            continue;
        }

        if (! state.ownThreadServesJuce)
            becomeMessageThread (state);

        lock.unlock();
        waitForJuceEvents (state);
        deliverJuceMessages();
        lock.lock();
    }

    // No instance and no host thread is left: JUCE is the own thread's again, to shut down.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    state.ownThreadServesJuce = false;
}

void runOwnThread (Runtime& state)
{
    pthread_setname_np (pthread_self(), "Halvorn JUCE");
    juce::initialiseJuce_GUI();
    serveUntilStopped (state);
    juce::shutdownJuce_GUI();
}

// Called by the host thread that leaves the runtime last; nothing else uses it until it has stopped,
// and by then the own thread has ended, with JUCE shut down.
void stop (Runtime& state, Lock& lock)
{
    state.phase = Phase::stopping;
    state.ownThreadTurn.notify_one();
    wakeOwnThread (state);

    auto ownThread = std::move (state.ownThread);
    lock.unlock();
    ownThread.join();
    lock.lock();

    state.phase = Phase::stopped;
    state.changed.notify_all();
}

// The one place that decides to stop: no instance left, and no host thread inside.
void stopIfUnused (Runtime& state, Lock& lock)
{
    if (state.instances == 0 && state.hostThreadsInside == 0 && state.phase == Phase::running)
        stop (state, lock);
}

void leave (Runtime& state, Lock& lock)
{
    --state.hostThreadsInside;
    stopIfUnused (state, lock);
}

void runWithJuce (std::function<void()> work, bool afterUnwinding)
{
    auto& state = runtime();
    Lock lock (state.lock);

    if (callerIsOwnThreadServingJuce (state) || (isOwnedByCaller (state) && ! (afterUnwinding && state.ownerDepth > 0)))
    {
        lock.unlock();
        work();
        return;
    }

    if (isOwnedByCaller (state))
    {
        leaveForAfterUnwinding (state, std::move (work));
        return;
    }

    ++state.hostThreadsInside;
    if (waitUntilNoOtherHostThreadOwns (state, lock))
    {
        // Nothing of the plug-in's is further up this thread's stack, so the work runs as unwound: what
        // it leaves for after unwinding runs now.
        take (state, lock, 0);
        lock.unlock();
        work();
        lock.lock();
        letGo (state, lock);
    }
    else
    {
        state.handedOver.append (std::move (work), afterUnwinding);
    }
    leave (state, lock);
}
} // namespace

ScopedJuceRuntime::ScopedJuceRuntime()
{
    auto& state = runtime();
    Lock lock (state.lock);

    ++state.instances;
    state.changed.wait (lock, [&state] { return state.phase == Phase::running || state.phase == Phase::stopped; });
    if (state.phase == Phase::running)
        return;

    state.phase = Phase::starting;
    setOwner (state, Owner::ownThread);
    state.ownThread = std::thread (runOwnThread, std::ref (state));
    state.changed.wait (lock, [&state] { return state.phase == Phase::running; });
}

ScopedJuceRuntime::~ScopedJuceRuntime()
{
    auto& state = runtime();
    Lock lock (state.lock);
    --state.instances;
    stopIfUnused (state, lock);
}

std::unique_ptr<HostJuceCall> HostJuceCall::enter()
{
    return enter (false);
}

std::unique_ptr<HostJuceCall> HostJuceCall::enter (bool onlyToDeliver)
{
    auto& state = runtime();
    Lock lock (state.lock);

    // Deliveries never nest, never wait for another host thread, and leave JUCE to the own thread
    // while no editor needs the host's threads.
    if (onlyToDeliver && (state.owner == Owner::hostThread || state.editorWindows == 0))
        return {};

    ++state.hostThreadsInside;
    if (isOwnedByCaller (state))
    {
        // Whatever was asked before this call comes first, as when JUCE is taken.
        ++state.ownerDepth;
        runHandedOver (state, lock, false);
        return std::unique_ptr<HostJuceCall> (new HostJuceCall());
    }

    if (waitUntilNoOtherHostThreadOwns (state, lock))
    {
        take (state, lock, 1);
        return std::unique_ptr<HostJuceCall> (new HostJuceCall());
    }

    leave (state, lock);
    return {};
}

HostJuceCall::~HostJuceCall()
{
    auto& state = runtime();
    Lock lock (state.lock);
    if (--state.ownerDepth == 0)
        letGo (state, lock);
    leave (state, lock);
}

void HostJuceCall::deliverPendingMessages (const std::function<void()>& pendingElsewhere)
{
    const auto call = enter (true);
    if (call == nullptr)
        return;

    pendingElsewhere();
    PluginXConnection::handleQueuedEvents();
    deliverJuceMessages();
}

void HostJuceCall::run (std::function<void()> work)
{
    runWithJuce (std::move (work), false);
}

void HostJuceCall::runUnwound (std::function<void()> work)
{
    runWithJuce (std::move (work), true);
}

ScopedCallToHost::ScopedCallToHost() : byOwner (runtime().ownerId.load() == std::this_thread::get_id())
{
    if (! byOwner)
        return;

    auto& state = runtime();
    const std::lock_guard<std::mutex> lock (state.lock);
    ++state.ownerCallsToHost;
    state.changed.notify_all();
}

ScopedCallToHost::~ScopedCallToHost()
{
    if (! byOwner)
        return;

    auto& state = runtime();
    const std::lock_guard<std::mutex> lock (state.lock);
    --state.ownerCallsToHost;
}

HostDeliversMessages::HostDeliversMessages()
{
    auto& state = runtime();
    const std::lock_guard<std::mutex> lock (state.lock);
    ++state.editorWindows;
}

HostDeliversMessages::~HostDeliversMessages()
{
    auto& state = runtime();
    const std::lock_guard<std::mutex> lock (state.lock);
    --state.editorWindows;
}
