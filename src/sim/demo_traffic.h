#pragma once
// The demo's radio channel: about a dozen made-up stations around a centre,
// heard by the simulated TNC as monitor lines. Fixed stations with status
// texts, mobiles moving along tracks, an aircraft, a yacht, objects, a
// weather station, a station heard through a digipeater, a grid-square
// report, now and then a "?KOVA?" query, mail between two stations. The
// stations answer the queries the program sends; two acknowledge the
// operator's messages (one of them loses the first copy of each), and one
// sends the operator a numbered message now and then, repeated until the
// program acknowledges it. Everything follows from the seed and the clock, so a
// headless run is the same every time.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "sim/sim_channel.h"

namespace kova::sim {

class SimTnc;

struct DemoOptions {
    double latitude = 38.9;    // centre, degrees north
    double longitude = -77.0;  // centre, degrees east (west negative), as mapgen takes it
    uint64_t seed = 1;
};

// "demo" or "demo@LAT,LON" (the part of a device name after "sim:tnc:").
// Throws PlatformError 52 for anything else, or a centre off the map
// (latitude beyond 80 degrees, longitude beyond 180).
DemoOptions parse_demo_name(std::string_view arg);

// A number that is the whole text, finite and in range; ok tells whether it is.
double strict_number(const std::string& s, bool& ok);

// A small generator of its own: the same numbers for a seed on every
// machine, which the library's distributions do not promise.
class DemoRandom {
public:
    explicit DemoRandom(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double uniform();                        // [0, 1)
    double between(double lo, double hi);    // [lo, hi)

private:
    uint64_t state_;
};

// Positions are worked out in nautical miles east and north of the centre.
struct Offset {
    double east = 0;
    double north = 0;
};

// A route travelled at a constant speed: round a closed polygon, or back
// and forth along an open one.
struct Track {
    std::vector<Offset> points;
    bool loop = false;
    double knots = 0;
    double start = 0;  // nautical miles along the route at time 0
};

// Where on its route a mover is, and its heading there.
struct TrackFix {
    Offset at;
    int course = 0;  // whole degrees, 1 to 360 (north is 360: 0 means none)
    int speed = 0;   // whole knots
};
TrackFix track_fix(const Track& track, double seconds);

class DemoTraffic : public TrafficSource {
public:
    DemoTraffic(Clock& clock, DemoOptions options);

    // The TNC whose sent packets the stations hear: a "?KOVA?" from the
    // program gets every station's position within a few seconds, a
    // "?WX?" the weather station's report.
    void listen_to(const SimTnc* tnc) { tnc_ = tnc; }

    std::optional<double> next_time() override;
    std::string take_line() override;

    std::vector<std::string> calls() const;

    // The stations that acknowledge the operator's messages: call, seconds
    // until the ack, copies lost first.
    struct Answering {
        std::string call;
        double delay = 0;
        int drop = 0;
    };
    static std::vector<Answering> answering();

private:
    // None: texts only. MicE, Compressed and Todays ("=" with a symbol
    // table or overlay) are the forms of today's stations.
    enum class Form { None, Timed, Untimed, TextThenUntimed, Grid, Weather, MicE, Compressed, Todays };
    enum class What { Position, Beacon, Id, Object, Query, Ping, Mail, MailAck, ToOperator, ToOperatorAgain };

    struct Object {
        std::string name;
        Offset at;
        char symbol = '/';
        std::string comment;
        int killed_every = 0;  // every n-th send reports it killed; 0 never
        int sent = 0;
        char form = '*';       // "*" relayed KOVA object, ";" today's (compressed), ")" item
    };
    struct Station {
        std::string call;
        std::string dest = "KOVA";
        std::string path;  // after the destination: ",WB3DIG*,WIDE"
        Offset home;
        std::optional<Track> track;
        char stamp = '@';  // the timed form's "@" (local) or "z" (UTC)
        Form form = Form::Timed;
        char symbol = '-';
        std::string comment;
        std::string beacon;           // status text; "" for none
        std::string beacon_dest = "KOVA";
        bool kova_beacon = true;      // stamped "@DDHHMM/" as a KOVA station sends it
        std::string id_text;          // the TNC's ID beacon; "" for none
        std::vector<Object> objects;
        // Today's forms.
        char table = '/';            // symbol table or overlay ("=" form)
        int mic_e_message = 0;       // 0 Off Duty, 1 En Route, 2 In Service ...
        int altitude_m = -20000;     // Mic-E altitude; below -10000 none
    };
    struct Event {
        size_t station = 0;   // in stations_
        What what = What::Position;
        size_t object = 0;    // in the station's objects
        int number = 0;       // the line number of a message or ack
        double interval = 0;  // 0: once (an answer)
        int copy = 0;         // repeats of a message to the operator
    };

    void build_stations();
    void add_fixed_stations();
    void add_outlying_stations();
    void add_moving_stations();
    void add_todays_station();
    void schedule_stations();
    size_t station_index(const std::string& call) const;
    bool silent(const Event& e) const;
    void reschedule(double t, const Event& e);
    void skip_silent();
    void every(const std::string& call, What what, double interval, size_t object = 0);
    void hear_program();
    void answer_query(double now, bool weather_only);
    std::string make_line(const Event& e, double t);
    std::string object_report(Object& o);
    std::string mail_report(double t);
    std::string operator_report(const Event& e, double t);
    // The destination may change with the form (Mic-E carries the latitude there).
    std::string position_report(const Station& s, double t, std::string& dest);
    std::string weather_field();
    std::string stamp_now(char kind) const;
    std::string lat_lon(Offset o, char sep) const;
    // Degrees of an offset, north and east positive.
    std::pair<double, double> degrees_of(Offset o) const;

    Clock& clock_;
    DemoOptions options_;
    DemoRandom rng_;
    double origin_;
    std::string entered_;  // DDHHMM when the texts and objects were entered
    std::vector<Station> stations_;
    std::multimap<double, Event> events_;
    const SimTnc* tnc_ = nullptr;
    uint64_t packets_heard_ = 0;
    // Messages: the mail's line number, the last message to the operator
    // and whether the program acknowledged it.
    int mail_number_ = 0;
    int operator_number_ = 0;
    bool operator_acked_ = false;
    std::string operator_call_;  // the addressee of that message
    // The weather station's readings, drifting a little between reports.
    int wind_digit_ = 10;
    int wind_mph_ = 8;
    int temp_f_ = 58;
};

}  // namespace kova::sim
