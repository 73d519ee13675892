// The safe file writer: a temporary file beside the target, flushed to
// disk, then renamed over it; the directory is flushed too so that the
// rename itself survives a power cut.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace kova {

namespace {

// Hidden beside the target; list_files does not show it, and the next
// write of the same file reuses it when a crash left it behind.
std::string temp_path_for(const std::string& path) {
    // "/d/LOG.TXT" becomes "/d/.LOG.TXT.kova-new". Staying in the target's directory keeps both
    // names on one file system, which rename needs. remove_stale_temporaries looks for this
    // leading dot and ending, so change them together.
    fs::path p(path);
    return (p.parent_path() / ("." + p.filename().string() + ".kova-new")).string();
}

// Everything goes to temp_, and path_ keeps its old content until the rename in close().
// Destroying the object before that drops the temporary, so a caller that throws halfway changes
// nothing. plat_ is only a reference and must outlive the object.
class SafeFile : public AtomicFile {
public:
    SafeFile(Platform& plat, std::string path, std::string shown)
        : plat_(plat), path_(std::move(path)), shown_(std::move(shown)), temp_(temp_path_for(path_)) {
        mode_t mode = 0666;
        struct stat st {};
        // An existing target hands on its permission bits; a new one starts from 0666 less the
        // umask.
        if (::stat(path_.c_str(), &st) == 0) mode = st.st_mode & 07777;
        if (int e = plat_.file_fault(Platform::FileStep::Open)) fail(e, "cannot create");
        // O_TRUNC empties a leftover from a crash, and O_NOFOLLOW refuses a symbolic link standing
        // at the temporary name.
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd_ < 0) fail(errno, "cannot create");
        // The old file's permissions, not the umask's, as a rewrite in place would keep them.
        if (::stat(path_.c_str(), &st) == 0) (void)!::fchmod(fd_, mode);
    }
    ~SafeFile() override { abandon(); }

    void write_line(std::string_view text) override {
        std::string t(text);
        t += "\r\n";
        put(t);
    }
    void write(std::string_view text) override { put(text); }

    // The order matters: the data must be on disk before the rename, or a power cut could leave
    // the new name on incomplete content.
    void close() override {
        if (done_) return;
        check();
        if (int e = plat_.file_fault(Platform::FileStep::Sync)) fail(e, "cannot flush");
        if (::fsync(fd_) != 0) fail(errno, "cannot flush");
        int fd = fd_;
        // Given up before ::close, so that abandon(), reached through fail(), cannot close the
        // same descriptor number twice.
        fd_ = -1;
        if (::close(fd) != 0) fail(errno, "cannot flush");
        if (int e = plat_.file_fault(Platform::FileStep::Rename)) fail(e, "cannot replace");
        if (::rename(temp_.c_str(), path_.c_str()) != 0) fail(errno, "cannot replace");
        // From here abandon() has nothing to remove: the temporary has become the target.
        done_ = true;
        // Errors are ignored from here on, as the new file is already in place.
        int dir = ::open(fs::path(path_).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            (void)::fsync(dir);
            ::close(dir);
        }
    }

    // The old content first (extend_file).
    void copy_from(const std::string& path) {
        int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) {
            // No old file means nothing to copy, so extending a missing file creates it.
            if (errno == ENOENT) return;
            fail(errno, "cannot read the old file");
        }
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(in, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                // Saved first, because ::close may overwrite errno.
                int e = errno;
                ::close(in);
                fail(e, "cannot read the old file");
            }
            if (n == 0) break;
            try {
                put(std::string_view(buf, size_t(n)));
            } catch (...) {
                ::close(in);
                throw;
            }
        }
        ::close(in);
    }

private:
    void check() {
        if (!why_.empty()) throw PlatformError(kErrDeviceIO, why_, cause_);
    }

    // The reason is stored before the temporary is dropped, so a later put() throws the same
    // message again through check().
    [[noreturn]] void fail(int e, const char* what) {
        cause_ = file_error_cause(e);
        why_ = shown_ + ": " + what + " (" + cause_ + "); the old file is kept";
        abandon();
        throw PlatformError(kErrDeviceIO, why_, cause_);
    }

    // Harmless to repeat: fd_ and done_ record what is already released, so the destructor can
    // call it after a failure or a finished close().
    void abandon() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        if (!done_) ::unlink(temp_.c_str());
        done_ = true;
    }

    void put(std::string_view data) {
        // Comes before the done_ test because a failure sets done_ too, and the caller should see
        // the first cause rather than "already closed".
        check();
        if (done_) throw PlatformError(kErrDeviceIO, shown_ + ": already closed");
        if (int e = plat_.file_fault(Platform::FileStep::Write)) fail(e, "cannot write");
        size_t off = 0;
        while (off < data.size()) {
            ssize_t n = ::write(fd_, data.data() + off, data.size() - off);
            if (n < 0 && errno == EINTR) continue;
            // A write that takes nothing and reports no error counts as a full disk; otherwise the
            // loop would never end.
            if (n <= 0) fail(n < 0 ? errno : ENOSPC, "cannot write");
            off += size_t(n);
        }
    }

    Platform& plat_;
    std::string path_, shown_, temp_;
    int fd_ = -1;
    bool done_ = false;
    std::string why_, cause_;
};

}  // namespace

// Also words the errors of append_file.cpp. A used-up quota reads the same as a full disk.
std::string file_error_cause(int e) {
    switch (e) {
    case ENOSPC:
    case EDQUOT:
        return "no space left on the disk";
    case EFBIG:
        return "file too large";
    case EROFS:
        return "read-only file system";
    case EIO:
        return "I/O error";
    case EACCES:
    case EPERM:
        return "permission denied";
    case ENOENT:
        return "no such file or directory";
    case ENOTDIR:
        return "a part of the path is no directory";
    case EISDIR:
        return "is a directory";
    default:
        return std::strerror(e);
    }
}

std::unique_ptr<AtomicFile> Platform::replace_file(std::string_view name) {
    std::string path = resolve(name);
    if (fs::is_directory(path)) throw PlatformError(kErrBadFileName, std::string(name), "is a directory");
    return std::make_unique<SafeFile>(*this, path, std::string(name));
}

std::unique_ptr<AtomicFile> Platform::extend_file(std::string_view name) {
    std::string path = resolve(name);
    if (fs::is_directory(path)) throw PlatformError(kErrBadFileName, std::string(name), "is a directory");
    auto f = std::make_unique<SafeFile>(*this, path, std::string(name));
    // The old content is copied whole into the temporary, so each extension costs a rewrite of the
    // file. A failed copy throws and leaves the old file alone.
    f->copy_from(path);
    return f;
}

void Platform::write_file(std::string_view name, const std::vector<std::string>& lines) {
    auto f = replace_file(name);
    for (const auto& l : lines) f->write_line(l);
    // Without this call the destructor would discard every line written.
    f->close();
}

void Platform::append_lines(std::string_view name, const std::vector<std::string>& lines) {
    auto f = extend_file(name);
    for (const auto& l : lines) f->write_line(l);
    f->close();
}

}  // namespace kova
