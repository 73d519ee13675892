#pragma once
// Latitude and longitude to screen pixels. The factors are recomputed at
// every redraw of the map window and used unchanged by everything drawn on
// the map until the next one, so that stations line up with the map.

namespace kova {

struct App;

struct Projection {
    bool valid = false;   // no redraw has computed the factors yet
    double e = 40;        // pixels per degree of latitude on the 640x350 screen
    double f = 1;         // horizontal factor: pixel shape times the centre cosine
    double ev = 40;       // pixels per degree of latitude on the present screen
    double e_s = 0;       // pixels per map unit, vertical
    double ef_s = 0;      // pixels per map unit, horizontal
    double x_offset = 0;  // screen x of map unit x = 0
    double y_offset = 0;  // screen y of map unit y = 0
    double centre_lat = 0, centre_lon = 0;  // the window the factors were made for
};

struct ScreenPoint {
    double x = 0, y = 0;
};

// Screen position of a latitude and longitude (west positive); not clipped.
ScreenPoint project(const App& app, double lat, double lon);

}  // namespace kova
