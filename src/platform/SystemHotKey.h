#pragma once

// A system-wide hot key of a window: a modifier set and a virtual key code, held from
// registration to the end of the object. The desktops this program runs on give no window a
// system-wide key without the display server's own grab, so the registration is the program's
// record of the key: a key of the same modifiers and code is refused while another object holds
// it, as a system refuses a second registration; the handler runs when Press is called.
// Thread-safe.

#include <functional>

namespace platform {

enum HotKeyModifier : unsigned { kHotKeyAlt = 1, kHotKeyControl = 2, kHotKeyShift = 4, kHotKeyWin = 8 };

class SystemHotKey {
public:
    SystemHotKey(unsigned modifiers, unsigned keyCode, std::function<void()> handler);
    ~SystemHotKey();
    SystemHotKey(const SystemHotKey&) = delete;
    SystemHotKey& operator=(const SystemHotKey&) = delete;

    // False when the key was held by another object at registration.
    bool IsRegistered() const { return registered_; }
    unsigned Modifiers() const { return modifiers_; }
    unsigned KeyCode() const { return keyCode_; }
    // The key was pressed: runs the handler of a registered key.
    void Press() const;

private:
    unsigned modifiers_;
    unsigned keyCode_;
    std::function<void()> handler_;
    bool registered_ = false;
};

} // namespace platform
