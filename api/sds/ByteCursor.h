// Little-endian reads and writes over a byte buffer that never run past its
// end: a get or put beyond it does nothing, yields 0 and leaves the cursor
// failed, so a caller checks Ok() once after a run of fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Reader whose failure is sticky: once a get falls short, Fits refuses every later one, so a chain
// of gets after a failure yields zeros and leaves the position unchanged.
class CByteReader {
public:
    CByteReader(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    // Returns itself so a move and a get can be chained, as in r.At(24).U16(). An offset equal to
    // the size is allowed; a larger one fails the reader.
    CByteReader& At(std::size_t offset)
    {
        if (offset > m_size)
            m_ok = false;
        else
            m_pos = offset;
        return *this;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Take(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Take(4)); }
    // Returns false on a short copy and leaves out unwritten, where the payload reader zeroes it
    // instead.
    bool Bytes(void* out, std::size_t n)
    {
        if (!Fits(n))
            return false;
        std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    bool Ok() const { return m_ok; }
    std::size_t Size() const { return m_size; }
    std::size_t Remaining() const { return m_size - m_pos; }

private:
    bool Fits(std::size_t n)
    {
        // The room is checked as n against size minus position, which cannot wrap because the
        // position never passes the size.
        if (!m_ok || n > m_size - m_pos) {
            m_ok = false;
            return false;
        }
        return true;
    }
    std::uint64_t Take(std::size_t n)
    {
        if (!Fits(n))
            return 0;
        std::uint64_t v = 0;
        // Least significant byte first: 78 56 34 12 gives 0x12345678.
        for (std::size_t i = 0; i < n; ++i)
            v |= static_cast<std::uint64_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += n;
        return v;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// Writer with the same sticky failure. Every put returns the writer, so a caller can chain
// w.At(36).U8(p).U16(b) and check Ok() once.
class CByteWriter {
public:
    CByteWriter(std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    CByteWriter& At(std::size_t offset)
    {
        if (offset > m_size)
            m_ok = false;
        else
            m_pos = offset;
        return *this;
    }
    CByteWriter& U8(std::uint8_t v) { return Put(v, 1); }
    CByteWriter& U16(std::uint16_t v) { return Put(v, 2); }
    CByteWriter& U32(std::uint32_t v) { return Put(v, 4); }
    CByteWriter& U64(std::uint64_t v) { return Put(v, 8); }
    CByteWriter& Bytes(const void* in, std::size_t n)
    {
        if (Fits(n)) {
            std::memcpy(m_data + m_pos, in, n);
            m_pos += n;
        }
        return *this;
    }
    bool Ok() const { return m_ok; }
    std::size_t Position() const { return m_pos; }

private:
    bool Fits(std::size_t n)
    {
        if (!m_ok || n > m_size - m_pos) {
            m_ok = false;
            return false;
        }
        return true;
    }
    CByteWriter& Put(std::uint64_t v, std::size_t n)
    {
        if (Fits(n)) {
            for (std::size_t i = 0; i < n; ++i)
                m_data[m_pos + i] = static_cast<std::uint8_t>(v >> (8 * i));
            m_pos += n;
        }
        return *this;
    }

    std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};
