// CBoundedString<N>: the library's text value. Fixed capacity, no heap,
// passed by value, and laid out as exported records embed it:
//   u16 capacity, u16 length, N characters (no terminating NUL).
// Every producing member cuts silently at the capacity.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

template <std::uint16_t N> class CBoundedString;

// Result of indexing a CBoundedString: reads and writes one byte of the
// character area without touching the length.
template <std::uint16_t N> class CBoundedStringCharRef {
public:
    CBoundedStringCharRef(CBoundedString<N>& text, std::uint16_t index)
        : m_text(text)
        , m_index(index)
    {
    }

    operator char() const { return m_index < N ? m_text.m_chars[m_index] : '\0'; }

    CBoundedStringCharRef& operator=(char c)
    {
        // Callers keep the index below the length; an index past the object
        // is dropped so that no write ever leaves it.
        if (m_index < N)
            m_text.m_chars[m_index] = c;
        return *this;
    }

    CBoundedStringCharRef& operator=(const CBoundedStringCharRef& other) { return *this = static_cast<char>(other); }

private:
    CBoundedString<N>& m_text;
    std::uint16_t m_index;
};

template <std::uint16_t N> class CBoundedString {
    static_assert(N > 0, "a bounded string holds at least one character");

public:
    CBoundedString() = default;
    CBoundedString(const CBoundedString&) = default;
    CBoundedString& operator=(const CBoundedString&) = default;

    CBoundedString(const char* text) { Append(text, CStrLength(text)); }

    template <std::uint16_t M> CBoundedString(const CBoundedString<M>& other) { Append(other.Data(), other.Length()); }

    CBoundedString& operator=(const char* text)
    {
        m_length = 0;
        Append(text, CStrLength(text));
        return *this;
    }

    template <std::uint16_t M> CBoundedString& operator=(const CBoundedString<M>& other)
    {
        if (static_cast<const void*>(&other) == static_cast<const void*>(this))
            return *this;
        m_length = 0;
        Append(other.Data(), other.Length());
        return *this;
    }

    CBoundedString operator+(const char* text) const
    {
        CBoundedString result(*this);
        result.Append(text, CStrLength(text));
        return result;
    }

    template <std::uint16_t M> CBoundedString operator+(const CBoundedString<M>& other) const
    {
        CBoundedString result(*this);
        result.Append(other.Data(), other.Length());
        return result;
    }

    CBoundedString& operator+=(const char* text)
    {
        Append(text, CStrLength(text));
        return *this;
    }

    template <std::uint16_t M> CBoundedString& operator+=(const CBoundedString<M>& other)
    {
        // Appending a string to itself reads the source before it grows.
        CBoundedString<M> source(other);
        Append(source.Data(), source.Length());
        return *this;
    }

    void AppendChar(char c)
    {
        const std::uint16_t length = Length();
        if (length < Capacity()) {
            m_chars[length] = c;
            m_length = static_cast<std::uint16_t>(length + 1);
        }
    }

    // Appends count raw bytes, cut at the capacity.
    void Append(const char* bytes, std::size_t count)
    {
        const std::uint16_t length = Length();
        const std::size_t room = Capacity() - length;
        const std::size_t copied = std::min(count, room);
        if (copied == 0 || bytes == nullptr)
            return;
        std::memmove(m_chars + length, bytes, copied);
        m_length = static_cast<std::uint16_t>(length + copied);
    }

    bool operator==(const char* text) const
    {
        const std::size_t n = CStrLength(text);
        return n == Length() && std::memcmp(m_chars, text, n) == 0;
    }

    template <std::uint16_t M> bool operator==(const CBoundedString<M>& other) const { return View() == other.View(); }

    // Lenient: compares only min(strlen, length) characters, so an empty
    // string and a prefix of the argument both start with it.
    bool StartsWith(const char* text) const
    {
        const std::size_t n = std::min<std::size_t>(CStrLength(text), Length());
        return std::memcmp(m_chars, text, n) == 0;
    }

    bool EndsWith(const char* text) const
    {
        const std::size_t n = CStrLength(text);
        const std::uint16_t length = Length();
        if (n > length)
            return false;
        return std::memcmp(m_chars + (length - n), text, n) == 0;
    }

    CBoundedString Mid(std::uint16_t start, std::uint16_t count) const
    {
        CBoundedString result;
        const std::uint16_t length = Length();
        if (start >= length)
            return result;
        result.Append(m_chars + start, std::min<std::size_t>(count, length - start));
        return result;
    }

    void Insert(std::uint16_t position, std::uint16_t count, const char* characters)
    {
        const std::uint16_t capacity = Capacity();
        const std::uint16_t length = Length();
        if (position > capacity || position > length || characters == nullptr)
            return;
        const std::size_t inserted = std::min<std::size_t>(count, capacity - position);
        const std::size_t kept = std::min<std::size_t>(length - position, capacity - position - inserted);
        std::memmove(m_chars + position + inserted, m_chars + position, kept);
        std::memcpy(m_chars + position, characters, inserted);
        m_length = static_cast<std::uint16_t>(position + inserted + kept);
    }

    CBoundedStringCharRef<N> operator[](std::uint16_t index) { return CBoundedStringCharRef<N>(*this, index); }
    char operator[](std::uint16_t index) const { return index < N ? m_chars[index] : '\0'; }

    // The own capacity word, bounded by N: a record copied in from an
    // application may carry any value there.
    std::uint16_t Capacity() const { return std::min<std::uint16_t>(m_capacity, N); }
    std::uint16_t Length() const { return std::min(m_length, Capacity()); }
    std::uint16_t CapacityWord() const { return m_capacity; }
    std::uint16_t LengthWord() const { return m_length; }
    bool IsEmpty() const { return Length() == 0; }
    void Clear() { m_length = 0; }
    const char* Data() const { return m_chars; }
    std::string_view View() const { return std::string_view(m_chars, Length()); }

    // Copies the text into a C-string buffer of size bytes, NUL-terminated.
    void CopyTo(char* buffer, std::size_t size) const
    {
        if (buffer == nullptr || size == 0)
            return;
        const std::size_t n = std::min<std::size_t>(Length(), size - 1);
        std::memcpy(buffer, m_chars, n);
        buffer[n] = '\0';
    }

    static std::size_t CStrLength(const char* text) { return text == nullptr ? 0 : std::strlen(text); }

private:
    friend class CBoundedStringCharRef<N>;

    std::uint16_t m_capacity = N;
    std::uint16_t m_length = 0;
    char m_chars[N] = {};
};

// A copy with zeros behind the length, for records handed to applications: a
// plain copy carries whatever a longer text left there.
template <std::uint16_t N> CBoundedString<N> CleanCopy(const CBoundedString<N>& text)
{
    CBoundedString<N> clean;
    clean.Append(text.Data(), text.Length());
    return clean;
}

static_assert(std::is_trivially_copyable_v<CBoundedString<16>>);
static_assert(sizeof(CBoundedString<64>) == 68);
static_assert(sizeof(CBoundedString<128>) == 132);
static_assert(alignof(CBoundedString<64>) == 2);
