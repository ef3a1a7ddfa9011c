#include "name_case.h"

#include <system_error>

#include "ascii_case.h"
#include "files.h"
#include "paths.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace rutmire::platform {

namespace fs = std::filesystem;

namespace {

ScopedCaseAnswer::Answer& injectedAnswer()
{
    static ScopedCaseAnswer::Answer answer;
    return answer;
}

// The name with its ASCII letters in the other case: "Map.dat" -> "mAP.DAT".
fs::path otherCase(const fs::path& name)
{
    fs::path::string_type text = name.native();
    for (auto& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<fs::path::value_type>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<fs::path::value_type>(c - 'A' + 'a');
    }
    return fs::path(text);
}

// Whether the folder lists `name` as an entry of its own, spelt as it is.
std::optional<bool> listsEntry(const fs::path& folder, const fs::path& name)
{
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    for (; !ec && entries != fs::directory_iterator(); entries.increment(ec))
        if (entries->path().filename().native() == name.native())
            return true;
    if (ec)
        return std::nullopt;
    return false;
}

// What `name`, an entry of `folder`, shows when looked up in its other case:
// nothing there, so the folder heeds case; a file that the folder lists under
// that spelling too, a second file, so it heeds case; a file the folder does
// not list so, the same entry, so it ignores case. Nullopt for a name
// without letters, or where the system refuses to look.
std::optional<bool> otherSpellingShows(const fs::path& folder, const fs::path& name)
{
    const fs::path other = otherCase(name);
    if (other.native() == name.native())
        return std::nullopt;
    std::error_code ec;
    // The entry itself, not where a link leads: a dangling link is there too.
    // A name not there tells nothing.
    const fs::file_status own = fs::symlink_status(folder / name, ec);
    if (ec || own.type() == fs::file_type::not_found || own.type() == fs::file_type::none)
        return std::nullopt;
    const fs::file_status status = fs::symlink_status(folder / other, ec);
    if (status.type() == fs::file_type::not_found)
        return false;
    if (ec || status.type() == fs::file_type::none)
        return std::nullopt;
    const std::optional<bool> listed = listsEntry(folder, other);
    if (!listed)
        return std::nullopt;
    return !*listed;
}

// A file of the probe's own, created exclusively so that no file of anyone
// else is ever touched, looked up in its other case and removed. It is a
// temporary file like any other, so a signal meanwhile removes it too.
std::optional<bool> probeWithFileOfItsOwn(const fs::path& folder)
{
    try {
        ReplacementFile probe(folder / "rutmire-case-probe");
        const std::optional<bool> answer = otherSpellingShows(folder, probe.temporaryPath().filename());
        probe.discard();
        return answer;
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// The probe, with `known` (an entry of the folder, or empty) tried first.
std::optional<bool> probe(const fs::path& folder, CaseProbe how, const fs::path& known)
{
    if (const ScopedCaseAnswer::Answer& answer = injectedAnswer())
        if (const std::optional<bool> given = answer(folder))
            return given;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return std::nullopt;
    if (!known.empty())
        if (const std::optional<bool> shown = otherSpellingShows(folder, known))
            return shown;
    // A few names are enough: most have letters.
    constexpr int NamesTried = 16;
    fs::directory_iterator entries(folder, ec);
    for (int tried = 0; !ec && entries != fs::directory_iterator() && tried < NamesTried;
         entries.increment(ec), ++tried)
        if (const std::optional<bool> shown = otherSpellingShows(folder, entries->path().filename()))
            return shown;
    if (how == CaseProbe::MayCreate)
        return probeWithFileOfItsOwn(folder);
    return std::nullopt;
}

// The answer for `folder`, or for the nearest folder above it that is there.
bool ignoresCaseNear(fs::path folder, fs::path known)
{
    if (folder.empty())
        return FileSystemIgnoresCase;
    std::error_code ec;
    while (!fs::exists(folder, ec) && folder.has_relative_path()) {
        known = folder.filename();
        folder = folder.parent_path();
    }
    return probe(folder, CaseProbe::LookOnly, known).value_or(FileSystemIgnoresCase);
}

fs::path resolved(const fs::path& name)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(name, ec);
    if (ec)
        return name.lexically_normal();
    fs::path full = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : full;
}

} // namespace

std::optional<bool> folderIgnoresCase(const fs::path& folder, CaseProbe how) { return probe(folder, how, {}); }

ScopedCaseAnswer::ScopedCaseAnswer(Answer answer) : m_previous(std::move(injectedAnswer()))
{
    injectedAnswer() = std::move(answer);
}

ScopedCaseAnswer::~ScopedCaseAnswer() { injectedAnswer() = std::move(m_previous); }

bool foldersIgnoreCaseWhereNamesDiffer(const fs::path& a, const fs::path& b)
{
    fs::path folder;
    auto pa = a.begin();
    auto pb = b.begin();
    for (; pa != a.end() && pb != b.end(); ++pa, ++pb) {
        if (pa->native() != pb->native() && !ignoresCaseNear(folder, *pa))
            return false;
        folder /= *pa;
    }
    return pa == a.end() && pb == b.end();
}

bool FolderCase::ignoresCase(const fs::path& folder, CaseProbe how)
{
    if (const auto known = m_answers.find(folder); known != m_answers.end())
        return known->second;
    return m_answers.emplace(folder, probe(folder, how, {}).value_or(FileSystemIgnoresCase)).first->second;
}

std::string FolderCase::folderKey(const fs::path& folder)
{
    std::string key;
    fs::path above;
    for (const fs::path& part : folder) {
        const std::string text = utf8FromPath(part);
        if (above.empty() || (part == folder.root_directory() && above == folder.root_name())) {
            // The drive or the root: drive letters never tell folders apart.
            key += WindowsNames ? asciiLowered(text) : text;
        } else {
            if (!key.empty() && key.back() != '/' && key.back() != '\\')
                key += '/';
            auto answer = m_answers.find(above);
            if (answer == m_answers.end())
                answer =
                    m_answers.emplace(above, probe(above, CaseProbe::LookOnly, part).value_or(FileSystemIgnoresCase))
                        .first;
            key += answer->second ? asciiLowered(text) : text;
        }
        above /= part;
    }
    return key;
}

std::string FolderCase::nameKey(const fs::path& name)
{
    const fs::path file = name.filename();
    if (file.empty() || file == "." || file == "..")
        return folderKey(resolved(name));
    const fs::path parent = name.parent_path().empty() ? fs::path(".") : name.parent_path();
    auto folder = m_folders.find(parent);
    if (folder == m_folders.end()) {
        const fs::path full = resolved(parent);
        folder = m_folders.emplace(parent, std::pair{full, folderKey(full)}).first;
    }
    const auto& [full, key] = folder->second;
    const std::string text = utf8FromPath(file);
    return key + "/" + (ignoresCase(full) ? asciiLowered(text) : text);
}

std::optional<FileIdentity> fileIdentity(const fs::path& name)
{
#if defined(_WIN32)
    const HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool told = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!told)
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
#else
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
#endif
}

