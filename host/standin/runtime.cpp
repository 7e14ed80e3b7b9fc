// The stand-in's shared state: the key source, the observers, the windows on
// screen and the automatic-exit counter.
#include "host/standin/runtime.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "host/standin/internal.h"

namespace boxtk {

namespace {

// The names parseKey accepts as keys of their own, besides single digits and "code:" forms.
const char* const kNamedKeys[] = {"ok",    "exit", "up",     "down", "left",
                                  "right", "red",  "green", "yellow", "blue"};

// The number of automatic exits allowed before nextKey calls onExceeded or aborts; reset restores
// it.
const int kDefaultExitLimit = 200;

// keysOut, once set, stops nextKey from asking the source again until setKeySource or reset;
// window ids start at 1.
struct State {
    KeySource* source = nullptr;
    bool keysOut = false;
    std::vector<Observer*> observers;
    std::vector<eWindow*> shown;
    int nextWin = 1;
    int autoExits = 0;
    int exitLimit = kDefaultExitLimit;
    std::function<void()> onExceeded;
};

// A function-local static, so the state exists from its first use whatever the order of static
// setup.
State& state()
{
    static State s;
    return s;
}

// Recursive, so an observer that emits from onEvent on the same thread takes the lock again
// without blocking.
std::recursive_mutex& emitLock()
{
    static std::recursive_mutex m;
    return m;
}

// The observers' number, readable without the lock: events that nobody is
// told of need not be built.
std::atomic<size_t> g_observerCount{0};

// One to nine digits only, so the value always fits in an int: "13" gives 13, while "" or "1x"
// fails and leaves out unchanged.
bool parseCode(const std::string& digits, int& out)
{
    if (digits.empty() || digits.size() > 9)
        return false;
    int v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

// On failure, out is left as it was.
bool parseKey(const std::string& given, KeyPress& out)
{
    // Names in any case ("OK", "Blue", "CODE:13"); the trace has them in
    // lower case.
    std::string name = given;
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    KeyPress k;
    k.name = name;
    for (const char* n : kNamedKeys) {
        if (name == n) {
            out = k;
            return true;
        }
    }
    // A single digit becomes a raw key whose code is the character's value, not its digit: "7"
    // gives code 55.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        k.raw = true;
        k.code = name[0];
        out = k;
        return true;
    }
    const std::string prefix = "code:";
    // compare stops at the end of a shorter name, so a name such as "co" simply fails the test.
    if (name.compare(0, prefix.size(), prefix) == 0) {
        int code = 0;
        if (!parseCode(name.substr(prefix.size()), code))
            return false;
        k.raw = true;
        k.code = code;
        out = k;
        return true;
    }
    return false;
}

// Each key is handed out once, in order; once pos_ reaches the end, every later call returns
// false.
bool ScriptKeySource::next(KeyPress& key)
{
    if (pos_ >= keys_.size())
        return false;
    key = keys_[pos_++];
    return true;
}

// Clearing keysOut lets a new source be read even after the old one ran out.
void setKeySource(KeySource* source)
{
    state().source = source;
    state().keysOut = false;
}

// A null or repeated observer is ignored; the count is refreshed under the lock so observed stays
// in step.
void addObserver(Observer* o)
{
    std::lock_guard<std::recursive_mutex> lock(emitLock());
    if (o && std::find(state().observers.begin(), state().observers.end(), o) == state().observers.end())
        state().observers.push_back(o);
    g_observerCount = state().observers.size();
}

void removeObserver(Observer* o)
{
    std::lock_guard<std::recursive_mutex> lock(emitLock());
    auto& v = state().observers;
    v.erase(std::remove(v.begin(), v.end(), o), v.end());
    g_observerCount = v.size();
}

// Observers are told in the order they were added.
void emit(const Event& e)
{
    std::lock_guard<std::recursive_mutex> lock(emitLock());
    // A copy: an observer may remove itself while it is told.
    std::vector<Observer*> observers = state().observers;
    for (Observer* o : observers)
        o->onEvent(e);
}

int automaticExits()
{
    return state().autoExits;
}

// When onExceeded is set and returns, nextKey goes on, and every later automatic exit over the
// limit calls it again.
void setAutomaticExitLimit(int limit, std::function<void()> onExceeded)
{
    state().exitLimit = limit;
    state().onExceeded = std::move(onExceeded);
}

const std::vector<eWindow*>& shownWindows()
{
    return state().shown;
}

// Everything goes back to its starting value; the source and the observers are only forgotten.
void reset()
{
    std::lock_guard<std::recursive_mutex> lock(emitLock());
    State& s = state();
    s.source = nullptr;
    s.keysOut = false;
    s.observers.clear();
    g_observerCount = 0;
    s.shown.clear();
    s.nextWin = 1;
    s.autoExits = 0;
    s.exitLimit = kDefaultExitLimit;
    s.onExceeded = nullptr;
}

// Events come back in the order logged, filtered on their ev name only.
std::vector<Event> EventLog::of(const std::string& ev) const
{
    std::vector<Event> out;
    for (const Event& e : events)
        if (e.ev == ev)
            out.push_back(e);
    return out;
}

namespace detail {

// A relaxed read: observed can answer false just as an observer is being added, and an event built
// then is skipped.
bool observed()
{
    return g_observerCount.load(std::memory_order_relaxed) != 0;
}

// Ids grow from 1 and are reused only after reset.
int nextWindowId()
{
    return state().nextWin++;
}

void addShown(eWindow* w)
{
    // A window already on the list is not added a second time.
    auto& v = state().shown;
    if (std::find(v.begin(), v.end(), w) == v.end())
        v.push_back(w);
}

void removeShown(eWindow* w)
{
    auto& v = state().shown;
    v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// The first time the source has no key, keysOut is set, and from then on every call gives an
// automatic exit. With the default limit of 200, the 201st automatic exit calls onExceeded or
// aborts.
KeyPress nextKey()
{
    State& s = state();
    KeyPress key;
    if (!s.keysOut && s.source && s.source->next(key)) {
        key.automatic = false;
    } else {
        s.keysOut = true;
        key = KeyPress();
        key.name = "exit";
        key.automatic = true;
    }
    Event e;
    e.ev = "key";
    e.key = key.name;
    e.automatic = key.automatic;
    // Every key is reported, typed or automatic, before any check of the limit.
    emit(e);
    if (key.automatic && ++s.autoExits > s.exitLimit) {
        if (s.onExceeded) {
            s.onExceeded();
        } else {
            fprintf(stderr, "boxtk: more than %d automatic exits: the session does not end\n", s.exitLimit);
            abort();
        }
    }
    return key;
}

}  // namespace detail
}  // namespace boxtk
