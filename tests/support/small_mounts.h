#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/temp_folder.h"

namespace velmora::test {

// A tmpfs of its own on a fresh folder, for the failures of a full device and of a read-only folder;
// permission bits cannot stand in for them, as tests may run as root. Mounting takes the right to
// mount (root, CAP_SYS_ADMIN): without it `why_not` says what stopped it, and the test skips with that.
class ScratchMount {
  public:
    explicit ScratchMount(const std::string& size = "1m") {
        const std::string options = "size=" + size + ",mode=0755";
        if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_not_ = std::string("cannot mount a tmpfs for the test: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~ScratchMount() {
        if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why_not() const { return why_not_; }
    const std::filesystem::path& path() const { return folder_.path(); }

    // From now on nothing in it can be written, whoever asks.
    bool make_read_only() {
        return mounted_ && ::mount(nullptr, folder_.path().c_str(), nullptr,
                                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

    // Takes all the room that is left with one file, so the next write finds the device full.
    bool fill() {
        const int fd = ::open((folder_.path() / ".filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const std::string block(64 * 1024, 'f');
        for (std::size_t piece : {block.size(), std::size_t{1}}) {
            while (::write(fd, block.data(), piece) > 0) {
            }
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

  private:
    TempFolder folder_;
    bool mounted_ = false;
    std::string why_not_;
};

}  // namespace velmora::test