bool namesSameFile(const std::string& a, const std::string& b)
{
    return namesSameFile(pathFromUtf8(a), pathFromUtf8(b));
}

bool namesSameFile(const fs::path& pa, const fs::path& pb)
{
    // One look at each name answers most cases: two files that exist are one
    // when they are the same file (links and differently written names
    // included), and an existing file is never a name where nothing is.
    // Otherwise the names decide, letter by letter: where neither exists,
    // and where both do as two spellings of one name in a folder that
    // ignores letter case, which may give them two file numbers (a FAT
    // stick through FUSE).
    std::error_code ea;
    std::error_code eb;
    const fs::file_status a = fs::status(pa, ea);
    const fs::file_status b = fs::status(pb, eb);
    const bool aThere = !ea && fs::exists(a);
    const bool bThere = !eb && fs::exists(b);
    if (aThere && bThere) {
        const std::optional<FileIdentity> ia = fileIdentity(pa);
        if (ia && ia == fileIdentity(pb))
            return true;
    } else if ((aThere && b.type() == fs::file_type::not_found) || (bThere && a.type() == fs::file_type::not_found)) {
        return false;
    }
    auto normal = [](const fs::path& p) {
        std::error_code e;
        fs::path full = fs::weakly_canonical(fs::absolute(p, e), e);
        return e ? fs::absolute(p, e).lexically_normal() : full;
    };
    return sameNameOnFileSystem(normal(pa), normal(pb));
}

} // namespace rutmire::platform
