#pragma once

// A small memory file system mounted on a folder of the test's own, where
// the machine lets the test mount one (as root, or with the right to mount):
// a disk that fills up, or a folder that becomes read-only, as the system
// makes them, for every user root included. Unmounted when it goes.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/mount.h>

class SmallFileSystem
{
public:
    SmallFileSystem(const std::filesystem::path& folder, std::size_t bytes) : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            m_mounted = true;
        else
            m_error = std::strerror(errno);
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool IsMounted() const { return m_mounted; }
    // Why the mount was refused.
    const std::string& Error() const { return m_error; }

    // From now on nothing on it can be changed, by anyone.
    bool MakeReadOnly()
    {
        return m_mounted && ::mount("tmpfs", m_folder.c_str(), nullptr,
                                    MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

    // Fills what is left with a file of its own; true when the disk is full.
    bool Fill()
    {
        std::ofstream filler(m_folder / "filler", std::ios::binary);
        const std::vector<char> block(4096, 'x');
        for (int i = 0; i < 1 << 20 && filler; ++i)
            filler.write(block.data(), static_cast<std::streamsize>(block.size())).flush();
        return !filler;
    }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
    std::string m_error;
};
