/* An application in the current folder, for what a test process cannot do
 * itself: end without shutting the library down, or start it under an
 * address-space limit in a process of its own.
 *
 *   probe keep-gateway  set gateway 0 after the start, then return from main
 *   probe memory-limit  set gateway 0, start with too little address space
 *                       for the register (-4 expected, no Data folder made),
 *                       then again with the limit lifted
 *   probe show-user     start, print the user parameters as one line, stop
 *   probe set-user tsi MCC MNC SSI PROMPT PIN
 *   probe set-user digits DIGITS PROMPT PIN   ("-" for no digits)
 *                       start, set the user parameters, print them as
 *                       show-user does, stop
 *
 * Exit code 0 when every step went as expected, else the number of the
 * first step that did not. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include "korvalden/KorvaldenApi.h"

/* Gateway 0 at 10.0.0.2, port 2222, "SECOND". */
static int32_t SetSecondGateway(void)
{
    ConfigGatewayParameters gateway;
    memset(&gateway, 0, sizeof(gateway));
    gateway.ipv4 = 0x0A000002;
    gateway.port = 2222;
    gateway.description.capacity = 24;
    gateway.description.length = 6;
    memcpy(gateway.description.text, "SECOND", 6);
    return ConfigSetGatewayParameters(0, gateway);
}

static int KeepGateway(void)
{
    if (KorvaldenApiStartup(20090219) != 0)
        return 1;
    if (SetSecondGateway() != 0)
        return 2;
    return 0; /* no shut-down: the library's unload guard runs it */
}

/* The address space in use now, in bytes. */
static unsigned long long AddressSpaceInUse(void)
{
    unsigned long long pages = 0;
    FILE* statm = fopen("/proc/self/statm", "r");
    if (statm == NULL)
        return 0;
    if (fscanf(statm, "%llu", &pages) != 1)
        pages = 0;
    fclose(statm);
    return pages * (unsigned long long)sysconf(_SC_PAGESIZE);
}

static int MemoryLimit(void)
{
    struct rlimit original;
    struct rlimit tight;
    const unsigned long long inUse = AddressSpaceInUse();
    if (inUse == 0 || getrlimit(RLIMIT_AS, &original) != 0)
        return 10;
    /* Room for the start's small steps, not for the register's tables. */
    tight.rlim_cur = (rlim_t)(inUse + 24ull * 1024 * 1024);
    tight.rlim_max = original.rlim_max;
    if (SetSecondGateway() != 0)
        return 13;
    if (setrlimit(RLIMIT_AS, &tight) != 0)
        return 11;
    const int32_t failed = KorvaldenApiStartup(20090219);
    const int dataMade = access("Data", F_OK) == 0;
    const int32_t again = KorvaldenApiStartup(20090219);
    if (setrlimit(RLIMIT_AS, &original) != 0)
        return 12;
    if (failed != -4)
        return 1;
    if (dataMade)
        return 2;
    if (again != -4)
        return 3;
    if (KorvaldenApiStartup(20090219) != 0)
        return 4;
    KorvaldenApiShutdown();
    return 0;
}

static void PrintUser(const ConfigUserParameters* user)
{
    if (user->identity.kind == TETRA_ADDRESS_TSI)
        printf("TSI %u:%u:%u", (unsigned)user->identity.u.tsi.mcc, (unsigned)user->identity.u.tsi.mnc,
            (unsigned)user->identity.u.tsi.ssi);
    else
        printf("USERNO %.*s", (int)user->identity.u.dialled.count, user->identity.u.dialled.digits);
    printf(" prompt %u pin %u\n", (unsigned)user->identityPrompt, (unsigned)user->pin);
}

static int ShowUser(void)
{
    ConfigUserParameters user;
    memset(&user, 0, sizeof(user));
    if (KorvaldenApiStartup(20090219) != 0)
        return 1;
    const int32_t got = ConfigGetUserParameters(&user);
    KorvaldenApiShutdown();
    if (got != 0)
        return 2;
    PrintUser(&user);
    return 0;
}

static int SetUser(int argc, char** argv)
{
    ConfigUserParameters user;
    memset(&user, 0, sizeof(user));
    int next = 3;
    if (argc == 8 && strcmp(argv[2], "tsi") == 0) {
        user.identity.kind = TETRA_ADDRESS_TSI;
        user.identity.u.tsi.mcc = (uint16_t)strtoul(argv[3], NULL, 10);
        user.identity.u.tsi.mnc = (uint16_t)strtoul(argv[4], NULL, 10);
        user.identity.u.tsi.ssi = (uint32_t)strtoul(argv[5], NULL, 10);
        next = 6;
    } else if (argc == 6 && strcmp(argv[2], "digits") == 0) {
        const char* digits = strcmp(argv[3], "-") == 0 ? "" : argv[3];
        user.identity.kind = TETRA_ADDRESS_DIALLED;
        user.identity.u.dialled.count = (uint8_t)strlen(digits);
        memcpy(user.identity.u.dialled.digits, digits, user.identity.u.dialled.count);
        next = 4;
    } else {
        return 100;
    }
    user.identityPrompt = (uint32_t)strtoul(argv[next], NULL, 10);
    user.pin = (uint32_t)strtoul(argv[next + 1], NULL, 10);
    if (KorvaldenApiStartup(20090219) != 0)
        return 1;
    if (ConfigSetUserParameters(user) != 0) {
        KorvaldenApiShutdown();
        return 3;
    }
    ConfigUserParameters set;
    const int32_t got = ConfigGetUserParameters(&set);
    KorvaldenApiShutdown();
    if (got != 0)
        return 2;
    PrintUser(&set);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 2 && strcmp(argv[1], "show-user") == 0)
        return ShowUser();
    if (argc >= 2 && strcmp(argv[1], "set-user") == 0)
        return SetUser(argc, argv);
    if (argc == 2 && strcmp(argv[1], "keep-gateway") == 0)
        return KeepGateway();
    if (argc == 2 && strcmp(argv[1], "memory-limit") == 0)
        return MemoryLimit();
    return 100;
}
