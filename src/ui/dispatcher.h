#pragma once
// The keyboard command dispatcher: the handling common to every key and the
// two key tables, the one place where commands are bound to keys.
#include <string>
#include <string_view>
#include <vector>

#include "base/app.h"

namespace kova {

struct DispatchState {
    std::string key;   // the key being handled, upper case
    char scan = 0;     // scan code character of an extended key
    double map_factor = 1;  // set by the paging keys
    // A command held the main loop (the track replay): the loop runs one
    // scheduler pass when the key's handling ends, and clears this.
    bool loop_held = false;
};

using KeyHandler = void (*)(App&);

// Takes at most one key and runs its command; true when a key was read.
bool dispatch_key(App& app);

// A click or the wheel: on the map a left click moves the cursor there and
// hooks as Enter does, a right click unhooks as U does, the wheel zooms
// about the pointer as PgDn (up) and PgUp (down) do about the cursor; on the
// LATEST and POSITS lists a left click puts the row pointer on the row and
// acts as Enter; on any list the wheel pages as PgUp and PgDn.
void mouse_command(App& app, const MouseEvent& m);

// The whole key text in upper case, the scan code of an extended key too
// (so scan codes 97..122 become 65..90).
std::string upper_key(std::string_view key);

// The command bound to an ordinary or control key (upper case), or to the
// scan code of an extended key; nullptr when the key is unbound.
KeyHandler single_key_handler(char key);
KeyHandler extended_key_handler(unsigned char scan);

// The paging keys: PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn and Home. False for any
// other scan code.
bool paging_key(App& app, unsigned char scan);

// The key list for people (kova --keys), made from the key tables above so
// that it cannot disagree with them; grouped as the first help page groups
// the keys.
enum class KeyGroup { Letter, Control, Alt, Function, Map };
struct KeyBinding {
    std::string name;  // "C", "Ctrl-X", "Alt-C", "PgUp", "Space", "Enter"
    std::string what;
    KeyGroup group = KeyGroup::Letter;
};
std::vector<KeyBinding> key_bindings();
std::string key_list_text();

// Alt-Z: empties both lists except the own station's row 0.
void zero_memory(App& app);

}  // namespace kova
