// `rutmire-cli inspect FILE [--json]`: lists a map file's sections as the
// system reads them, without changing anything. A pass stops once 10 bytes or
// fewer remain; those bytes are never read and are listed as such.

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <ios>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "cli.h"
#include "mapfile/container.h"
#include "mapfile/section_types.h"
#include "platform/paths.h"

namespace rutmire::cli {

namespace {

struct SectionInfo {
    int number = 0;
    int64_t offset = 0;
    mapfile::SectionHeader header;
    int32_t unpackedLength = 0;
};

struct FileListing {
    int64_t size = 0;
    std::vector<SectionInfo> sections;
    // Where the bytes the pass does not read begin, and how many there are.
    int64_t endOffset = 0;
    int64_t bytesNotRead = 0;
};

// What a designer calls each section the tasks know.
std::string_view sectionName(int32_t type)
{
    using namespace mapfile::SectionType;
    switch (type) {
    case BaseLayer: return "base layer";
    case Layer3: return "layer 3";
    case Layer4: return "layer 4";
    case Layer5: return "layer 5";
    case TreeLayer: return "tree layer";
    case SmokeLayer: return "smoke layer";
    case AttributeRecords: return "attributes";
    case ImageLists: return "image lists";
    case HexCodes: return "hex codes";
    case Scenario: return "scenario";
    default: return "";
    }
}

// Reads the whole file the way a pass does. Throws MapFileError for a damaged
// file and std::ios_base::failure for a read error.
FileListing listSections(std::istream& in)
{
    mapfile::MapReader reader(in);
    auto buffers = std::make_unique<mapfile::SectionBuffers>();
    FileListing listing;
    listing.size = reader.size();
    reader.readFileHeader(buffers->raw());
    while (MoreSections(reader)) {
        SectionInfo info;
        info.header = reader.readSectionHeader();
        info.number = reader.sectionNumber();
        info.offset = reader.sectionOffset();
        ReadSectionPayload(reader, info.header, *buffers);
        info.unpackedLength = buffers->payloadLength;
        listing.sections.push_back(info);
    }
    listing.endOffset = reader.position();
    listing.bytesNotRead = reader.size() - reader.position();
    return listing;
}

std::string packingText(uint32_t flag)
{
    std::string text = std::to_string(flag);
    if ((flag & 1u) != 0)
        text += " (packed)";
    return text;
}

void printTable(std::ostream& out, const std::string& file, const FileListing& listing)
{
    out << file << ": " << listing.size << " bytes, " << listing.sections.size() << " sections\n";
    out << "file header: " << mapfile::FileHeaderSize << " bytes at offset 0\n\n";

    const std::vector<std::string> titles{"section", "offset", "type", "name", "stored", "packing", "unpacked"};
    std::vector<std::vector<std::string>> rows;
    for (const SectionInfo& s : listing.sections)
        rows.push_back({std::to_string(s.number), std::to_string(s.offset), std::to_string(s.header.sectionType),
                        std::string(sectionName(s.header.sectionType)), std::to_string(s.header.storedLength),
                        packingText(s.header.packingFlag), std::to_string(s.unpackedLength)});
    std::vector<size_t> widths;
    for (const std::string& title : titles)
        widths.push_back(title.size());
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    // Numbers stand right-aligned, the name and packing columns left-aligned.
    auto leftAligned = [](size_t column) { return column == 3 || column == 5; };
    auto printRow = [&](const std::vector<std::string>& row) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0)
                line += "  ";
            const std::string pad(widths[c] - row[c].size(), ' ');
            line += leftAligned(c) ? row[c] + pad : pad + row[c];
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    };
    printRow(titles);
    for (const auto& row : rows)
        printRow(row);

    out << '\n' << "bytes not read after the last section: " << listing.bytesNotRead;
    if (listing.bytesNotRead > 0)
        out << " (offset " << listing.endOffset << " to " << listing.size - 1 << ")";
    out << '\n';
}

void printJson(std::ostream& out, const std::string& file, const FileListing& listing)
{
    out << "{\"file\":";
    writeJsonString(out, file);
    out << ",\"size\":" << listing.size << ",\"fileHeaderSize\":" << mapfile::FileHeaderSize << ",\"sections\":[";
    for (size_t i = 0; i < listing.sections.size(); ++i) {
        const SectionInfo& s = listing.sections[i];
        if (i > 0)
            out << ',';
        out << "{\"section\":" << s.number << ",\"offset\":" << s.offset << ",\"type\":" << s.header.sectionType
            << ",\"name\":";
        writeJsonString(out, sectionName(s.header.sectionType));
        out << ",\"storedLength\":" << s.header.storedLength << ",\"packingFlag\":" << s.header.packingFlag
            << ",\"packed\":" << (s.header.isPacked() ? "true" : "false") << ",\"unpackedLength\":" << s.unpackedLength
            << '}';
    }
    out << "],\"endOffset\":" << listing.endOffset << ",\"bytesNotRead\":" << listing.bytesNotRead << "}\n";
}

int inspect(const std::string& file, bool json, std::ostream& out, std::ostream& err)
{
    const std::filesystem::path path = platform::pathFromUtf8(file);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        err << "inspect: " << file << " is a folder, not a map file\n";
        return ExitFailed;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        err << "inspect: cannot open " << file << '\n';
        return ExitFailed;
    }
    FileListing listing;
    try {
        listing = listSections(in);
    } catch (const mapfile::MapFileError& e) {
        err << "inspect: " << file << " is damaged: " << e.what() << '\n';
        return ExitFailed;
    } catch (const std::exception& e) {
        err << "inspect: cannot read " << file << ": " << e.what() << '\n';
        return ExitFailed;
    }
    if (json)
        printJson(out, file, listing);
    else
        printTable(out, file, listing);
    return ExitDone;
}

struct InspectArguments {
    std::string file;
    bool json = false;
};

} // namespace

Command addInspectCommand(CLI::App& app)
{
    auto arguments = std::make_shared<InspectArguments>();
    Command command;
    command.subcommand = app.add_subcommand("inspect", "List the sections of a map file as they are read");
    command.subcommand->add_option("file", arguments->file, "map file (.dat)")->required();
    command.subcommand->add_flag("--json", arguments->json, "print one JSON object instead of a table");
    command.run = [arguments](std::ostream& out, std::ostream& err) {
        return inspect(arguments->file, arguments->json, out, err);
    };
    return command;
}

} // namespace rutmire::cli
