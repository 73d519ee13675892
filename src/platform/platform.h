#pragma once
// Everything KOVA needs from the machine. The logic sees only this
// interface; the window platform and the headless platform implement it.
// Failures are thrown as PlatformError carrying the trap's error number.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/errors.h"
#include "platform/screen.h"

namespace kova {

// ---------------------------------------------------------------- clock
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since midnight, in steps of hundredths.
    virtual double seconds() = 0;
    virtual std::string date_text() = 0;  // MM-DD-YYYY
    virtual std::string time_text() = 0;  // HH:MM:SS
    // Seconds since the platform started, never going back; deadlines of
    // simulated devices and waits are kept on it.
    virtual double monotonic() = 0;
    // The machine's time zone now: hours its local time is ahead of UTC
    // (-5 for EST, 5.5 for India).
    virtual double utc_offset_hours() { return 0; }
};

// ---------------------------------------------------------------- serial
// What a channel knows of its device besides the bytes. A device that goes
// away (hang-up, end of stream, adapter unplugged, TCP peer gone) is
// noticed by the channel's reader at once and reopened by the platform
// every few seconds with the same settings; the logic only looks here.
// How long a lost device waits before each try to reopen it.
constexpr double kPortRetrySeconds = 3;

struct PortStatus {
    bool up = true;          // the device is there
    uint64_t losses = 0;     // times it went away
    uint64_t returns = 0;    // times it came back
    uint64_t breaks = 0;     // gaps in the input the reader has passed
    uint64_t lost = 0;       // bytes lost at those gaps
    std::string why;         // what ended the last connection
    // Lines of a simulated device's traffic file that were refused (no
    // time, bad time) and the last one's message naming file and line.
    uint64_t refused = 0;
    std::string refused_note;
    // The device was missing when the channel was opened: the error the
    // open would have thrown. The channel starts lost and is retried as
    // one that went away ("" when the first open found the device).
    std::string open_failure;
    // The wait before the first try to reopen, and the longest one when the
    // wait doubles after each failed try (0: it stays the same).
    double retry_seconds = kPortRetrySeconds;
    double retry_max_seconds = 0;
    // Something the device side has to say once on row 25 (a server that
    // takes nothing from a station without a passcode, a feed that went
    // away); notices counts them, so each is said once.
    uint64_t notices = 0;
    std::string notice;
};

// Who and where the own station is, for a device that needs to know (an
// internet server filters what it sends by the place). Latitude north
// positive, longitude EAST positive, as the outside world writes them.
struct StationPlace {
    std::string call;
    double lat_north = 0, lon_east = 0;
};

// One open serial channel with its receive buffer.
class SerialChannel {
public:
    virtual ~SerialChannel() = default;
    // Characters that can be taken before the next gap in the input. At a
    // gap (input lost, or the device went away and came back) it passes
    // the gap, counts it in status().breaks, and throws 69 when bytes were
    // lost there; the next call goes on after the gap. Bytes from the two
    // sides of a gap are never returned by one take.
    virtual int waiting() = 0;
    // Takes up to n waiting characters without waiting for more.
    virtual std::string take(int n) = 0;
    // Writes text, then a carriage return when cr is set.
    virtual void write(std::string_view text, bool cr) = 0;
    virtual void close() = 0;
    // When a simulated device will next produce input (monotonic seconds);
    // waits end there. Real devices wake the platform themselves.
    virtual std::optional<double> next_event_time() { return std::nullopt; }
    virtual PortStatus status() { return {}; }
    // Given the own call when the TNC's port opens. A channel that plays
    // the TNC itself (in front of a KISS TNC) takes it as its MYCALL, as a
    // TNC keeps its MYCALL from the last run, and says true; a real TNC
    // keeps its own.
    virtual bool start_as_tnc(std::string_view /*call*/) { return false; }
    // The program says who and where the station is, at the start and
    // whenever it changes; a device that has no use for it ignores it.
    virtual void set_station(const StationPlace& place) { (void)place; }
};

// Parsed "COM1:9600,N,8,1,CS0,DS0,CD0".
struct DeviceString {
    std::string port;  // "COM1:"
    int speed = 0;
};
// Throws PlatformError 52 on a string that names no port or speed.
DeviceString parse_device_string(std::string_view s);

// ---------------------------------------------------------------- files
class InFile {
public:
    virtual ~InFile() = default;
    // Next line without its CR LF; throws 62 past the end, and for a line
    // longer than kMaxFileLine (the cause names the line).
    virtual std::string read_line() = 0;
    // Next number separated by blanks, commas or line ends; throws 62 past the end.
    virtual double read_number() = 0;
    virtual bool eof() = 0;
};

class OutFile {
public:
    virtual ~OutFile() = default;
    virtual void write_line(std::string_view text) = 0;   // adds CR LF
    virtual void write(std::string_view text) = 0;        // as it stands
    virtual void close() = 0;
};

// A file written whole and safely: what is written goes to a temporary
// file in the same directory; close() flushes it to disk and renames it
// over the named file, so the name always holds the old file or the
// complete new one. Any failure throws 57, removes the temporary file and
// leaves the old one as it was; after a failure every further call fails
// the same way. Dropped without close(), nothing changes.
class AtomicFile : public OutFile {};

