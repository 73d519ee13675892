#pragma once
// DF bearings and beam headings.
namespace kova {

struct App;

// Reads the Doppler DF unit's samples into the own position comment.
void df_reading(App& app);
// Cancels a beam heading set more than three hours ago.
void beam_heading_cancel(App& app);

}  // namespace kova
