/*
 * Runs the operator's side of saving and reloading backups: it asks for a file name, hands it to
 * the file code and shows the outcome. A save goes from the hint through the name question to the
 * write, and the log files follow only if that write succeeds. A reload clears the screen, lists
 * the files and either loads the named one or gives up on an empty answer.
 */
#include "ui/backup_dialogs.h"

#include "base/app.h"
#include "base/colours.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "files/files_state.h"
#include "ui/file_list.h"
#include "ui/log_notices.h"

namespace kova {

// ------------------------------------------------------------ saving

std::string ask_save_name(App& app, std::string_view default_name) {
    Framebuffer& s = app.plat.screen();
    open_prompt_box(app);
    s.print("Enter file if other than (" + std::string(default_name) + ")? ");
    std::string answer = trim(app.plat.input_line());
    // Blanks alone count as no answer after the trim, and the default passes through
    // save_file_name just as a typed name does.
    return save_file_name(answer.empty() ? std::string(default_name) : answer);
}

bool save_backup_as(App& app, const std::string& name) {
    Framebuffer& s = app.plat.screen();
    // Kept for its length too: with BACKUP.BK it is 23 characters, so the log notices start at
    // column 24.
    const std::string saving = "SAVING BACKUP=" + name;
    write_at(app, kPanelRow, 1, blanks(80));
    s.locate(kPanelRow, 1);
    app.screen.row24 = ScreenState::Row24::Other;
    s.print(saving);

    // A failure returns before the beep and before any log is written.
    if (!write_backup_file(app, name)) {
        write_at(app, kPanelRow, 1,
                 pad("SAVE FAILED: " + name + " not written (" + app.files.save_failure + "); old file kept", 79));
        frame_rows(app, kPanelRow, kPanelRow, kLightRed);
        return false;
    }
    app.plat.beep();
    frame_rows(app, kPromptRow, kPanelRow, kYellow);
    // The log writers name their files behind the line above.
    s.locate(kPanelRow, int(saving.size()) + 1);
    show_log_notices(app, write_logs_with_backup(app, name));
    return true;
}

bool save_backup_named(App& app, std::string_view default_name) {
    return save_backup_as(app, ask_save_name(app, default_name));
}

void save_backup(App& app) {
    write_at(app, kMessageRow, 1, blanks(80));
    frame_rows(app, kPanelRow, kPanelRow, kLightCyan);
    write_at(app, kPanelRow, 2, kSaveHint);
    // The hint has to be up before the question; save_backup_as blanks its row once the name is
    // in.
    save_backup_named(app, default_save_name(app));
}

// ------------------------------------------------------------ loading

LoadResult load_backup(App& app, LoadMode mode) {
    Framebuffer& s = app.plat.screen();
    clear_screen(app, kBlack);
    app.screen.mode = DisplayMode::Other;
    s.locate(1, 1);
    for (const char* l : {"", "The following backup files are available.  Typically you save files for special",
                          "events and for  each frequency on which you operate.   To facilitate reloading",
                          "frequency files, you only need to type the numeric digits.", ""})
        s.print(l, true);
    print_file_names(app, "*.BK");
    s.newline();
    s.print("Enter file for reload (or CR for none):? ");
    std::string answer = trim(app.plat.input_line());
    // No file is read here, and the caller gets a default LoadResult.
    if (answer.empty()) {
        resume_notice(app);
        s.newline();
        s.print("load aborted... ");
        return {};
    }
    return load_backup_file(app, reload_file_name(answer, app.settings.hf), mode);
}

}  // namespace kova
