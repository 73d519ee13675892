#pragma once
// The program's whole state: one owned object passed by reference to the
// plain functions of each subsystem. A test makes a fresh one.
//
// The state of the lower layers is held here by value; each upper
// subsystem's state is named only by a forward declaration and reached by
// reference, so a folder sees (and can use) only the state whose header it
// may include. The constructor, in app/app.cpp, makes every part and wires
// the upcalls.
#include <memory>

#include "base/channels.h"
#include "base/dtg.h"
#include "base/geometry.h"
#include "base/screen_state.h"
#include "base/settings.h"
#include "base/trap_state.h"
#include "platform/platform.h"

namespace kova {

class Upcalls;
struct StationTables;   // stations/tables.h
struct CoordState;      // instruments/coords.h
struct InstrumentState; // instruments/instrument_state.h
struct MapState;        // map/map_state.h
struct LinkState;       // link/link_state.h
struct TransmitState;   // link/transmit.h
struct MessageState;    // messages/messages.h
struct FilesState;      // files/files_state.h
struct ListState;       // ui/lists.h
struct HelpState;       // ui/help.h
struct DispatchState;   // ui/dispatcher.h
struct EntryState;      // ui/entry.h
struct RunState;        // app/run_state.h

struct App {
    explicit App(Platform& p);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Platform& plat;
    Settings settings;
    Geometry geo;
    TrapState trap;
    ScreenState screen;
    Channels channels;
    DateTimeGroup time;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;

public:
    Upcalls& up;  // what a lower layer asks of an upper one (base/upcalls.h)
    StationTables& tables;
    CoordState& coords;
    InstrumentState& instruments;
    MapState& map;
    LinkState& link;
    TransmitState& xmit;
    MessageState& messages;
    FilesState& files;
    ListState& lists;
    HelpState& help;
    DispatchState& dispatch;
    EntryState& entry;
    RunState& run;
};

}  // namespace kova
