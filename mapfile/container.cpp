#include "container.h"

#include <cstring>
#include <ios>

namespace rutmire::mapfile {

// Left uninitialised: the bytes beyond a section's length are never read,
// and untouched pages of the 640 KiB cost nothing. Most maps use a fraction
// of the raw buffer, whose sections are mostly stored packed.
SectionBuffers::SectionBuffers() : m_raw(new uint8_t[BufferSize]), m_payload(new uint8_t[BufferSize]) {}

MapReader::MapReader(std::istream& in) : m_in(in)
{
    const auto start = m_in.tellg();
    m_in.seekg(0, std::ios::end);
    const auto end = m_in.tellg();
    m_in.seekg(start);
    if (start < 0 || end < 0 || !m_in)
        throw MapFileError("the size of the map file cannot be determined");
    m_position = static_cast<int64_t>(start);
    m_size = static_cast<int64_t>(end);
    if (m_size > MaxMapFileSize)
        throw MapFileTooLarge("the file holds " + std::to_string(m_size) + " bytes, more than the " +
                              std::to_string(MaxMapFileSize) + " (64 MiB) of the largest file read as a map");
}

void MapReader::fail(const std::string& fault) const
{
    throw MapFileError("section " + std::to_string(m_sectionNumber) + " at offset " + std::to_string(m_sectionOffset) +
                       ": " + fault);
}

void MapReader::readExactly(uint8_t* into, int64_t count)
{
    m_in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    if (m_in.gcount() != count) {
        if (m_in.bad())
            throw std::ios_base::failure("read error");
        throw MapFileError("the map file ended while being read (at offset " +
                           std::to_string(m_position + m_in.gcount()) + ")");
    }
    m_position += count;
}

void MapReader::readFileHeader(uint8_t* into)
{
    if (m_size - m_position < FileHeaderSize)
        throw MapFileError("file header at offset " + std::to_string(m_position) + ": the file holds " +
                           std::to_string(m_size) + " bytes, fewer than the 20 of a file header");
    readExactly(into, FileHeaderSize);
}

SectionHeader MapReader::readSectionHeader()
{
    ++m_sectionNumber;
    m_sectionOffset = m_position;
    const int64_t left = m_size - m_position;
    if (left < SectionHeaderSize)
        fail("the file ends inside the section header (12 bytes needed, " + std::to_string(left) + " left)");
    uint8_t bytes[SectionHeaderSize];
    readExactly(bytes, SectionHeaderSize);
    SectionHeader header;
    header.sectionType = readInt32(bytes);
    header.storedLength = readInt32(bytes + 4);
    header.packingFlag = static_cast<uint32_t>(readInt32(bytes + 8));
    return header;
}

void MapReader::readPayloadBytes(uint8_t* into, int32_t count)
{
    const int64_t left = m_size - m_position;
    if (left < count)
        fail("the file ends inside the payload (stored length " + std::to_string(count) + ", " + std::to_string(left) +
             " bytes left)");
    readExactly(into, count);
}

void MapFileBytes::reserve(size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    // Default-initialised: a file's bytes are read over the room at once.
    m_room.reset(new uint8_t[capacity]);
    m_capacity = capacity;
    m_size = 0;
}

uint8_t* MapFileBytes::resize(size_t size)
{
    reserve(size);
    m_size = size;
    return m_room.get();
}

namespace {

// `room(n)` gives the place for the file's n bytes.
template <class Room>
void readWholeMapFile(std::istream& in, Room room)
{
    in.seekg(0, std::ios::beg);
    const MapReader sized(in);
    const int64_t count = sized.size() - sized.position();
    uint8_t* const into = room(static_cast<size_t>(count));
    in.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    if (in.gcount() != count) {
        if (in.bad())
            throw std::ios_base::failure("read error");
        throw MapFileError("the map file ended while being read (at offset " + std::to_string(in.gcount()) + ")");
    }
}

} // namespace

void ReadWholeMapFile(std::istream& in, MapFileBytes& into)
{
    readWholeMapFile(in, [&](size_t size) { return into.resize(size); });
}

void ReadWholeMapFile(std::istream& in, std::vector<uint8_t>& into)
{
    readWholeMapFile(in, [&](size_t size) {
        into.resize(size);
        return into.data();
    });
}

bool MoreSections(const MapReader& in) { return in.position() < in.size() - EndSlack; }

namespace {

void checkStoredLength(const MapReader& in, int32_t stored)
{
    if (stored < 0)
        in.fail("stored length " + std::to_string(stored) + " is negative");
    if (stored > BufferSize)
        in.fail("stored length " + std::to_string(stored) + " is more than " + std::to_string(BufferSize));
}

} // namespace

void ReadSectionPayload(MapReader& in, const SectionHeader& header, SectionBuffers& buffers)
{
    const int32_t stored = header.storedLength;
    checkStoredLength(in, stored);

    if (!header.isPacked()) {
        in.readPayloadBytes(buffers.payload(), stored);
        buffers.payloadLength = stored;
        std::memcpy(buffers.raw(), buffers.payload(), static_cast<size_t>(stored));
        return;
    }
    in.readPayloadBytes(buffers.raw(), stored);
    buffers.payloadLength = UnpackRuns(in, stored, buffers);
}

namespace {

// The groups of a packed payload, walked once. With Writing, each group's
// bytes are put into `out`; without, only the lengths are followed, which is
// how a section that no one looks into is checked. Both find the same faults
// at the same bytes, so a damaged file gives the same error either way.
template <bool Writing>
int32_t walkRuns(const uint8_t* packed, int32_t storedLength, uint8_t* out, int32_t capacity, std::string* fault)
{
    auto damaged = [&](std::string what) {
        if (fault)
            *fault = std::move(what);
        return -1;
    };
    if (storedLength <= 0)
        return damaged("packed section with stored length " + std::to_string(storedLength));

    // Most groups of the game's packed layers are short: literals of one or
    // two bytes, repeats of a few dozen. Away from the end of the stored
    // bytes and of the room, a group of up to ShortGroup bytes is moved as a
    // whole ShortGroup block, which spares a call and its branches on the
    // length. The bytes it puts past the group's end are overwritten by the
    // groups that follow: at least LookAhead stored bytes are left, and they
    // unpack to at least half as many bytes, so the result, and whatever lies
    // past it, is the same as moving each group's own bytes.
    constexpr int32_t ShortGroup = 16;
    constexpr int32_t LookAhead = 2 * ShortGroup;

    int32_t r = 0;
    int32_t w = 0;
    while (r < storedLength) {
        const uint8_t c = packed[r++];
        if (c <= 127) {
            const int32_t n = c == 0 ? 256 : c;
            if (n > storedLength - r)
                return damaged("literal group at byte " + std::to_string(r - 1) + " reads past the stored length " +
                               std::to_string(storedLength));
            if (n > capacity - w)
                return damaged("unpacked length is more than " + std::to_string(capacity));
            if constexpr (Writing) {
                if (n <= ShortGroup && storedLength - r - n >= LookAhead && capacity - w >= ShortGroup)
                    std::memcpy(out + w, packed + r, ShortGroup);
                else
                    std::memcpy(out + w, packed + r, static_cast<size_t>(n));
            }
            r += n;
            w += n;
        } else {
            const int32_t n = c == 128 ? 256 : c - 128;
            if (r >= storedLength)
                return damaged("repeat group at byte " + std::to_string(r - 1) + " reads past the stored length " +
                               std::to_string(storedLength));
            if (n > capacity - w)
                return damaged("unpacked length is more than " + std::to_string(capacity));
            if constexpr (Writing) {
                if (n <= ShortGroup && storedLength - r - 1 >= LookAhead && capacity - w >= ShortGroup)
                    std::memset(out + w, packed[r], ShortGroup);
                else
                    std::memset(out + w, packed[r], static_cast<size_t>(n));
            }
            r += 1;
            w += n;
        }
    }
    return w;
}

} // namespace

int32_t UnpackRuns(const uint8_t* packed, int32_t storedLength, uint8_t* out, int32_t capacity, std::string* fault)
{
    return walkRuns<true>(packed, storedLength, out, capacity, fault);
}

int32_t UnpackedLength(const uint8_t* packed, int32_t storedLength, int32_t capacity, std::string* fault)
{
    return walkRuns<false>(packed, storedLength, nullptr, capacity, fault);
}

void ReadSectionStored(MapReader& in, const SectionHeader& header, SectionBuffers& buffers)
{
    const int32_t stored = header.storedLength;
    checkStoredLength(in, stored);
    in.readPayloadBytes(buffers.raw(), stored);
    if (!header.isPacked()) {
        buffers.payloadLength = stored;
        return;
    }
    std::string fault;
    const int32_t length = UnpackedLength(buffers.raw(), stored, BufferSize, &fault);
    if (length < 0)
        in.fail(fault);
    buffers.payloadLength = length;
}

int32_t UnpackRuns(const MapReader& in, int32_t storedLength, SectionBuffers& buffers)
{
    std::string fault;
    const int32_t produced = UnpackRuns(buffers.raw(), storedLength, buffers.payload(), BufferSize, &fault);
    if (produced < 0)
        in.fail(fault);
    return produced;
}

void WriteSection(std::ostream& out, const SectionHeader& header, bool changed, const SectionBuffers& buffers)
{
    uint8_t bytes[SectionHeaderSize];
    writeInt32(bytes, header.sectionType);
    const uint8_t* data;
    int32_t length;
    if (changed) {
        length = buffers.payloadLength;
        writeInt32(bytes + 4, length);
        writeInt32(bytes + 8, 0);
        data = buffers.payload();
    } else {
        length = header.storedLength;
        writeInt32(bytes + 4, length);
        writeInt32(bytes + 8, static_cast<int32_t>(header.packingFlag));
        data = buffers.raw();
    }
    out.write(reinterpret_cast<const char*>(bytes), SectionHeaderSize);
    out.write(reinterpret_cast<const char*>(data), length);
    if (!out)
        throw std::ios_base::failure("write error");
}

} // namespace rutmire::mapfile
