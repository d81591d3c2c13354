// Little-endian reading and writing of gateway payloads. A cursor never runs
// past its end: a read beyond it gives 0 and marks the cursor failed, a write
// beyond it is dropped and marks it failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Reads fields from a fixed byte range. A failed read leaves the offset where it was, and later
// reads that fit still succeed, so Ok() reports whether any read in the run fell short.
class CPayloadReader {
public:
    CPayloadReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t U8() { return static_cast<std::uint8_t>(Take(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Take(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Take(4)); }
    // Copies n bytes out; zeroes what lies beyond the end.
    void Bytes(void* out, std::size_t n)
    {
        if (!Fits(n)) {
            std::memset(out, 0, n);
            return;
        }
        std::memcpy(out, m_data + m_offset, n);
        m_offset += n;
    }
    void Skip(std::size_t n)
    {
        if (Fits(n))
            m_offset += n;
    }
    // An offset equal to the size is accepted and leaves nothing to read; a larger one keeps the
    // current offset and only marks failure.
    void Seek(std::size_t offset)
    {
        if (offset <= m_size)
            m_offset = offset;
        else
            m_failed = true;
    }
    const std::uint8_t* Here() const { return m_data + m_offset; }
    std::size_t Offset() const { return m_offset; }
    std::size_t Remaining() const { return m_size - m_offset; }
    bool Ok() const { return !m_failed; }

private:
    bool Fits(std::size_t n)
    {
        // Compared as n against the room left rather than offset plus n against the size, so a
        // huge n cannot wrap the sum.
        if (n > m_size - m_offset) {
            m_failed = true;
            return false;
        }
        return true;
    }
    std::uint32_t Take(std::size_t n)
    {
        if (!Fits(n))
            return 0;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < n; ++i)
            value |= static_cast<std::uint32_t>(m_data[m_offset + i]) << (8 * i);
        m_offset += n;
        return value;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
    bool m_failed = false;
};

// Writes fields into a fixed buffer the caller owns. As with the reader, a write that does not fit
// changes nothing and sets the failure mark, while later writes that fit still land.
class CPayloadWriter {
public:
    CPayloadWriter(std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    void U8(std::uint8_t v) { Put(v, 1); }
    void U16(std::uint16_t v) { Put(v, 2); }
    void U32(std::uint32_t v) { Put(v, 4); }
    void Bytes(const void* in, std::size_t n)
    {
        if (!Fits(n))
            return;
        std::memcpy(m_data + m_offset, in, n);
        m_offset += n;
    }
    void Zeros(std::size_t n)
    {
        if (!Fits(n))
            return;
        std::memset(m_data + m_offset, 0, n);
        m_offset += n;
    }
    // Seeking back lets a caller rewrite an earlier field; bytes skipped by a forward seek keep
    // whatever the buffer already held.
    void Seek(std::size_t offset)
    {
        if (offset <= m_size)
            m_offset = offset;
        else
            m_failed = true;
    }
    std::size_t Offset() const { return m_offset; }
    bool Ok() const { return !m_failed; }

private:
    bool Fits(std::size_t n)
    {
        if (n > m_size - m_offset) {
            m_failed = true;
            return false;
        }
        return true;
    }
    void Put(std::uint32_t v, std::size_t n)
    {
        if (!Fits(n))
            return;
        for (std::size_t i = 0; i < n; ++i)
            m_data[m_offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
        m_offset += n;
    }

    std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
    bool m_failed = false;
};
