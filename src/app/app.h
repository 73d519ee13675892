#pragma once
// The whole App with every subsystem's state visible: for the app layer
// itself, main() and the tests. A subsystem includes base/app.h and the
// state headers of its own and lower folders only.
#include "app/run_state.h"
#include "base/app.h"
#include "base/upcalls.h"
#include "instruments/coords.h"
#include "instruments/instrument_state.h"
#include "files/files_state.h"
#include "link/link_state.h"
#include "link/transmit.h"
#include "map/map_state.h"
#include "messages/messages.h"
#include "stations/tables.h"
#include "ui/dispatcher.h"
#include "ui/help.h"
#include "ui/entry.h"
#include "ui/lists.h"
