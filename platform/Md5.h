// MD5 digests through OpenSSL's EVP interface.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest PlatformMd5(const void* data, std::size_t size);