// A log that grows by appends and stays open between them. append() adds
// the whole text at the end or nothing: when a write fails, what it got
// onto the disk is cut off again, so the file holds whole lines only.
// sync() puts what was appended on the disk (fdatasync). Failures throw
// 57 with their cause; the file stays usable for the next try. A file the
// open created that no append has written to yet is removed again when an
// append fails, and made anew by the next one: no empty log stays behind.
class AppendFile {
public:
    virtual ~AppendFile() = default;
    virtual void append(std::string_view text) = 0;
    virtual void sync() = 0;
};

// The longest line read from a file: a longer one (a file without line
// ends, /dev/zero) is an error 62 naming the file and the line, and the
// file is read no further. The longest line the program writes itself is
// the backup file's WHEN counts (23 hour slots of up to 20 021 counts of up
// to 8 characters with --stations 20000: 3.7 MB); the widest record is 128
// characters.
constexpr size_t kMaxFileLine = size_t(8) << 20;
// The longest number field read_number looks at; the rest is skipped.
constexpr size_t kMaxNumberField = 64;

// Scratch space of the machine's own (its temporary directory), gone when
// dropped: work that must not be held in memory. Failures throw 57 with
// their cause.
class ScratchFile {
public:
    virtual ~ScratchFile() = default;
    virtual void write_at(uint64_t offset, std::string_view data) = 0;
    // n bytes from offset (fewer at the end).
    virtual std::string read_at(uint64_t offset, size_t n) = 0;
};

// ---------------------------------------------------------------- speaker
struct Tone {
    double frequency;  // Hz, 0 or below 37 is a rest
    double ticks;      // 1/18.2 s each
};

// ---------------------------------------------------------------- mouse
// A click or a turn of the wheel at a pixel of the emulated picture (x 0
// to 639, y 0 to 349 or 199 by the screen mode), whatever the size of the
// window showing it.
struct MouseEvent {
    enum class Kind { Left, Right, WheelUp, WheelDown };
    Kind kind = Kind::Left;
    int x = 0, y = 0;
};

// ---------------------------------------------------------------- platform
class Platform {
public:
    virtual ~Platform() = default;

    // Screen. Asking for a mode the platform refuses throws 5.
    virtual void set_screen_mode(ScreenMode mode) = 0;
    Framebuffer& screen() { return screen_; }
    // Shows what was drawn (the window repaints; headless does nothing).
    virtual void present() {}
    // A long step of the main loop's pass (a feed's lines read one after
    // another) ends early when this says so, so that keys and the picture
    // get their turn: in the window once the step, begun at `started` on
    // the monotonic clock, has run for a present's spacing or the picture
    // held back is due. Headless steps take no time and run to their end.
    virtual bool turn_due(double started) {
        (void)started;
        return false;
    }

    // Keyboard: one key without waiting, "" when none: one character, or
    // "\0" + scan code for extended keys.
    // Mouse events that came before the key are passed over and dropped, so
    // a click made while a question waits for its key is not kept.
    virtual std::string read_key() = 0;
    // The next mouse event when it came before any key still to be read,
    // without waiting; nullopt when none (or a key comes first).
    virtual std::optional<MouseEvent> read_mouse() { return std::nullopt; }
    // Line input at the text cursor with echo and Backspace editing,
    // returning on Enter. Other work of the platform (serial input, the
    // window) goes on while it waits.
    std::string input_line(int max_len = 78);
    // The same, but Esc gives up the question: nullopt.
    std::optional<std::string> input_line_or_escape(int max_len = 78);
    // A line input that runs on at the start of the next rows past column
    // 80 (never past row 25), for answers longer than a row.
    std::string input_long_line(int max_len);

    // Clock.
    virtual Clock& clock() = 0;

    // Blocks until a key, new serial input, a window event or until
    // max_seconds have passed on the platform clock. The one place the
    // program waits; the virtual clock jumps ahead here.
    virtual void wait_event(double max_seconds) = 0;

    // Speaker.
    virtual void tone(double frequency, double ticks) = 0;
    virtual void beep() = 0;

    // Serial: opens the port of the device string with a receive buffer.
    virtual std::unique_ptr<SerialChannel> open_serial(std::string_view device_string,
                                                       int buffer_size) = 0;
    // The internet server heard beside the TNC (--feed), merged into the
    // TNC's channel; the TNC channel itself when there is no feed.
    virtual std::unique_ptr<SerialChannel> add_feed(std::unique_ptr<SerialChannel> tnc) { return tnc; }

