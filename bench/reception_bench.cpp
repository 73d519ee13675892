// Reception, decoding and storing of monitor lines as the TNC hands them
// over, with the map showing (each stored position is plotted) and the
// beacon log and track history written out as they fill, from a
// mixed corpus: timed and untimed positions, objects, status texts,
// messages and a share of lines the header check turns away, heard from
// 10, 100 or 1000 distinct stations; with LOG on and off, and with the
// station directory on the disk among 20 000 other files.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "../tests/support/table_rows.h"
#include "bench_support.h"
#include "link/receive.h"
#include "map/show.h"
#include "stations/tables.h"

#include <unistd.h>

namespace {

using kova::bench::BenchRig;

// The station directory the beacon log and the track history are written
// to while the benchmark runs: in memory (/dev/shm) where there is one, so
// that the figure is the program's and not the disk's. Emptied after each
// pass over the corpus, outside the timing, so that millions of lines do
// not fill it.
std::filesystem::path scratch_parent() {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

struct ScratchDir {
    std::filesystem::path path;
    explicit ScratchDir(const std::filesystem::path& parent = scratch_parent())
        : path(parent / ("kova-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() { std::filesystem::remove_all(path); }
    // The program's files removed; the others ("other*") left.
    void empty() {
        for (const auto& e : std::filesystem::directory_iterator(path))
            if (!e.path().filename().string().starts_with("other")) std::filesystem::remove_all(e.path());
    }
    void add_others(int n) {
        for (int i = 0; i < n; ++i)
            if (std::FILE* f = std::fopen((path / ("other" + std::to_string(i) + ".txt")).c_str(), "w")) std::fclose(f);
    }
};

// The call of station i: up to 9 characters, some with an SSID.
std::string call_of(int i) {
    static const char* suffix[] = {"AB", "XYZ", "Q", "KT", "RR"};
    std::string c = "N" + std::to_string(i) + suffix[i % 5];
    if (i % 3) c += "-" + std::to_string(1 + i % 15);
    return c.substr(0, 9);
}

std::string coord(std::mt19937& rng, int deg, int width, char hemi) {
    std::uniform_int_distribution<int> minutes(0, 5999);
    int m = minutes(rng);
    char b[24];
    std::snprintf(b, sizeof b, "%0*d%02d.%02d%c", width, deg, m / 100, m % 100, hemi);
    return b;
}

std::vector<std::string> make_corpus(int stations, int lines) {
    std::mt19937 rng(1234u + unsigned(stations));
    std::uniform_int_distribution<int> who(0, stations - 1), kind(0, 99), course(0, 359), speed(0, 99);
    const std::string paths[] = {",WIDE", ",WB3DIG*,WIDE", ",RELAY*", ""};
    const char symbols[] = "][&}x;#=>'Y~o)u!,+-@H`pT(:%zw$ag*eO/._W";
    std::vector<std::string> out;
    out.reserve(size_t(lines));
    for (int n = 0; n < lines; ++n) {
        int i = who(rng);
        std::string call = call_of(i);
        std::string head = call + ">KOVA" + paths[i % 4] + ":";
        std::string lat = coord(rng, 38, 2, 'N'), lon = coord(rng, 76, 3, 'W');
        char sym = symbols[size_t(i) % (sizeof symbols - 1)];
        char cs[16];
        std::snprintf(cs, sizeof cs, "%03d/%03d/", course(rng), speed(rng));
        int k = kind(rng);
        std::string line;
        if (k < 40) {         // timed position, local time
            line = head + "@2311" + std::to_string(10 + n % 50) + "/" + lat + "/" + lon + sym + cs + "Mobile " + call;
        } else if (k < 48) {  // timed position, UTC
            line = head + "z231130/" + lat + "/" + lon + sym + "Fixed station " + std::to_string(i);
        } else if (k < 58) {  // untimed position
            line = head + "!" + lat + "/" + lon + sym + "Untimed " + std::to_string(n % 7);
        } else if (k < 66) {  // object
            std::string name = "OBJ" + std::to_string(i % 40) + std::string(9, ' ');
            line = head + name.substr(0, 9) + "*231100/" + lat + "/" + lon + "'Object of " + call;
        } else if (k < 81) {  // status text, now and then a new one
            line = call + ">BEACON" + paths[i % 4] + ":Status of " + call + " number " + std::to_string(n % 3);
        } else if (k < 88) {  // message to another station
            line = head + "W1AW     :Hello from " + call + "{" + std::to_string(n % 100);
        } else if (k < 92) {  // unwanted destination
            line = call + ">APRS,WIDE:>not for us";
        } else if (k < 95) {  // own packet heard back
            line = "N0DEMO>KOVA,WIDE*:@231100/3854.00N/07700.00W-own";
        } else if (k < 98) {  // no report
            line = call + ">KOVA,WIDE:ab";
        } else {              // no header
            line = "garbled " + call + " text without a header";
        }
        out.push_back(std::move(line));
    }
    return out;
}

// LOG on or off; in /dev/shm, or in a directory on the disk holding
// 20 000 other files, as a station directory of long standing would.
// What every reception case reports once its lines are through.
template <typename Rig>
void report_run(benchmark::State& st, Rig& rig, const kova::App& app) {
    benchmark::DoNotOptimize(rig.plat.screen().pixels().data());
    st.SetItemsProcessed(st.iterations());
    st.counters["posits"] = app.tables.posits.count();
    st.counters["latest"] = app.tables.latest.count();
}

// The station, its time and the map as reception finds them in every case.
void on_the_map(kova::App& app) {
    app.settings.own_call = "N0DEMO   ";
    app.time.dtg = "231200";
    app.time.dtg_blank = "231200 ";
    app.time.dtg_stamped = "@231200";
    kova::bench::fill_map(app);
    app.settings.map_range = 64;
    kova::choose_and_show(app);
}

void receive(benchmark::State& st, bool log, bool crowded) {
    int stations = int(st.range(0));
    ScratchDir dir = crowded ? ScratchDir(std::filesystem::temp_directory_path()) : ScratchDir();
    if (crowded) dir.add_others(20000);
    BenchRig rig(43200);
    rig.plat.set_station_dir(dir.path.string());
    kova::App& app = rig.app;
    app.settings.log = log;
    on_the_map(app);
    const std::vector<std::string> corpus = make_corpus(stations, 8192);
    size_t n = 0;
    for (auto _ : st) {
        kova::process_monitor_line(app, corpus[n], true);
        if (++n == corpus.size()) {
            n = 0;
            st.PauseTiming();
            dir.empty();
            st.ResumeTiming();
        }
    }
    report_run(st, rig, app);
}
void BM_ReceiveDecodeStore(benchmark::State& st) { receive(st, true, false); }
void BM_ReceiveDecodeStore_LogOff(benchmark::State& st) { receive(st, false, false); }
void BM_ReceiveDecodeStore_Crowded(benchmark::State& st) { receive(st, true, true); }
BENCHMARK(BM_ReceiveDecodeStore)->ArgName("stations")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiveDecodeStore_LogOff)->ArgName("stations")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiveDecodeStore_Crowded)->ArgName("stations")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same with the tables of a busy area (--stations 20000): N distinct
// stations heard, the tables filled by one pass over the corpus before the
// timing, so that the cost per line is measured with full tables (and, past
// 20 000 stations, with the oldest dropped at every new one).
void BM_ReceiveBusyArea(benchmark::State& st) {
    int stations = int(st.range(0));
    ScratchDir dir;
    BenchRig rig(43200);
    rig.plat.set_station_dir(dir.path.string());
    kova::App& app = rig.app;
    kova::set_table_size(app.tables, 20000);
    on_the_map(app);
    const std::vector<std::string> corpus = make_corpus(stations, std::max(8192, 4 * stations));
    for (const std::string& line : corpus) kova::process_monitor_line(app, line, true);
    dir.empty();
    size_t n = 0;
    for (auto _ : st) {
        kova::process_monitor_line(app, corpus[n], true);
        // The logs emptied as often as in BM_ReceiveDecodeStore, so that the
        // figures differ only by the tables.
        if (++n % 8192 == 0 || n == corpus.size()) {
            if (n == corpus.size()) n = 0;
            st.PauseTiming();
            dir.empty();
            st.ResumeTiming();
        }
    }
    report_run(st, rig, app);
}
BENCHMARK(BM_ReceiveBusyArea)
    ->ArgName("stations")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
