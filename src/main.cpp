// Wires a platform to the program.
#include <chrono>
#include <cstdio>
#include <exception>

#include "base/app.h"
#include "app/startup.h"
#include "files/export.h"
#include "app/make_platform.h"
#include "platform/desktop.h"
#include "ui/dispatcher.h"
#include "files/files_state.h"
#include "platform/station_conf.h"
#include "stations/tables.h"

namespace {

// --export-gpx / --export-kml: the document on standard output as it is
// made, what went wrong (and the progress of a long one) on standard error.
int export_tracks(kova::Options options) {
    // Set whatever the command line said; options is a copy, so the caller's stays as it was.
    options.headless = true;
    options.script.clear();
    std::unique_ptr<kova::Platform> platform = kova::make_platform(options);
    kova::ExportRequest req;
    req.format = options.export_format == "kml" ? kova::ExportFormat::Kml : kova::ExportFormat::Gpx;
    req.files = options.export_files;
    if (!options.export_month.empty()) {
        // Expects a four-digit year, one separator and a two-digit month: "2031-07" gives 2031 and
        // 7. stoi throws on text without digits, so the form must be settled before this point.
        req.year = std::stoi(options.export_month.substr(0, 4));
        req.month = std::stoi(options.export_month.substr(5, 2));
    }
    req.utc_offset = options.export_utc_offset;
    // A short write returns false, which tells the exporter that the output no longer takes
    // everything.
    req.write = [](std::string_view piece) { return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size(); };
    // Progress once a second when the export takes longer than one.
    auto start = std::chrono::steady_clock::now();
    auto last = start;
    req.progress = [&](double done) {
        auto now = std::chrono::steady_clock::now();
        // The first second stays silent, even for the final call, so a quick export prints
        // nothing. After that, done = 1 passes the once-a-second limit and the last line is shown.
        if (now - start < std::chrono::seconds(1) || (now - last < std::chrono::seconds(1) && done < 1)) return;
        last = now;
        std::fprintf(stderr, "kova: exporting, %d %% done\n", int(done * 100));
    };
    kova::ExportResult r = kova::export_tracks(*platform, req);
    // Buffered output can fail as late as this flush, for instance on a full disk. An error code
    // already set by the export is kept.
    if (std::fflush(stdout) != 0 && r.code == 0) {
        r.code = 1;
        r.notes.push_back("the document could not be written whole");
    }
    for (const std::string& n : r.notes) std::fprintf(stderr, "kova: %s\n", n.c_str());
    return r.code;
}

// Whether this start is one for the window: a failure then goes into a
// window as well (from the desktop no one reads standard error).
bool window_start(int argc, char** argv) {
    // Reads the raw arguments because it is needed when parse_options has thrown and left no
    // options to ask. The eight-character prefix covers both export switches.
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--headless" || a == "--help" || a == "--version" || a == "--keys" || a.substr(0, 8) == "--export")
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    kova::Options options;
    try {
        options = kova::parse_options(argc, argv);
    } catch (const kova::UsageError& e) {
        if (window_start(argc, argv)) kova::tell_start_failure(e.what());
        else std::fprintf(stderr, "kova: %s\n", e.what());
        if (e.show_usage) std::fputs(kova::usage_text().c_str(), stderr);
        else std::fputs("Try 'kova --help' for the options.\n", stderr);
        // 2 stands for a bad command line or station configuration, 1 for a failure to start or
        // run.
        return 2;
    }
    if (options.help) {
        std::fputs(kova::usage_text().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kova %s\n", kova::Settings{}.version.c_str());
        return 0;
    }
    if (options.keys) {
        std::fputs(kova::key_list_text().c_str(), stdout);
        return 0;
    }
    // Leaves before load_station_conf, so nothing from the station configuration reaches an
    // export.
    if (!options.export_format.empty()) return export_tracks(options);
    options.program_version = kova::Settings{}.version;
    try {
        kova::load_station_conf(options);
    } catch (const kova::StationConfError& e) {
        std::fprintf(stderr, "kova: %s\n", e.what());
        return 2;
    }
    // Declared outside the try blocks because app holds a reference to it, and both the failure
    // message and finish_platform need it after app is gone.
    std::unique_ptr<kova::Platform> platform;
    try {
        platform = kova::make_platform(options);
    } catch (const std::exception& e) {
        if (options.headless) std::fprintf(stderr, "kova: %s\n", e.what());
        else kova::tell_start_failure(e.what());
        return 1;
    }
    int code = 0;
    try {
        kova::App app(*platform);
        // These settings have to be in place before run_program, which does not return until the
        // program ends.
        app.settings.tidy_map = !options.original_map;
        app.files.traffic_record = options.record;
        app.settings.standard_reports = options.standard_reports;
        // --stations or KOVA.CONF's stations: the tables' size before anything is loaded.
        kova::set_table_size(app.tables, options.stations);
        code = kova::run_program(app, kova::platform_program_args(*platform, options));
    } catch (const kova::ProgramExit& e) {
        // An exit requested by exception carries its own code and is not reported as a failure.
        code = e.code;
    } catch (const std::exception& e) {
        platform->tell_failure(e.what());
        code = 1;
    }
    // Reached after a normal return and after either exception, so the platform is finished each
    // time; its result becomes the exit status.
    return kova::finish_platform(*platform, code);
}
