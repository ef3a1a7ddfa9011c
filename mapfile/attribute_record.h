// The 20-byte attribute record of section type 8, one per hex, and the named
// bits and fields the tasks read and write. Bits are OR-ed in or cleared one
// by one; every other bit of a byte stays as it was.
#pragma once

#include <cstdint>

#include "container.h"
#include "section_types.h"

namespace rutmire::mapfile {

namespace Attr {
// byte 0
constexpr uint8_t LiftMark = 0x02;
constexpr uint8_t Trees = 0x04;
constexpr uint8_t Water0 = 0x08;
constexpr uint8_t SecondaryRoad = 0x40;
constexpr uint8_t Occupied0 = 0xC0; // SecondaryRoad and the unnamed 0x80
// byte 1
constexpr uint8_t Mud = 0x04;
constexpr uint8_t Water1 = 0x08;
constexpr uint8_t Rough = 0x10;
// byte 2
constexpr uint8_t Occupied2 = 0x01;
constexpr uint8_t Impassable = 0x04;
constexpr uint8_t Water2 = 0x10;
// byte 3
constexpr uint8_t Trail = 0x02;
constexpr uint8_t BocageAndWall = 0x05; // always set together
} // namespace Attr

// A view of one record; it owns nothing.
class AttributeRecord {
public:
    explicit AttributeRecord(uint8_t* bytes) : m_bytes(bytes) {}

    uint8_t* bytes() const { return m_bytes; }
    uint8_t byte(int i) const { return m_bytes[i]; }

    // No attribute bit at all in bytes 0 to 3.
    bool isClearHex() const { return (m_bytes[0] | m_bytes[1] | m_bytes[2] | m_bytes[3]) == 0; }
    bool hasOccupiedBits() const { return (m_bytes[0] & Attr::Occupied0) != 0 || (m_bytes[2] & Attr::Occupied2) != 0; }

    bool hasLiftMark() const { return (m_bytes[0] & Attr::LiftMark) != 0; }
    bool hasTrees() const { return (m_bytes[0] & Attr::Trees) != 0; }
    void setTrees() { m_bytes[0] |= Attr::Trees; }
    void clearTrees() { m_bytes[0] &= static_cast<uint8_t>(~Attr::Trees); }
    bool hasSecondaryRoad() const { return (m_bytes[0] & Attr::SecondaryRoad) != 0; }
    void clearSecondaryRoad() { m_bytes[0] &= static_cast<uint8_t>(~Attr::SecondaryRoad); }

    bool hasMud() const { return (m_bytes[1] & Attr::Mud) != 0; }
    void setMud() { m_bytes[1] |= Attr::Mud; }
    void clearMud() { m_bytes[1] &= static_cast<uint8_t>(~Attr::Mud); }
    bool hasRough() const { return (m_bytes[1] & Attr::Rough) != 0; }
    void setRough() { m_bytes[1] |= Attr::Rough; }

    bool hasImpassable() const { return (m_bytes[2] & Attr::Impassable) != 0; }
    void setImpassable() { m_bytes[2] |= Attr::Impassable; }

    bool hasTrail() const { return (m_bytes[3] & Attr::Trail) != 0; }
    void setTrail() { m_bytes[3] |= Attr::Trail; }
    bool hasBocageAndWall() const { return (m_bytes[3] & Attr::BocageAndWall) == Attr::BocageAndWall; }
    void setBocageAndWall() { m_bytes[3] |= Attr::BocageAndWall; }

    // Any of the three water bits (byte 0 0x08, byte 1 0x08, byte 2 0x10).
    bool hasWaterBits() const
    {
        return (m_bytes[0] & Attr::Water0) != 0 || (m_bytes[1] & Attr::Water1) != 0 || (m_bytes[2] & Attr::Water2) != 0;
    }
    void clearWaterBits()
    {
        m_bytes[0] &= static_cast<uint8_t>(~Attr::Water0);
        m_bytes[1] &= static_cast<uint8_t>(~Attr::Water1);
        m_bytes[2] &= static_cast<uint8_t>(~Attr::Water2);
    }

    // The game stores elevations as signed 16-bit metres.
    int16_t elevation() const { return readInt16(m_bytes + 4); }
    void setElevation(int16_t metres) { writeInt16(m_bytes + 4, metres); }
    int16_t coverHeight() const { return readInt16(m_bytes + 6); }
    // Tree height is written to the low byte alone; the high byte is kept.
    void setCoverHeightLowByte(uint8_t value) { m_bytes[6] = value; }
    uint8_t treeDensity() const { return m_bytes[8]; }
    void setTreeDensity(uint8_t value) { m_bytes[8] = value; }
    uint8_t smokeLevel() const { return m_bytes[9]; }
    void setSmokeLevel(uint8_t value) { m_bytes[9] = value; }

private:
    uint8_t* m_bytes;
};

// The records of a whole section type 8 payload.
class AttributeLayer {
public:
    explicit AttributeLayer(uint8_t* payload) : m_bytes(payload) {}
    AttributeRecord record(int hex) const { return AttributeRecord(m_bytes + AttributeRecordBytes * hex); }

private:
    uint8_t* m_bytes;
};

} // namespace rutmire::mapfile
