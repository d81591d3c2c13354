/* A second application in the current folder: exits with 0 when its start-up
 * was refused with -3, 1 when it started, 2 on any other result. */
#include "korvalden/KorvaldenApi.h"

int main(void)
{
    const int32_t result = KorvaldenApiStartup(20090219);
    KorvaldenApiShutdown();
    return result == -3 ? 0 : result == 0 ? 1 : 2;
}
