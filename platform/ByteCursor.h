// A cursor over a byte buffer with typed little-endian get and put, the one way
// gateway payloads and file records are read and written.
//
// An access that would run past the end is refused: nothing is read or
// written, the position stays, the getter returns 0 and the cursor remembers
// the failure. A handler therefore reads a whole sequence of fields and asks
// Failed() once at the end.
//
//   CByteReader in(payload, length);
//   const std::uint16_t mcc = in.GetU16();
//   in.Skip(2);
//   const std::uint32_t ssi = in.GetU32();
//   if (in.Failed()) return;   // truncated payload
//
// CByteCursor writes (and reads) mutable bytes; CByteReader only reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename Byte> class CBasicByteCursor {
    static_assert(std::is_same_v<std::remove_const_t<Byte>, std::uint8_t>);
    static constexpr bool kWritable = !std::is_const_v<Byte>;

public:
    CBasicByteCursor() = default;
    CBasicByteCursor(Byte* data, std::size_t size)
        : m_data(data)
        , m_size(data == nullptr ? 0 : size)
    {
    }

    // A read cursor may be made from a write cursor, never the reverse.
    template <typename Other, typename = std::enable_if_t<!kWritable && !std::is_same_v<Other, Byte>>>
    CBasicByteCursor(const CBasicByteCursor<Other>& other)
        : m_data(other.Data())
        , m_size(other.Size())
        , m_position(other.Position())
        , m_failed(other.Failed())
    {
    }

    std::size_t Size() const { return m_size; }
    std::size_t Position() const { return m_position; }
    std::size_t Remaining() const { return m_size - m_position; }
    bool Failed() const { return m_failed; }
    Byte* Data() const { return m_data; }

    // Moves to an absolute offset; the end itself is a valid position.
    bool Seek(std::size_t offset)
    {
        if (offset > m_size)
            return Refuse();
        m_position = offset;
        return true;
    }

    bool Skip(std::size_t count)
    {
        if (!Fits(count))
            return Refuse();
        m_position += count;
        return true;
    }

    // The next count bytes as a cursor of their own; this cursor moves past
    // them. A sub-cursor that does not fit is empty and already failed.
    CBasicByteCursor Take(std::size_t count)
    {
        if (!Fits(count)) {
            Refuse();
            CBasicByteCursor failed;
            failed.m_failed = true;
            return failed;
        }
        CBasicByteCursor part(m_data + m_position, count);
        m_position += count;
        return part;
    }

    std::uint8_t GetU8() { return static_cast<std::uint8_t>(GetLittleEndian(1)); }
    std::uint16_t GetU16() { return static_cast<std::uint16_t>(GetLittleEndian(2)); }
    std::uint32_t GetU32() { return static_cast<std::uint32_t>(GetLittleEndian(4)); }

    bool GetBytes(void* out, std::size_t count)
    {
        if (!Fits(count))
            return Refuse();
        if (count != 0)
            std::memcpy(out, m_data + m_position, count);
        m_position += count;
        return true;
    }

    template <bool W = kWritable, typename = std::enable_if_t<W>> bool PutU8(std::uint8_t value)
    {
        return PutLittleEndian(value, 1);
    }
    template <bool W = kWritable, typename = std::enable_if_t<W>> bool PutU16(std::uint16_t value)
    {
        return PutLittleEndian(value, 2);
    }
    template <bool W = kWritable, typename = std::enable_if_t<W>> bool PutU32(std::uint32_t value)
    {
        return PutLittleEndian(value, 4);
    }

    template <bool W = kWritable, typename = std::enable_if_t<W>> bool PutBytes(const void* bytes, std::size_t count)
    {
        if (!Fits(count))
            return Refuse();
        if (count != 0)
            std::memcpy(m_data + m_position, bytes, count);
        m_position += count;
        return true;
    }

    template <bool W = kWritable, typename = std::enable_if_t<W>> bool PutZeros(std::size_t count)
    {
        if (!Fits(count))
            return Refuse();
        if (count != 0)
            std::memset(m_data + m_position, 0, count);
        m_position += count;
        return true;
    }

private:
    bool Fits(std::size_t count) const { return count <= m_size - m_position; }

    bool Refuse()
    {
        m_failed = true;
        return false;
    }

    std::uint32_t GetLittleEndian(std::size_t width)
    {
        if (!Fits(width)) {
            Refuse();
            return 0;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < width; ++i)
            value |= static_cast<std::uint32_t>(m_data[m_position + i]) << (8 * i);
        m_position += width;
        return value;
    }

    bool PutLittleEndian(std::uint32_t value, std::size_t width)
    {
        if (!Fits(width))
            return Refuse();
        for (std::size_t i = 0; i < width; ++i)
            m_data[m_position + i] = static_cast<std::uint8_t>(value >> (8 * i));
        m_position += width;
        return true;
    }

    Byte* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_position = 0;
    bool m_failed = false;
};

using CByteCursor = CBasicByteCursor<std::uint8_t>;
using CByteReader = CBasicByteCursor<const std::uint8_t>;
