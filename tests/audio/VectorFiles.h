// The codec's test vectors, read from the test data folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Opens the name under the data directory's acelp folder; a missing file records a failure, and
// the test goes on with an empty vector.
inline std::vector<std::uint8_t> ReadFile(const std::string& name)
{
    std::ifstream in(std::string(KORVALDEN_TEST_DATA_DIR) + "/acelp/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// 16-bit little-endian samples.
inline std::vector<std::int16_t> ReadPcm(const std::string& name)
{
    std::vector<std::uint8_t> bytes = ReadFile(name);
    std::vector<std::int16_t> pcm(bytes.size() / 2);
    for (std::size_t i = 0; i < pcm.size(); i++)
        pcm[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return pcm;
}