    // Files in the station directory; DOS names match without regard to case.
    std::unique_ptr<InFile> open_read(std::string_view name);
    std::unique_ptr<OutFile> create(std::string_view name);
    std::unique_ptr<OutFile> append(std::string_view name);
    // The safe forms: a new file replacing NAME, and one that starts with
    // NAME's old content (nothing when it does not exist) for files that
    // grow. Use them for every file whose loss would hurt.
    std::unique_ptr<AtomicFile> replace_file(std::string_view name);
    std::unique_ptr<AtomicFile> extend_file(std::string_view name);
    // A log file opened for appending (created when missing); the name is
    // resolved once, here.
    std::unique_ptr<AppendFile> open_append(std::string_view name);
    // A last line without its line end, as a crash in mid-write leaves it,
    // cut off; the bytes cut (0 for a whole or missing file).
    uint64_t cut_torn_line(std::string_view name);
    // The safe writer's temporary files that a crash left behind (hidden
    // ".NAME.kova-new" older than a minute) removed; how many.
    int remove_stale_temporaries();
    // Whole files in one call: each line gets CR LF.
    void write_file(std::string_view name, const std::vector<std::string>& lines);
    void append_lines(std::string_view name, const std::vector<std::string>& lines);
    void remove_file(std::string_view name);
    bool file_exists(std::string_view name);
    std::vector<std::string> list_files(std::string_view wildcard);
    // Bytes in a file; nullopt when missing.
    std::optional<uint64_t> file_size(std::string_view name);
    // A new scratch file (ScratchFile).
    virtual std::unique_ptr<ScratchFile> scratch_file();
    // Local date of a file's last change as MM-DD-YYYY; nullopt when missing.
    std::optional<std::string> file_date(std::string_view name);
    // Full path of a name in the station directory; throws 64 for a name
    // that would leave it.
    std::string resolve(std::string_view name, bool must_exist = false);
    void set_station_dir(std::string dir) {
        station_dir_ = std::move(dir);
        resolved_.clear();
    }
    const std::string& station_dir() const { return station_dir_; }

    // Scenario scripts look into the program's tables through this.
    struct Probe {
        virtual ~Probe() = default;
        // Record INDEX of POSITS, LATEST, ALL or TRACK; nullopt when out of range.
        virtual std::optional<std::string> record(std::string_view list, int index) = 0;
        virtual int count(std::string_view list) = 0;
    };
    virtual void attach_probe(Probe*) {}

    // A line for the person at the terminal (standard error, after
    // "kova: "): why the program cannot start, a port that did not open.
    virtual void tell_terminal(std::string_view text);
    // Why the program cannot start: on the terminal, and in a message
    // window as well where the window platform starts from the desktop.
    virtual void tell_failure(std::string_view text) { tell_terminal(text); }
    // Whether the start may ask in the window before anything else (to make
    // the missing maps): a window that no terminal watches.
    virtual bool asks_before_start() const { return false; }
    // Runs a program (ARGV, looked up on the PATH) to its end, line() taking
    // each line of its output; the window is kept drawn meanwhile. Its exit
    // status; 127 when it could not start.
    virtual int run_tool(const std::vector<std::string>& argv, const std::function<void(std::string_view)>& line);
    // How the map generator is started here: kova-mapgen next to the
    // program when installed, tools/mapgen of the source tree beside its
    // build, else kova-mapgen from the PATH.
    virtual std::string map_generator() const;

    // Bytes of memory the system has available for programs now (Linux's
    // MemAvailable); nullopt when it cannot say.
    virtual std::optional<uint64_t> available_memory();

    // Random numbers in [0, 1).
    double random();
    void seed(uint64_t s) { rng_ = s ? s : 0x9E3779B97F4A7C15ull; }

    // The steps of the safe file writer. Each one asks file_fault first: a
    // test double returns an errno there to make that step fail.
    // The append file asks for Open, Write and Sync too.
    enum class FileStep { Open, Write, Sync, Rename };
    virtual int file_fault(FileStep) { return 0; }

protected:
    Framebuffer screen_;
    std::string station_dir_ = ".";
    // Paths found by resolve, by upper-case name: a scan of a crowded
    // directory for every file name would cost more than the writing. A
    // hit is checked to still exist; a miss scans again.
    std::unordered_map<std::string, std::string> resolved_;
    uint64_t rng_ = 0x9E3779B97F4A7C15ull;
};

// Key codes of extended keys (the scan code after the zero character).
namespace key {
constexpr unsigned char kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64,
                        kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68;
constexpr unsigned char kShiftF1 = 84;  // Shift-F1..F10 are 84..93
constexpr unsigned char kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77,
                        kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
constexpr unsigned char kCtrlPgDn = 118, kCtrlPgUp = 132;
// BIOS scan codes of the Alt-letters, A to Z.
inline constexpr unsigned char kAltScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                               49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
// 'A'..'Z' (either case) -> scan code, 0 if none.
constexpr unsigned char alt_scan(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    return letter >= 'A' && letter <= 'Z' ? kAltScan[letter - 'A'] : 0;
}
char letter_of_alt_scan(unsigned char s); // reverse, 0 if not an Alt-letter
// Shift-F1..F10.
constexpr unsigned char shift_f(int n) { return (unsigned char)(kShiftF1 + n - 1); }
inline std::string extended(unsigned char scan) { return std::string(1, '\0') + char(scan); }
// Parses a key name of the scenario scripts ("Enter", "Alt-C", "x") to the
// key form above; "" when the name is unknown.
std::string from_name(std::string_view name);
}  // namespace key

}  // namespace kova
