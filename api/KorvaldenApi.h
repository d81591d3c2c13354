/*
 * KorvaldenApi: the C interface of libKorvaldenApi.so.
 *
 * Records are packed little-endian structures at fixed offsets. Exports return
 * a signed 32-bit result: 0 or a positive value for success, a negative code
 * for a failure (each family's table gives them).
 */
#ifndef KORVALDEN_API_H
#define KORVALDEN_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KORVALDEN_API __attribute__((visibility("default")))

#pragma pack(push, 1)

/* A bounded text as records embed it: capacity word, length word, characters
 * (no terminating NUL). */
typedef struct KorvaldenText64 {
    uint16_t capacity;
    uint16_t length;
    char text[64];
} KorvaldenText64;

/* Version record of KorvaldenApiGetVersion2. */
typedef struct KorvaldenApiVersionRecord {
    uint32_t versionNumber;       /* 20090219 */
    KorvaldenText64 versionText;  /* "7.30 2009-02-19", capacity 64 */
} KorvaldenApiVersionRecord;

#pragma pack(pop)

/* Start-up, shut-down and version. */
KORVALDEN_API int32_t KorvaldenApiStartup(uint32_t interfaceVersion);
KORVALDEN_API void KorvaldenApiShutdown(void);
KORVALDEN_API int32_t KorvaldenApiGetVersion(const char** versionText, uint32_t* versionNumber);
KORVALDEN_API int32_t KorvaldenApiGetVersion2(KorvaldenApiVersionRecord* record);

#ifdef __cplusplus
}  /* extern "C" */

#include <cstddef>
static_assert(sizeof(KorvaldenText64) == 68);
static_assert(offsetof(KorvaldenText64, length) == 2 && offsetof(KorvaldenText64, text) == 4);
static_assert(sizeof(KorvaldenApiVersionRecord) == 72);
static_assert(offsetof(KorvaldenApiVersionRecord, versionText) == 4);
#endif

#endif /* KORVALDEN_API_H */
