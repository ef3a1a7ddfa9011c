// `rutmire-cli inspect FILE [--json]`: lists a map file's sections as the
// system reads them, without changing anything. A pass stops once 10 bytes or
// fewer remain; those bytes are never read and are listed as such.
//
// The listing is printed as the file is read a second time, so that a file
// of millions of empty sections (a file of zeros) costs no more memory than a
// map: the first pass checks the whole file, counts its sections and measures
// the table's columns, and nothing is printed for a damaged file.

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <ios>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli.h"
#include "command.h"
#include "json_text.h"
#include "mapfile/container.h"
#include "mapfile/section_types.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace rutmire::cli {

namespace {

struct SectionInfo {
    int number = 0;
    int64_t offset = 0;
    mapfile::SectionHeader header;
    int32_t unpackedLength = 0;
};

// What one pass over the file found.
struct FileListing {
    int64_t size = 0;
    int64_t sectionCount = 0;
    // Where the bytes the pass does not read begin, and how many there are.
    int64_t endOffset = 0;
    int64_t bytesNotRead = 0;

    bool operator==(const FileListing&) const = default;
};

// A file the reader refuses before its first byte: too large to be a map.
class NotReadAsMap : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

// Reads the whole file the way a pass does, from its first byte, and hands
// each section to `each`. Throws NotReadAsMap, MapFileError for a damaged
// file and std::ios_base::failure for a read error.
template <typename Each>
FileListing readSections(std::istream& in, mapfile::SectionBuffers& buffers, Each&& each)
{
    in.clear();
    in.seekg(0);
    std::unique_ptr<mapfile::MapReader> opened;
    try {
        opened = std::make_unique<mapfile::MapReader>(in);
    } catch (const mapfile::MapFileError& e) {
        throw NotReadAsMap(e.what());
    }
    mapfile::MapReader& reader = *opened;
    FileListing listing;
    listing.size = reader.size();
    reader.readFileHeader(buffers.raw());
    while (MoreSections(reader)) {
        SectionInfo info;
        info.header = reader.readSectionHeader();
        info.number = reader.sectionNumber();
        info.offset = reader.sectionOffset();
        ReadSectionPayload(reader, info.header, buffers);
        info.unpackedLength = buffers.payloadLength;
        ++listing.sectionCount;
        each(info);
    }
    listing.endOffset = reader.position();
    listing.bytesNotRead = reader.size() - reader.position();
    return listing;
}

constexpr size_t Columns = 7;
const std::array<std::string_view, Columns> Titles{"section", "offset",  "type",    "name",
                                                   "stored",  "packing", "unpacked"};

// One row of the table as text, held in a fixed buffer: the table has a row
// for each of possibly millions of sections.
class Row {
public:
    explicit Row(const SectionInfo& s)
    {
        add(s.number);
        add(s.offset);
        add(s.header.sectionType);
        add(sectionName(s.header.sectionType));
        add(s.header.storedLength);
        if (s.header.isPacked())
            add(std::to_string(s.header.packingFlag) + " (packed)");
        else
            add(s.header.packingFlag);
        add(s.unpackedLength);
    }
    std::string_view operator[](size_t column) const { return m_cells[column]; }

private:
    void add(std::string_view text)
    {
        std::copy(text.begin(), text.end(), m_text.data() + m_used);
        m_cells[m_count++] = std::string_view(m_text.data() + m_used, text.size());
        m_used += text.size();
    }
    void add(int64_t number)
    {
        const auto [end, error] = std::to_chars(m_text.data() + m_used, m_text.data() + m_text.size(), number);
        m_cells[m_count++] =
            std::string_view(m_text.data() + m_used, static_cast<size_t>(end - (m_text.data() + m_used)));
        m_used = static_cast<size_t>(end - m_text.data());
    }

