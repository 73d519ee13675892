#pragma once
// The fixed screen layout: 80 columns by 25 rows of text over a 640-pixel
// wide picture. Rows count from 1.
namespace kova {

constexpr int kTextColumns = 80;
constexpr int kRightEdge = 639;  // the last pixel column
constexpr int kReadoutLastRow = 3;  // the cursor read-out, rows 1 to 3
constexpr int kPromptRow = 23;   // the prompt box: questions and notices
constexpr int kPanelRow = 24;    // the control panel, the beacon text, warnings
constexpr int kMessageRow = 25;  // the row-25 message line and the banners
// The weather and DF display on row 1: 34 columns from column 17 in a box
// from x 132 to 402, 14 pixels high (times the vertical scale).
constexpr int kInstrumentCol = 17;
constexpr int kInstrumentWidth = 34;
constexpr int kInstrumentBoxLeft = 132, kInstrumentBoxRight = 402, kInstrumentBoxBottom = 14;

}  // namespace kova
