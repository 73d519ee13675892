#pragma once
// Latitude and longitude to screen pixels. The factors are recomputed at
// every redraw of the map window and used unchanged by everything drawn on
// the map until the next one, so that stations line up with the map.

namespace kova {

struct App;
struct Geometry;

struct Projection {
    bool valid = false;   // no redraw has computed the factors yet
    double e = 40;        // pixels per degree of latitude on the 640x350 screen
    double f = 1;         // horizontal factor: pixel shape times the centre cosine
    // Pixels per degree of latitude on the present screen, the cursor step
    // unit; 1 until the first map is drawn, as start-up leaves it.
    double ev = 1;
    double e_s = 0;       // pixels per map unit, vertical
    double ef_s = 0;      // pixels per map unit, horizontal
    double x_offset = 0;  // screen x of map unit x = 0
    double y_offset = 0;  // screen y of map unit y = 0
    double centre_lat = 0, centre_lon = 0;  // the window the factors were made for
    double y0 = 175;      // vertical centre of the map area
    double v = 1;         // vertical map factor of the screen mode
};

struct ScreenPoint {
    double x = 0, y = 0;
};

// The map display flags, switched by the features menu: true shown, false
// switched off (dim: true dimmed).
struct DisplayFlags {
    bool all = true;      // vector maps drawn
    bool boarder = true;  // lines of colour 6
    bool call = true;     // station calls
    bool heading = true;  // course vectors
    bool label = true;    // map labels
    bool road = true;     // lines of colours 12, 4 and 7
    bool water = true;    // lines of colour 11
    bool dim = false;     // bright line colours drawn dark
};

// The vector drawing's pen and colour, carried from one redraw to the next.
struct VectorPen {
    bool on = false;
    int colour = 0;
};

constexpr double kScreenCentreX = 320;
// Pixel shape of the 640x350 screen: 48/35.
constexpr double kPixelShape = 1.3714286;
// e = kRangeScale / window range.
constexpr double kRangeScale = 10000;

// The factors for a window; scale is the map units per degree of the slot
// drawn (0 or unusable: the map-unit factors stay 0).
Projection make_projection(double centre_lat, double centre_lon, double window_range, double centre_cos,
                           const Geometry& geo, double scale, double ref_lat, double ref_lon);

// Screen position of a latitude and longitude (west positive) with given
// factors; not clipped.
ScreenPoint project(const Projection& p, double lat, double lon);
// The same with the factors of the last redraw.
ScreenPoint project(const App& app, double lat, double lon);

// Screen point of a position on the map window now shown (the projection
// of the last redraw); false when no map window is on the screen.
bool project_to_screen(const App& app, float lat, float lon, double& x, double& y);

// The latitude and longitude shown at a screen pixel of the map window now
// shown (the projection of the last redraw turned round); false when no map
// window is on the screen.
bool screen_to_position(const App& app, double x, double y, float& lat, float& lon);

// Pixel coordinate as the drawing primitives take it: rounded, and held
// where far-off points stay representable.
int to_pixel(double v);

}  // namespace kova
