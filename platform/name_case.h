// Whether a folder tells "Map.dat" and "map.dat" apart, found by looking at
// the folder: it is a property of the file system it lies on, not of the
// system the program runs on (a FAT stick ignores letter case on Linux too,
// and a folder of NTFS can be made to heed it). Also each file's identity
// (device and file number), for telling files apart that names do not.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace rutmire::platform {

// How the probe may look: only at the names the folder holds, or also, where
// it holds none with letters, by creating a probe file of its own and
// removing it again (only in a folder the program is about to write into).
enum class CaseProbe { LookOnly, MayCreate };

// Whether `folder` ignores letter case: a name with letters in it is looked
// up in its other case, and the folder ignores case when that spelling finds
// a file that the folder does not list under that spelling. Nullopt where
// the probe cannot tell (no such folder, no name with letters and none may
// be made, the system refuses to look).
std::optional<bool> folderIgnoresCase(const std::filesystem::path& folder, CaseProbe how = CaseProbe::LookOnly);

// For the tests, which cannot mount a file system that ignores case: while
// one lives, folderIgnoresCase gives `answer`'s answer for each folder, or
// its own where `answer` gives nullopt.
class ScopedCaseAnswer {
public:
    using Answer = std::function<std::optional<bool>(const std::filesystem::path& folder)>;
    explicit ScopedCaseAnswer(Answer answer);
    ~ScopedCaseAnswer();
    ScopedCaseAnswer(const ScopedCaseAnswer&) = delete;
    ScopedCaseAnswer& operator=(const ScopedCaseAnswer&) = delete;

private:
    Answer m_previous;
};

// Whether two absolute, normalised names that are equal but for letter case
// name one file: every folder in which their parts differ ignores case (the
// nearest existing folder above it where it is not there yet), or where the
// probe cannot tell, the system's usual file system does (FileSystemIgnoresCase).
bool foldersIgnoreCaseWhereNamesDiffer(const std::filesystem::path& a, const std::filesystem::path& b);

// The answers for the folders of one batch, each folder probed once, and the
// keys its names are told apart by. The system's usual answer
// (FileSystemIgnoresCase) where the probe cannot tell. Not for use by two
// threads at once.
class FolderCase {
public:
    // Whether `folder` (absolute, normalised) ignores letter case.
    bool ignoresCase(const std::filesystem::path& folder, CaseProbe how = CaseProbe::LookOnly);

    // The text that every name of one file shares, as far as names tell:
    // the folder's absolute name with its links resolved, then the file's
    // own name (not resolved: a link is a name of its own), each part in
    // lower case where the folder holding it ignores case.
    std::string nameKey(const std::filesystem::path& name);

private:
    std::string folderKey(const std::filesystem::path& resolved);

    std::map<std::filesystem::path, bool> m_answers;
    std::map<std::filesystem::path, std::pair<std::filesystem::path, std::string>>
        m_folders; // as given -> resolved, key
};

// A file as the system tells files apart, links followed: two names with
// one identity are one file.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t file = 0;
    auto operator<=>(const FileIdentity&) const = default;
};
// Nullopt where nothing is there or the system does not tell.
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& name);

// The rule by which two names lead to one file, for the run and the batch
// alike: where both are there, one identity (links and differently written
// names included); an existing file is never a name where nothing is;
// otherwise the same absolute name with the folders' links resolved,
// ignoring letter case where the folders holding them do. A batch keeps it
// as keys: fileIdentity for what is there, FolderCase::nameKey for the name.
bool namesSameFile(const std::filesystem::path& a, const std::filesystem::path& b);
// The same for names in UTF-8.
bool namesSameFile(const std::string& a, const std::string& b);

} // namespace rutmire::platform
