#pragma once

// Whether a load is running on a device: a load-all, whose values come in until the device has
// answered the end marker read after it, or a push of a system's values into the device. While
// one runs, what the handler derives from the values (a beam array's counts, lengths, placement
// and steering) waits; it is derived once, from all of them, when the last has ended. Every way
// a load starts goes through here: connect, reconnect, a replaced device, Reload and a system's
// push.
//
// A device answers in the order asked, so each end marker's answer comes after every answer to
// what was sent before it; markers of paths that load nothing are counted too, so that a load is
// over only once every marker sent so far has come back. Each marker says what its answer ends:
// the load of a device found by a scan, after which the device counts as loaded, the load of a
// link that came back, a Reload, or a push of the program's values.
// Thread-safe: loads start on the GUI thread, markers are answered on a connection worker, a
// push runs on its caller's thread.

#include <deque>
#include <mutex>

namespace models {

class LoadGate {
public:
    enum class Marker { Connect, Reconnect, Reload, Push };
    struct Answer {
        Marker marker = Marker::Connect; // what the answered marker ended
        bool derive = false;             // the last load ended with it: derive now, once
    };

    // A load-all goes out; the end marker that follows it is announced by MarkerSent.
    void BeginLoad();
    // An end marker is about to go out (counted before: its answer may come at once).
    void MarkerSent(Marker marker = Marker::Connect);
    // The oldest end marker was answered. An answer no marker was counted for ends a connect.
    Answer MarkerAnswered();
    // A push of values into the device begins, and ends (true: the last load ended, derive now).
    void BeginPush();
    bool EndPush();
    // The link is down: nothing sent on it will be answered, and no load runs any more.
    void Reset();

    bool IsOpen() const;
    // No load, push or end marker is under way: everything the device was asked for has come.
    bool IsIdle() const;

private:
    bool ClosesNow();

    mutable std::mutex lock_;
    bool open_ = false;
    int loadsBeforeMarker_ = 0;  // load-alls whose end marker has not gone out yet
    std::deque<Marker> markers_; // end markers sent and not answered, oldest first
    int pushes_ = 0;
};

} // namespace models
