#pragma once
// The small vector pictures of the station symbols. Offsets are screen
// pixels around the station's point and are not scaled for the 640x200
// screen; circles follow the screen's aspect.
#include "platform/screen.h"

namespace kova {

struct App;

// Draws the picture of symbol with its centre at (x, y) in colour (rows of
// the picture that name their own colour keep it). The centre mark is
// colour 15, or 4 while tint is on. "?" and "G" draw nothing.
void draw_symbol(Framebuffer& screen, char symbol, int x, int y, int colour, bool tint);
// An overlay character (a digit or capital letter in the symbol table's
// place) drawn on a symbol: a small badge in colour with the character in
// black, centred on (x, y). Other characters draw nothing.
void draw_overlay(Framebuffer& screen, char overlay, int x, int y, int colour);
// The same on the program's screen with the Tint flag in force.
void draw_symbol(App& app, char symbol, int x, int y, int colour);
// The pictures of today's stations' symbols, by table ("/" primary, "\\" or
// an overlay character alternate): their own where they have one, the
// program's where it means the same, else a ring. "?" and "G" draw nothing.
void draw_todays_symbol(Framebuffer& screen, char table, char symbol, int x, int y, int colour, bool tint);
// A station's symbol: today's pictures with the standard-reports switch on,
// the program's own set otherwise.
void draw_station_symbol(App& app, char table, char symbol, int x, int y, int colour);

}  // namespace kova
