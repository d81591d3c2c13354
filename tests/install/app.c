/* An application built against the installed library only: it prints the
 * library's version and the file it was loaded from. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include <korvalden/KorvaldenApi.h>

int main(void)
{
    const char* text = NULL;
    uint32_t number = 0;
    if (KorvaldenApiGetVersion(&text, &number) != 0 || text == NULL)
        return 1;
    KorvaldenApiVersionRecord record;
    memset(&record, 0, sizeof(record));
    if (KorvaldenApiGetVersion2(&record) != 0 || record.versionNumber != number)
        return 2;
    /* The version text lives in the library, so it names the file. */
    Dl_info info;
    if (dladdr(text, &info) == 0 || info.dli_fname == NULL)
        return 3;
    printf("version %s %u\nlibrary %s\n", text, (unsigned)number, info.dli_fname);
    return 0;
}
