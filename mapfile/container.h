// The map file container: a 20-byte file header followed by sections, each a
// 12-byte section header and its stored bytes, optionally run-length packed.
// This is the only code that reads or writes map file bytes.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace rutmire::mapfile {

constexpr int32_t FileHeaderSize = 20;
constexpr int32_t SectionHeaderSize = 12;
// Both working buffers hold 640 KiB; no section may store or unpack to more.
constexpr int32_t BufferSize = 655360;
// A pass stops once 10 bytes or fewer remain after the last section read.
constexpr int64_t EndSlack = 10;
// The largest file read as a map: 64 MiB. A whole map, every section
// unpacked, takes about 1.3 MB, and a section at most 640 KiB, so no map comes
// near it; anything larger is refused before its first section.
constexpr int64_t MaxMapFileSize = 64 * 1024 * 1024;

// Raised for a damaged map file; the message names the section, its file
// offset and the fault, e.g. "section 7 at offset 482110: stored length
// 900000 is more than 655360".
class MapFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised before the first section for a file larger than any map.
class MapFileTooLarge : public MapFileError {
public:
    using MapFileError::MapFileError;
};

struct SectionHeader {
    int32_t sectionType = 0;
    int32_t storedLength = 0;
    uint32_t packingFlag = 0;

    // Only bit 0 of the packing word means anything; the others are carried.
    bool isPacked() const { return (packingFlag & 1u) != 0; }
};

// The two section buffers, allocated once for the life of the program and
// reused by every section of every pass.
//  raw:     the bytes exactly as stored (packed or not), so an unchanged
//           section can always be written back from here;
//  payload: the unpacked payload the tasks change in place.
class SectionBuffers {
public:
    SectionBuffers();

    uint8_t* raw() { return m_raw.get(); }
    const uint8_t* raw() const { return m_raw.get(); }
    uint8_t* payload() { return m_payload.get(); }
    const uint8_t* payload() const { return m_payload.get(); }

    int32_t payloadLength = 0;

private:
    std::unique_ptr<uint8_t[]> m_raw;
    std::unique_ptr<uint8_t[]> m_payload;
};

// Sequential reader over one map file (or any seekable stream). It knows the
// stream's size, so it never asks for bytes beyond the end, and it counts
// sections so that errors can name them (the first section is number 1).
class MapReader {
public:
    // Throws MapFileError when the size of the stream cannot be determined,
    // MapFileTooLarge when it is more than MaxMapFileSize.
    explicit MapReader(std::istream& in);

    int64_t size() const { return m_size; }
    int64_t position() const { return m_position; }
    // Number of the section whose header was read last (0 before the first).
    int sectionNumber() const { return m_sectionNumber; }
    // File offset of the header of the section read last.
    int64_t sectionOffset() const { return m_sectionOffset; }

    // Reads the 20-byte file header into `into`. Throws MapFileError on a
    // file shorter than the header, std::ios_base::failure on a read error.
    void readFileHeader(uint8_t* into);
    // Reads the next 12-byte section header. Throws as readFileHeader.
    SectionHeader readSectionHeader();
    // Reads exactly `count` bytes of the current section's payload.
    void readPayloadBytes(uint8_t* into, int32_t count);

    [[noreturn]] void fail(const std::string& fault) const;

private:
    void readExactly(uint8_t* into, int64_t count);

    std::istream& m_in;
    int64_t m_size = 0;
    int64_t m_position = 0;
    int m_sectionNumber = 0;
    int64_t m_sectionOffset = 0;
};

// A whole map file's bytes in memory. Its room is kept from one file to the
// next and is not cleared in between (the bytes are read over it at once),
// so a program that reads map after map allocates it once.
class MapFileBytes {
public:
    // Room for `capacity` bytes, allocated now and left untouched.
    void reserve(size_t capacity);
    // Room for exactly `size` bytes, whatever they held; the old ones go.
    uint8_t* resize(size_t size);
    std::span<const uint8_t> bytes() const { return {m_room.get(), m_size}; }

private:
    std::unique_ptr<uint8_t[]> m_room;
    size_t m_capacity = 0;
    size_t m_size = 0;
};

// Reads the whole of a map file from its start into `into`, so that every
// pass over the map reads the same bytes however the file changes meanwhile.
// Throws as MapReader's constructor does, before any byte is read, for a
// stream whose size is unknown or more than MaxMapFileSize;
// std::ios_base::failure on a read error; MapFileError when the file ends
// before the size it had when it was opened.
void ReadWholeMapFile(std::istream& in, MapFileBytes& into);
void ReadWholeMapFile(std::istream& in, std::vector<uint8_t>& into);

// True while more than 10 bytes remain after the current position.
bool MoreSections(const MapReader& in);

// Reads the stored bytes of the section whose header was just read and leaves
// the unpacked payload in buffers.payload() / payloadLength; buffers.raw()
// holds the bytes as stored. Throws MapFileError for a negative or oversized
// stored length, a file that ends inside the payload, or damaged packing.
void ReadSectionPayload(MapReader& in, const SectionHeader& header, SectionBuffers& buffers);

// As ReadSectionPayload for a section no one looks into: the stored bytes
// are read into buffers.raw() and their packing is checked, with the same
// errors as ReadSectionPayload gives, but nothing is unpacked, so
// buffers.payload() holds nothing of this section. payloadLength is the
// length it unpacks to.
void ReadSectionStored(MapReader& in, const SectionHeader& header, SectionBuffers& buffers);

// Decodes `storedLength` packed bytes of buffers.raw() into buffers.payload()
// and returns the number of bytes produced. Throws MapFileError (through
// `in`, for the section's name) when a group would read past the stored bytes
// or write past the payload buffer, or when there are no stored bytes at all.
int32_t UnpackRuns(const MapReader& in, int32_t storedLength, SectionBuffers& buffers);

// The decoding itself over plain memory; returns -1 for damaged packing and
// fills `fault` with what is wrong. Never reads past `storedLength` bytes of
// `packed` nor writes past `capacity` bytes of `out`.
int32_t UnpackRuns(const uint8_t* packed, int32_t storedLength, uint8_t* out, int32_t capacity, std::string* fault);

// The number of bytes `storedLength` packed bytes unpack to, or -1 with
// `fault` filled as UnpackRuns would for damaged packing; nothing is written.
int32_t UnpackedLength(const uint8_t* packed, int32_t storedLength, int32_t capacity, std::string* fault);

// Writes one section: unchanged, its header and raw bytes exactly as read;
// changed, the section type, the payload length, packing word 0 and the
// unpacked payload. Throws std::ios_base::failure when the stream fails.
void WriteSection(std::ostream& out, const SectionHeader& header, bool changed, const SectionBuffers& buffers);

// Little-endian helpers shared by the layouts and the tools.
inline int32_t readInt32(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
inline void writeInt32(uint8_t* p, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline int16_t readInt16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }
inline void writeInt16(uint8_t* p, int16_t value)
{
    const auto v = static_cast<uint16_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

} // namespace rutmire::mapfile
