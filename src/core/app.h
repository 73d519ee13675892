#pragma once
// The program's whole state: one owned object passed by reference to the
// plain functions of each subsystem. A test makes a fresh one.
#include "core/core_state.h"
#include "core/geometry.h"
#include "core/settings.h"
#include "files/files_state.h"
#include "instruments/coords.h"
#include "link/link_state.h"
#include "link/transmit.h"
#include "map/map_state.h"
#include "messages/messages.h"
#include "platform/platform.h"
#include "stations/tables.h"

namespace kova {

struct App {
    explicit App(Platform& p) : plat(p) {}
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Platform& plat;
    Settings settings;
    Geometry geo;
    CoreState core;
    StationTables tables;
    CoordState coords;
    MapState map;
    LinkState link;
    TransmitState xmit;
    MessageState messages;
    FilesState files;
};

}  // namespace kova
