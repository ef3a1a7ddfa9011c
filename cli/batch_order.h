// Which files the maps of a batch read and write, decided once before any
// map runs: the maps refused for writing another map's file or an input of
// the batch, and which earlier maps each map waits for when maps run at once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/name_case.h"
#include "run/run.h"

namespace rutmire::cli {

// The files the maps of a batch write, so that no two maps write one file:
// two inputs of one name from different folders, or "a.dat" and "a.v2",
// which both have the title file a.cmt.
class BatchNames {
public:
    struct Writer {
        size_t map = 0;     // 1 for the first map of the batch; 0 for none
        bool asMap = false; // the name is that map's output, not its title file
    };
    Writer writer(const std::string& name) const
    {
        const auto at = m_writers.find(key(name));
        return at == m_writers.end() ? Writer{} : at->second;
    }
    void claim(const std::string& name, Writer writer) { m_writers.emplace(key(name), writer); }

    // Every name is one in the output folder: whether "A.DAT" and "a.dat"
    // are one file there is that folder's own.
    explicit BatchNames(bool folderIgnoresCase) : m_ignoresCase(folderIgnoresCase) {}

private:
    std::string key(const std::string& name) const;

    bool m_ignoresCase;
    std::map<std::string, Writer> m_writers;
};

// Which input of the batch, or which input's title file, a map would write:
// every map's refusal, or nullopt, decided once before any map runs. A file
// is told by what it is where it is there (device and file number, so that
// links and other spellings of its name lead to it) and by its name where it
// is not (its folder's links resolved, letter case as the folder heeds it;
// a link to where nothing is yet by every name it leads on to).
std::vector<std::optional<std::string>> inputsWritten(const std::vector<std::string>& inputs,
                                                      const std::filesystem::path& folder, platform::FolderCase& names);

// Why a map of a batch is not run at all, or nullopt.
std::optional<std::string> batchRefusal(const run::RunRequest& request, const std::filesystem::path& name,
                                        const BatchNames& names, const std::optional<std::string>& writesAnInput);

// Which earlier maps each map of a batch must wait for when maps run at
// once: those that write a file it reads (its input, its title file, or
// where a link among them leads) or writes, and those that read a file it
// writes. Files are told apart by their full names with every link in the
// folders resolved, as the system finds them.
struct BatchOrder {
    std::vector<std::vector<size_t>> waitsFor;
};

BatchOrder batchOrder(const std::vector<std::string>& inputs, const std::filesystem::path& folder,
                      platform::FolderCase& names);

} // namespace rutmire::cli
