/*
 * Tests the fixed-capacity string: a text longer than the capacity N is cut rather than grown, and
 * comparisons, Mid and Insert stay within length and capacity. The object's bytes are a 16-bit
 * capacity word, a 16-bit length word, then the text. The last test puts arbitrary words in those
 * two fields, as a record copied from an application may carry. It then checks that no operation
 * writes past the object.
 */
#include "textlib/BoundedString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

template <std::uint16_t N> std::string Text(const CBoundedString<N>& s)
{
    return std::string(s.View());
}

TEST(BoundedString, CutsAtCapacity)
{
    struct Case {
        const char* name;
        std::string result;
        std::string expected;
    };
    CBoundedString<24> assigned;
    assigned = "abcdefghijklmnopqrstuvwxyz0123";
    CBoundedString<4> full("abcd");
    CBoundedString<4> oneFree("abc");
    oneFree.AppendChar('x');
    CBoundedString<4> fullAppend("abcd");
    fullAppend.AppendChar('x');
    CBoundedString<16> chain("0123456789");
    chain += "abcdefghij";
    CBoundedString<8> fromLonger(CBoundedString<32>("0123456789abcdef"));
    // A result takes the capacity of its left side: full + "xyz" stays "abcd", and the six-place
    // left side in "plus bounded" keeps "abcdef" of the letters on offer. A null C string gives an
    // empty string.
    const Case cases[] = {
        { "assign 30 into 24", Text(assigned), "abcdefghijklmnopqrstuvwx" },
        { "plus on full left", Text(full + "xyz"), "abcd" },
        { "plus bounded", Text(CBoundedString<6>("abc") + CBoundedString<16>("defghij")), "abcdef" },
        { "append char into last place", Text(oneFree), "abcx" },
        { "append char on full", Text(fullAppend), "abcd" },
        { "chain of appends", Text(chain), "0123456789abcdef" },
        { "from longer capacity", Text(fromLonger), "01234567" },
        { "null C string", Text(CBoundedString<8>(static_cast<const char*>(nullptr))), "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.name;
    EXPECT_EQ(assigned.Length(), 24);
}

TEST(BoundedString, Comparisons)
{
    struct Case {
        const char* text;
        const char* argument;
        bool equal;
        bool starts;
        bool ends;
    };
    // StartsWith compares only over the shorter of the two, so "abc" starts any argument it is a
    // prefix of, such as "abcdef". EndsWith fails whenever the argument is longer than the string.
    const Case cases[] = {
        { "", "", true, true, true },
        { "abc", "", false, true, true },
        { "", "x", false, true, false },
        { "abc", "abcd", false, true, false },
        { "abc", "abcdef", false, true, false },
        { "abc", "abd", false, false, false },
        { "abc", "abc", true, true, true },
        { "abc", "bc", false, false, true },
        { "abc", "xabc", false, false, false },
    };
    for (const Case& c : cases) {
        const CBoundedString<16> s(c.text);
        EXPECT_EQ(s == c.argument, c.equal) << c.text << " == " << c.argument;
        EXPECT_EQ(s.StartsWith(c.argument), c.starts) << c.text << " starts " << c.argument;
        EXPECT_EQ(s.EndsWith(c.argument), c.ends) << c.text << " ends " << c.argument;
    }
}

TEST(BoundedString, MidAndInsert)
{
    const CBoundedString<16> abcde("abcde");
    // Mid clamps its count to what lies after the start, and a start at the length gives an empty
    // string.
    EXPECT_EQ(Text(abcde.Mid(2, 10)), "cde");
    EXPECT_EQ(Text(abcde.Mid(5, 1)), "");
    EXPECT_EQ(Text(abcde.Mid(1, 2)), "bc");

    struct Case {
        const char* name;
        const char* initial;
        std::uint16_t position;
        const char* inserted;
        const char* expected;
    };
    // Insert does nothing past the length. Into a full string it shifts the tail and drops
    // whatever then lies beyond 16, so "into full" loses "op" and only "X" fits after 15
    // characters.
    const Case cases[] = {
        { "into room", "abc", 1, "XY", "aXYbc" },
        { "into full", "abcdefghijklmnop", 1, "XY", "aXYbcdefghijklmn" },
        { "at end", "abc", 3, "XY", "abcXY" },
        { "past length", "abc", 4, "XY", "abc" },
        { "past capacity", "abc", 17, "XY", "abc" },
        { "near the end of a nearly full one", "abcdefghijklmno", 15, "XYZ", "abcdefghijklmnoX" },
    };
    for (const Case& c : cases) {
        CBoundedString<16> s(c.initial);
        s.Insert(c.position, static_cast<std::uint16_t>(std::strlen(c.inserted)), c.inserted);
        EXPECT_EQ(Text(s), c.expected) << c.name;
    }
}

TEST(BoundedString, LayoutAndIndexing)
{
    CBoundedString<16> s("abc");
    unsigned char bytes[sizeof(s)];
    std::memcpy(bytes, &s, sizeof(s));
    // Capacity 16 is in the first word and length 3 in the second, each read low byte first, so
    // these checks assume a little-endian host.
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), 16);
    EXPECT_EQ(bytes[2] | (bytes[3] << 8), 3);
    EXPECT_EQ(std::memcmp(bytes + 4, "abc", 3), 0);

    s[1] = 'X';
    EXPECT_EQ(Text(s), "aXc");
    EXPECT_EQ(static_cast<char>(s[2]), 'c');
    s[40] = 'Z'; // dropped: outside the object
    EXPECT_EQ(Text(s), "aXc");
}

TEST(BoundedString, WrongCapacityWordNeverWritesOutside)
{
    // A record copied in from an application can carry any words.
    struct Guarded {
        CBoundedString<8> text;
        char guard[16];
    } g;
    std::memset(g.guard, 0x5A, sizeof(g.guard));
    const std::uint16_t words[2] = { 0xFFFF, 0xFFFF };
    std::memcpy(static_cast<void*>(&g.text), words, sizeof(words));
    // Capacity() reports the template's 8 rather than the stored 0xFFFF, and the length is held to
    // 8. Every write below is therefore bounded by 8, and the guard bytes must stay 0x5A.
    EXPECT_EQ(g.text.Capacity(), 8);
    EXPECT_EQ(g.text.Length(), 8);
    g.text += "0123456789";
    g.text.AppendChar('x');
    g.text.Insert(2, 5, "ABCDE");
    g.text = "0123456789abcdef";
    EXPECT_EQ(g.text.Length(), 8);
    for (char c : g.guard)
        EXPECT_EQ(c, 0x5A);
}

} // namespace
