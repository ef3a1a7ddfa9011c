// A folder of a test's own under the system's temporary folder, removed with
// everything in it when the test is done; the one every test folder uses.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace rutmire::testing {

class TempFolder {
public:
    // `prefix` names the folder for whoever finds one left by a crashed test.
    explicit TempFolder(const std::string& prefix = "rutmire-test")
    {
        // Unique between the test processes CTest runs at once and within one.
        static std::atomic<unsigned> counter{0};
        std::random_device device;
        const auto clock = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
        m_path = std::filesystem::temp_directory_path() /
                 (prefix + "-" + std::to_string(device() ^ clock) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The name of a file in the folder, as the program takes names.
    std::string file(const std::string& name) const { return (m_path / name).string(); }

    // The names of every file in the folder, sorted.
    std::vector<std::string> listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
};

} // namespace rutmire::testing
