/*
 * Draws the help, information and path-note screens from fixed text tables, and pages a three-line
 * key list in the top-left corner. Each full screen clears the display and records itself in
 * app.screen.mode; help_page reads that mode to choose the next page, so nothing else here
 * remembers the place in the cycle. The corner list keeps its place in app.screen.help_position
 * and leaves the mode alone. Within a page the order of calls matters: bars are filled before the
 * text on them, and frames are drawn last.
 */
#include "ui/help.h"

#include <optional>

#include "base/app.h"
#include "base/colours.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "map/cursor.h"

namespace kova {

namespace {

// These 21 lines start at row 3 and end at row 23. help_page_1 addresses the second one by index
// and draws its rules at fixed heights, so inserting or moving a line here means adjusting that
// function too.
constexpr std::string_view kPage1[] = {
    " A - All Bcns   F - Full length K - Kill msgs    P - Posits      U - Unhook   ",
    " B - BEACON txt G - GridSquare  L - Latest Bcns  Q - Quit",  // padded to 78
    " C - Controls   H - Help (F1)   M - Msgs & Xmt   R - Read mail   W - When heard",
    " D - Digis Used I - Info        N - Non-Std TNCs S - Send msg    X - cross fiX",
    " E - Erase Send J - Just 1 Type O - Order Latest T - Txmt now!   shftF2 - SPM ",
    " CONTROL KEYS    ^O - Other packets  ALTERNATE KEYS",
    " ^A - Append file^P - Ping digi path alt A - Add station  alt M - Map Boundarys",
    " ^B - BeamHeading^Q - Query KOVA net alt B - alter BText  alt P - Posit filter",
    " ^C - CW on/off  ^R - Range rings    alt C - Config File  alt R - Replay Histry",
    " ^D - DeadReckon ^S - Save file      alt D - Direct LL    alt S - Set POS rate",
    " ^F - Fix Ur Posn^T - TalkTo TNC/GPS alt E - Enter WX rpt alt V - View packets",
    " ^G - loG on/off ^U - Uplink on/off  alt F - map Features alt W - Weather Rpts",
    " ^H - HF/VHF     ^V - Via DIGI path  alt K - Kill old BCN alt Z - Zero Memory",
    " ^I - Init TNC   ^W - WX query       alt L - Load BACKUP  shftF1- MYA = WIDE",
    " ^L - Load file  ^X - XMT on/off                          shftF4- Beeps OFF",
    " SpaceBar or (#)-  Display MAP  (# key displays only marked stations.  See P)",
    " Arrow Keys     -  Move cursor  (use Shift with  NumLock OFF  to move faster)",
    " Home           -  Home screen center to cursr (Shift to see other map under)",
    " PgDn, PgUp     -  ZOOM in/out by factor of 2  (CTRL-PgDn/Up for factor of 8)",
    " End            -  Draw map to Config positn   (Shift to MAPLIST.map default)",
    " Return or (+/-)-  Hook station    (+/- cycles through all stations in order)",
};

// The 22 lines fill rows 3 to 24, and help_page_2 writes its footer on row 25. One more line would
// land on the footer's row and be overwritten.
constexpr std::string_view kPage2[] = {
    " KOVA works best with TAPR-2 TNC clones at 9600 baud.  See README.map on how to",
    " customize your own maps.  See other README.xxx files. To aid Xcountry mobiles,",
    " Try to use 145.79 MHz for KOVA in your area. Look for bulletins to KOVA @ USA.",
    "",
    " KOVA  sends BCN, POS, OBJ and MSG packets, each on their own decaying period.",
    " Each starts at a few seconds after it changes and doubles its period with each",
    " sending, up to a cap: so new information goes out quickly, and a quiet station",
    " soon sends only now and then.  T sends everything now.  When any station sends",
    " a ?KOVA? query, every KOVA station answers within a few random seconds.",
    " To Query just one station, send him a message starting with '?KOVA'.",
    "",
    " Use alt-A to add objects (or other stations) at the cursor position; they are",
    " transmitted on their own period as objects.  Use T to transmit all now.",
    " Only BEACON, KOVA, CQ, ID, SKYWRN and MAIL packets are processed unless Ctrl-O",
    " is pressed, which turns on the processing of all other packets too.",
    " Use S to send a message, K to kill received ones and E to erase outgoing ones.",
    " Use X with two or more DF bearings on the map to see their cross fiX.",
    " Demonstration files (*.BK) can be loaded with Ctrl-L to see KOVA at work.",
    "",
    " Use alt-F to toggle on/off map features (Roads,Water,Calls, etc).  Use ctrl-G",
    " to toggle on/off the automatic loGGing of BEACONS and POSITS to disk.",
    // The colours of the generator's street maps; Roads hides all three road colours.
    " Street maps: motorways LtRED, main roads RED, streets GRAY, railways MAGENTA.",
};

constexpr std::string_view kInformation[] = {
    " The ALL list (A) keeps every new beacon text in the order received.  The LATEST",
    " list (L) keeps the latest beacon of each station, and the POSITS list (P) the",
    " latest position of each station and object.  Both are saved with Ctrl-S.",
    "",
    " Symbol colours: WHITE automatic objects, PURPLE manual ones, YELLOW your own,",
    " BLUE weather stations, CYAN dead-reckoned stations and GRAY old positions.",
    " Manual positions are dead-reckoned until the next update unless the DR switch",
    " is turned off (Ctrl-D).",
    "",
    " Suitable uses: public service events, weather watch (SKYWARN), DX spotting and",
    " fox hunting.  A weather station or a Doppler DF unit on the second port adds",
    " its data to your own position report (see the configuration, Alt-C).",
    "",
    " There are 28 symbols; J shows stations of just one kind at a time.",
    " Positions may be given as latitude/longitude or as a grid square in brackets",
    " at the start of a beacon text, such as [FN42HL].",
    "",
    " Alt-V views the raw packets while KOVA processing continues.  Ctrl-T talks",
    " to the TNC directly, with KOVA processing stopped.",
};

constexpr std::string_view kPathNotes[] = {
    " VIA DIGIPEATER CONSIDERATIONS:",
    "",
    " KOVA initializes your ALIAS to RELAY and your Unproto path to  KOVA VIA RELAY.",
    " So every KOVA station is a RELAY digipeater for its neighbours, and a report",
    " sent via RELAY is heard by all the stations around the one that relays it.",
    " A few well placed stations run the alias WIDE (Shift-F1) and cover a wider",
    " area.  Every hop adds delay and takes channel time from everyone else, so",
    " use no more hops than you need, and go via RELAY first, then WIDE aliases.",
    " WIDE aliases.   Use the C key (controls) to see your present unproto path.",
    "",
    " Double Hop - Set VIA path to RELAY,RELAY.  This insures that your reports are",
    "              reported out to a second ring of neighbors in all directions",
    " Local Area - Once you see the topology, pick the best local digipeater",
    " Wide area  - Wide area KOVA digi's should have the generic alias of WIDE with",
    "              their posit in their BText and Unproto path also set via WIDE.",
    " Mobiles    - Mobiles can set their path to the generic WIDE path",
    " Far mobiles- Far ranging mobiles can set via WIDE,WIDE so that their reports",
    "              make it all the way back home",
};

// The list is shown in groups of three starting at entries 1, 4, 7 and so on up to 73, so the
// blank entries keep later groups aligned. Adding or removing one shifts every group after it. The
// declared size rejects extra entries at compile time, but missing ones would silently become
// empty.
constexpr std::string_view kScreenHelp[kScreenHelpLines] = {
    "ON  SCREEN  HELP", "use up/dn arrows", "to cycle through", " A All Beacons",
    "^A Append file", "@A Add Obj/stn", " B Beacon Text", "^B Bearing(DF)",
    "@B alter BText", " C Control Panel", "^C CW on/off  ", "@C Config file",
    " D Digi's used", "^D DeadReckon of", "@D Dirct L/L inp", " E Erase msg(To)",
    "@E Enter WX rept", "END map to cnfig", " F Full length L", "^F Fix Position ",
    "@F Features(map)", " G Grid Sq2uare ", "^G LoG on/off   ", "",
    " H Help (4pages)", "^H HF/VHF toggle", "", " I Information  ",
    "^I Init TNC(TAB)", " J Just 1 symbl", " K Kill msg(Fm)", "@K Kill old bcn",
    "", " L LATEST Bcns ", "^L Load file   ", "@L Load BACKUP",
    " M Messages    ", "@M Map borders ", " N Non Std TNCs", " O Order L & P ",
    "^O Other packts", "", " P POSIT list  ", "^P Ping digis",
    "@P Posit filter", " Q Quit        ", "^Q Query KOVA  ", "",
    " R Read Mail   ", "^R Range Rings ", "@R Replay File ", " S Send Message",
    "^S Save File   ", "@S Set pos rate", " T Transmt now ", "^T Talk to TNC",
    "", " U Unhook statn", "^U Uplink on/ff", "",
    "", "", "", " W When Heard",
    "^W Wx query", "@W Weather stns", " X CrossfiX(DF)", "^X Xmt off/on",
    "@Z Zero Memory", "HOME map to cur", "END map to cfig", "+- selects next",
    "shftF1 MYA=WIDE", "shftF2 SPM on", "shftF4 BeepsOFF",
};

// Converts a height laid out for a cell factor of 1 into the current one: with a factor of 2, 98
// becomes 196. Only vertical positions go through this; the horizontal ones are used as they are.
int scaled(App& app, double y) { return int(round_even(y * app.geo.cell_factor)); }

// Pages 1 and 2: the yellow bar and its texts; the free memory goes last.
void page_head(App& app, DisplayMode mode, std::string_view title) {
    // The bar has to be filled after the clear and before the two texts, or it would be wiped or
    // would cover them. The mode stored here is what lets help_page move on to the following page.
    Framebuffer& s = app.plat.screen();
    clear_screen(app, app.screen.text_bg);
    s.fill_box(0, 0, kRightEdge, scaled(app, 17), kYellow);
    app.screen.mode = mode;
    write_at(app, 1, 30, " Use F1 for on screen HELP ");
    write_at(app, 1, 3, title);
}

// Shares row 1 with the bar, so it must run after page_head.
void free_memory_figure(App& app) {
    write_at(app, 1, 52, " Free Memory:" + number_display(free_memory(app)));
}

void help_frame(App& app) { app.plat.screen().box(0, 0, 638, app.geo.row_bottom(25), kWhite); }

// N is deduced from the array, so a table can grow without a count being changed. An empty entry
// still uses up a row. The result is the row after the last line: 18 lines from row 1 give 19.
template <size_t N>
int write_lines(App& app, int row, const std::string_view (&lines)[N]) {
    for (std::string_view l : lines) write_at(app, row++, 1, l);
    return row;
}

}  // namespace

// A double holds whole byte counts exactly up to 2 to the power 53, so ordinary memory sizes lose
// nothing in the conversion.
double free_memory(App& app) {
    std::optional<uint64_t> m = app.plat.available_memory();
    return m ? double(*m) : 0;
}

void help_page_1(App& app) {
    // The title is a temporary string that lives only until this call returns, so page_head may
    // use the view but must not keep it.
    page_head(app, DisplayMode::Help1, " HELP vr " + app.settings.version + " ");
    write_lines(app, 3, kPage1);
    // The second table line is shorter than its neighbours, so it is written again with blanks up
    // to 78 characters. Row 4 is the start row 3 plus index 1 and has to follow if either changes.
    std::string second(kPage1[1]);
    second.resize(78, ' ');
    write_at(app, 4, 1, second);
    Framebuffer& s = app.plat.screen();
    // Both rules take whatever foreground colour is set at this point, so a colour change added
    // above would recolour them as well.
    s.line(0, scaled(app, 98), kRightEdge, scaled(app, 98), s.fg());
    s.line(0, scaled(app, 238), kRightEdge, scaled(app, 238), s.fg());
    free_memory_figure(app);
    help_frame(app);
}

void help_page_2(App& app) {
    page_head(app, DisplayMode::Help2, " HELP... Pg 2 ");
    write_lines(app, 3, kPage2);
    write_at(app, 25, 1, " ***** all times are in DATE-TIME-GROUP format (DAY-HOUR-MIN (DDHHMM) ******");
    free_memory_figure(app);
    help_frame(app);
}

void help_page_3(App& app) {
    clear_screen(app, app.screen.text_bg);
    // help_page goes on to the information page only if the mode still reads Help3 at its next
    // call; any change to it in between alters which page follows.
    app.screen.mode = DisplayMode::Help3;
    write_at(app, 23, 2, "The CONTROL PANEL below (C key) shows the status of most KOVA on/off functions:");
    control_panel(app);
    help_frame(app);
}

void information_page(App& app) {
    Framebuffer& s = app.plat.screen();
    clear_screen(app, app.screen.text_bg);
    s.fill_box(0, 0, kRightEdge, scaled(app, 18), kMagenta);
    app.screen.mode = DisplayMode::Info;
    write_at(app, 1, 3, " INFORMATION ");
    write_lines(app, 3, kInformation);
    // This frame stops at the top of row 25, unlike help_frame, which reaches the bottom of that
    // row.
    s.box(0, 0, 638, app.geo.row_top(25), kWhite);
}

void help_page(App& app) {
    switch (app.screen.mode) {
    case DisplayMode::Help3:
        // Reached through the help cycle, the information page gets the full-height frame as well
        // as its own; opened directly, it has only its own. It leaves the mode at Info, which
        // falls to the default case, so the next call starts again at page 1.
        information_page(app);
        help_frame(app);
        break;
    case DisplayMode::Help2: help_page_3(app); break;
    case DisplayMode::Help1: help_page_2(app); break;
    default: help_page_1(app); break;
    }
}

// Entries are numbered from 1 while the array starts at 0. A number outside the table gives an
// empty view instead of reading past the array. The views point to string literals, so callers may
// keep them.
std::string_view screen_help_line(int i) {
    if (i < 1 || i > kScreenHelpLines) return {};
    return kScreenHelp[i - 1];
}

void screen_help(App& app, int p) {
    // Zero is not wrapped: it refreshes the read-out, is stored as the position and then returns
    // below without drawing.
    if (p == 0) cursor_readout(app);
    if (p < 0) p = 73;
    if (p > kScreenHelpLines) p = 1;
    app.screen.help_position = p;
    // Three lines are needed from p on, so 73 is the last start that fits, showing 73, 74 and 75.
    // Positions 74 and 75 are stored but draw nothing.
    if (p <= 0 || p >= 74) return;
    for (int i = 0; i < 3; ++i) {
        std::string line(screen_help_line(p + i));
        // Every line is made exactly 16 characters long, so a short or blank entry also overwrites
        // what a longer one left there. Anything beyond 16 would be cut off.
        line.resize(16, ' ');
        write_at(app, 1 + i, 1, line);
    }
    app.plat.screen().box(0, 0, 126, 3 * app.geo.cell, kLightRed);
}

void open_screen_help(App& app) { screen_help(app, 1); }

// From the opening position 1, steps of 3 stay on group starts: Down from 73 gives 76, which wraps
// to 1, and Up from 1 gives -2, which wraps to 73. Paging from there therefore never lands on 0,
// 74 or 75.
void page_screen_help(App& app, int direction) { screen_help(app, app.screen.help_position + 3 * direction); }

// The 18 note lines take rows 1 to 18, so two rows stay empty above the cursor at row 21. Three
// more lines would run into the row where the cursor is left.
void path_notes(App& app) {
    clear_screen(app, app.screen.text_bg);
    app.screen.mode = DisplayMode::Via;
    write_lines(app, 1, kPathNotes);
    app.plat.screen().locate(21, 1);
}

}  // namespace kova