    // Seven numbers of at most 20 digits, a name and " (packed)".
    std::array<char, 256> m_text{};
    std::array<std::string_view, Columns> m_cells{};
    size_t m_count = 0;
    size_t m_used = 0;
};

class Table {
public:
    Table()
    {
        for (size_t c = 0; c < Columns; ++c)
            m_widths[c] = Titles[c].size();
    }
    template <typename Cells>
    void widen(const Cells& row)
    {
        for (size_t c = 0; c < Columns; ++c)
            m_widths[c] = std::max(m_widths[c], row[c].size());
    }
    // Numbers stand right-aligned, the name and packing columns left-aligned;
    // a line ends at its last character.
    template <typename Cells>
    void print(std::ostream& out, const Cells& row) const
    {
        std::array<char, 512> line;
        size_t used = 0;
        const auto put = [&](std::string_view text) {
            std::copy(text.begin(), text.end(), line.data() + used);
            used += text.size();
        };
        const auto pad = [&](size_t count) {
            std::fill_n(line.data() + used, count, ' ');
            used += count;
        };
        for (size_t c = 0; c < Columns; ++c) {
            if (c > 0)
                pad(2);
            const std::string_view cell = row[c];
            const size_t padding = m_widths[c] - cell.size();
            const bool left = c == 3 || c == 5;
            if (!left)
                pad(padding);
            put(cell);
            if (left)
                pad(padding);
        }
        while (used > 0 && line[used - 1] == ' ')
            --used;
        line[used++] = '\n';
        out.write(line.data(), static_cast<std::streamsize>(used));
    }

private:
    std::array<size_t, Columns> m_widths{};
};

// The second pass prints; it must find the file as the first one did.
void expectSameFile(const FileListing& first, const FileListing& second)
{
    if (!(first == second))
        throw std::runtime_error("the file changed while it was read");
}

void printTable(std::ostream& out, const std::string& file, std::istream& in, mapfile::SectionBuffers& buffers,
                const FileListing& listing, const Table& table)
{
    out << file << ": " << listing.size << " bytes, " << listing.sectionCount << " sections\n";
    out << "file header: " << mapfile::FileHeaderSize << " bytes at offset 0\n\n";
    table.print(out, Titles);
    expectSameFile(listing, readSections(in, buffers, [&](const SectionInfo& s) { table.print(out, Row(s)); }));
    out << '\n' << "bytes not read after the last section: " << listing.bytesNotRead;
    if (listing.bytesNotRead > 0)
        out << " (offset " << listing.endOffset << " to " << listing.size - 1 << ")";
    out << '\n';
}

// One object, its sections written one by one as they are read again.
void printJson(std::ostream& out, const std::string& file, std::istream& in, mapfile::SectionBuffers& buffers,
               const FileListing& listing)
{
    Json notes = Json::array();
    if (!isUtf8(file))
        notes.push_back(notUtf8Note("file"));
    const Json head{
        {"file", file}, {"size", listing.size}, {"fileHeaderSize", mapfile::FileHeaderSize}, {"notes", notes}};
    out << '{' << jsonMembers(head) << ",\"sections\":[";
    // One object, its values replaced for each section, so that millions of
    // sections cost no more than one.
    Json section{{"section", 0},      {"offset", 0},      {"type", 0},       {"name", ""},
                 {"storedLength", 0}, {"packingFlag", 0}, {"packed", false}, {"unpackedLength", 0}};
    Json& number = section["section"];
    Json& offset = section["offset"];
    Json& type = section["type"];
    Json& name = section["name"];
    Json& storedLength = section["storedLength"];
    Json& packingFlag = section["packingFlag"];
    Json& packed = section["packed"];
    Json& unpackedLength = section["unpackedLength"];
    bool first = true;
    expectSameFile(listing, readSections(in, buffers, [&](const SectionInfo& s) {
                       number = s.number;
                       offset = s.offset;
                       type = s.header.sectionType;
                       name = sectionName(s.header.sectionType);
                       storedLength = s.header.storedLength;
                       packingFlag = s.header.packingFlag;
                       packed = s.header.isPacked();
                       unpackedLength = s.unpackedLength;
                       out << (first ? "" : ",") << jsonText(section);
                       first = false;
                   }));
    const Json tail{{"endOffset", listing.endOffset}, {"bytesNotRead", listing.bytesNotRead}};
    out << "]," << jsonMembers(tail) << "}\n";
}

int inspect(const std::string& file, bool json, std::ostream& out, std::ostream& err)
{
    const std::filesystem::path path = platform::pathFromUtf8(file);
    if (platform::nameKind(path) == platform::NameKind::Folder) {
        err << "inspect: " << file << " is a folder, not a map file\n";
        return ExitFailed;
    }
    std::unique_ptr<std::istream> in;
    try {
        in = platform::openRegularFile(path);
    } catch (const platform::FileError& e) {
        err << "inspect: cannot open " << file << ": " << e.what() << '\n';
        return ExitFailed;
    }
    auto buffers = std::make_unique<mapfile::SectionBuffers>();
    Table table;
    FileListing listing;
    try {
        listing = readSections(*in, *buffers, [&](const SectionInfo& s) {
            if (!json)
                table.widen(Row(s));
        });
    } catch (const NotReadAsMap& e) {
        err << "inspect: cannot read " << file << " as a map: " << e.what() << '\n';
        return ExitFailed;
    } catch (const mapfile::MapFileError& e) {
        err << "inspect: " << file << " is damaged: " << e.what() << '\n';
        return ExitFailed;
    } catch (const std::exception& e) {
        err << "inspect: cannot read " << file << ": " << e.what() << '\n';
        return ExitFailed;
    }
    try {
        if (json)
            printJson(out, file, *in, *buffers, listing);
        else
            printTable(out, file, *in, *buffers, listing, table);
    } catch (const std::exception& e) {
        err << "inspect: cannot read " << file << " again: " << e.what() << '\n';
        return ExitFailed;
    }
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
