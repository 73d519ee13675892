// Log files that grow: opened once for appending and kept open, each append
// whole or cut back; the start-up tidying of what a crash leaves; scratch
// files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace kova {

namespace {

class PosixAppendFile : public AppendFile {
public:
    PosixAppendFile(Platform& plat, const std::string& path, std::string shown)
        : plat_(plat), path_(path), shown_(std::move(shown)) {
        open_file();
    }
    ~PosixAppendFile() override {
        if (fd_ >= 0) ::close(fd_);
    }

    void append(std::string_view text) override {
        if (fd_ < 0) open_file();
        struct stat st {};
        if (::fstat(fd_, &st) != 0) fail(errno, "cannot write");
        off_t before = st.st_size;
        int e = plat_.file_fault(Platform::FileStep::Write);
        size_t off = 0;
        while (e == 0 && off < text.size()) {
            ssize_t n = ::write(fd_, text.data() + off, text.size() - off);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) e = n < 0 ? errno : ENOSPC;
            else off += size_t(n);
        }
        if (e == 0) {
            created_ = false;  // it holds something now: it stays
            return;
        }
        // Nothing of a failed append stays: the next try writes it whole.
        if (off > 0) (void)!::ftruncate(fd_, before);
        if (created_ && before == 0) remove_created(st);
        fail(e, "cannot write");
    }

    void sync() override {
        if (fd_ < 0) return;  // removed after a failed first write: nothing to flush
        if (int e = plat_.file_fault(Platform::FileStep::Sync)) fail(e, "cannot flush");
        if (::fdatasync(fd_) != 0) fail(errno, "cannot flush");
    }

private:
    // Opens the file, creating it when missing; created_ tells which, so
    // that a file this program made and never wrote to can go again.
    void open_file() {
        if (int e = plat_.file_fault(Platform::FileStep::Open)) fail(e, "cannot open");
        constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
        for (;;) {
            fd_ = ::open(path_.c_str(), kFlags);
            if (fd_ >= 0 || errno != ENOENT) break;
            fd_ = ::open(path_.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
            if (fd_ >= 0) {
                created_ = true;
                break;
            }
            if (errno != EEXIST) break;  // made by another meanwhile: open that one
        }
        if (fd_ < 0) fail(errno, "cannot open");
    }

    // Mended: a log whose first write failed stayed behind as an empty
    // file. The file made here is removed again, if the name still holds
    // it, and the next append makes it anew.
    void remove_created(const struct stat& ours) {
        struct stat named {};
        if (::stat(path_.c_str(), &named) == 0 && named.st_dev == ours.st_dev && named.st_ino == ours.st_ino &&
            named.st_size == 0)
            (void)::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
        created_ = false;
    }

    [[noreturn]] void fail(int e, const char* what) {
        std::string cause = file_error_cause(e);
        throw PlatformError(kErrDeviceIO, shown_ + ": " + what + " (" + cause + ")", cause);
    }

    Platform& plat_;
    std::string path_;
    std::string shown_;
    int fd_ = -1;
    bool created_ = false;  // made by this open and not written to yet
};

class PosixScratch : public ScratchFile {
public:
    PosixScratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kova-scratch.XXXXXX";
        fd_ = ::mkstemp(pattern.data());
        if (fd_ < 0) fail(errno);
        ::unlink(pattern.c_str());  // gone with the descriptor
    }
    ~PosixScratch() override {
        if (fd_ >= 0) ::close(fd_);
    }
    void write_at(uint64_t offset, std::string_view data) override {
        size_t off = 0;
        while (off < data.size()) {
            ssize_t n = ::pwrite(fd_, data.data() + off, data.size() - off, off_t(offset + off));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) fail(n < 0 ? errno : ENOSPC);
            off += size_t(n);
        }
    }
    std::string read_at(uint64_t offset, size_t n) override {
        std::string out(n, '\0');
        size_t got = 0;
        while (got < n) {
            ssize_t r = ::pread(fd_, out.data() + got, n - got, off_t(offset + got));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) fail(errno);
            if (r == 0) break;
            got += size_t(r);
        }
        out.resize(got);
        return out;
    }

private:
    [[noreturn]] static void fail(int e) {
        std::string cause = file_error_cause(e);
        throw PlatformError(kErrDeviceIO, "scratch file: " + cause, cause);
    }
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<ScratchFile> Platform::scratch_file() { return std::make_unique<PosixScratch>(); }

std::optional<uint64_t> Platform::file_size(std::string_view name) {
    std::string path;
    try {
        path = resolve(name, true);
    } catch (const PlatformError&) {
        return std::nullopt;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return uint64_t(st.st_size);
}

std::unique_ptr<AppendFile> Platform::open_append(std::string_view name) {
    std::string path = resolve(name);
    if (fs::is_directory(path)) throw PlatformError(kErrBadFileName, std::string(name), "is a directory");
    return std::make_unique<PosixAppendFile>(*this, path, std::string(name));
}

uint64_t Platform::cut_torn_line(std::string_view name) {
    std::string path = resolve(name, true);
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    struct stat st {};
    uint64_t cut = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // Back from the end, a block at a time, to the last line end.
        off_t end = st.st_size, keep = 0;
        char buf[4096];
        for (off_t pos = end; pos > 0 && keep == 0;) {
            off_t from = pos > off_t(sizeof buf) ? pos - off_t(sizeof buf) : 0;
            ssize_t n = ::pread(fd, buf, size_t(pos - from), from);
            if (n <= 0) {
                keep = end;  // unreadable: leave it as it is
                break;
            }
            for (ssize_t i = n - 1; i >= 0; --i) {
                if (buf[i] == '\n') {
                    keep = from + i + 1;
                    break;
                }
            }
            pos = from;
        }
        if (keep < end && ::ftruncate(fd, keep) == 0) {
            cut = uint64_t(end - keep);
            (void)::fdatasync(fd);
        }
    }
    ::close(fd);
    return cut;
}

int Platform::remove_stale_temporaries() {
    int removed = 0;
    std::error_code ec;
    auto now = fs::file_time_type::clock::now();
    for (const auto& e : fs::directory_iterator(station_dir_, ec)) {
        std::string fn = e.path().filename().string();
        if (fn.size() <= 10 || fn.front() != '.' || !fn.ends_with(".kova-new") || !e.is_regular_file(ec)) continue;
        // A younger one may be another run's save in progress.
        auto changed = fs::last_write_time(e.path(), ec);
        if (ec || now - changed < std::chrono::minutes(1)) continue;
        if (fs::remove(e.path(), ec)) ++removed;
    }
    return removed;
}

}  // namespace kova
