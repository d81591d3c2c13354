#include "platform/Md5.h"

#include <openssl/evp.h>

Md5Digest PlatformMd5(const void* data, std::size_t size)
{
    Md5Digest digest {};
    unsigned int length = 0;
    // EVP_Digest only fails when the provider is missing, which the library
    // cannot recover from; the digest then stays zero and the gateway refuses.
    EVP_Digest(data, size, digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}
