// The files a command reads and writes by name: where a link leads, and
// which names a picture may not take.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rutmire::cli {

// Whether `name` ends in ".png", any letter case.
bool isPngName(const std::string& name);

// A map or title file that a command reads or writes, and what it is to
// the command ("input map", "title file of the map").
struct NamedFile {
    std::string role;
    std::string name;
};

// The name and, where it is a symbolic link, every name the link leads to:
// a link to a file not there yet (the title file a run is about to write)
// shows as no file at all.
std::vector<std::string> namesLeadingOn(const std::string& name);

// Why a picture may not be written to `picture`, or nullopt: it is one of
// `files` (by file identity: links, and letter case where the file system
// ignores it), or a folder, or it exists and `force` is not given.
std::optional<std::string> pictureRefusal(const std::string& picture, const std::vector<NamedFile>& files, bool force);

} // namespace rutmire::cli
