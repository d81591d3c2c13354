/* What the library core and the window plugin (libKorvaldenGui.so) give each
   other. Both are built together, but the plugin is loaded at run time, so
   the two meet only through these plain C tables, each with its version. */
#ifndef KORVALDEN_GUI_HOST_API_H
#define KORVALDEN_GUI_HOST_API_H

#include <stdbool.h>
#include <stdint.h>

#include "korvalden/KorvaldenApi.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KORVALDEN_GUI_HOST_API_VERSION 1u
#define KORVALDEN_GUI_PLUGIN_VERSION 1u
#define KORVALDEN_GUI_PLUGIN_FILE "libKorvaldenGui.so"
#define KORVALDEN_GUI_PLUGIN_ENTRY "KorvaldenGuiEntries"

/* Room for a description as the window holds it; the core keeps 24 of it. */
#define KORVALDEN_GUI_DESCRIPTION_ROOM 64u
#define KORVALDEN_GUI_GATEWAY_COUNT 10u

typedef struct GuiLocalGateway {
    uint32_t ipv4; /* first octet in the most significant byte; 0 = not used */
    uint32_t port;
    char description[KORVALDEN_GUI_DESCRIPTION_ROOM + 1]; /* NUL-terminated */
} GuiLocalGateway;

/* The part of the configuration the configuration window edits, as it
   crosses between core and plugin (the window's own form holds strings). */
typedef struct GuiLocalConfiguration {
    uint32_t ssi;
    uint32_t mnc;
    uint32_t mcc;
    uint32_t omPort;
    uint32_t pin; /* 0 entered at run time, 0xFFFFFFFF none, else the code */
    uint32_t userNumber;
    uint8_t identityPrompt;
    uint8_t identityKind; /* 0 user number, 1 TSI */
    GuiLocalGateway gateways[KORVALDEN_GUI_GATEWAY_COUNT];
} GuiLocalConfiguration;

/* The core's side, filled by the core; every call may come from the GUI
   thread while the core's own threads run, and each takes the lock of the
   data it reaches. */
typedef struct GuiHostApi {
    uint32_t version; /* KORVALDEN_GUI_HOST_API_VERSION */
    uint32_t size;    /* sizeof(GuiHostApi) */
    void (*LogLine)(const char* line);
    void (*RequestRegisterReload)(uint8_t value);
    int32_t (*SendCommand)(const char* text);
    int32_t (*SendCommandText)(const char* text);
    int32_t (*InitDownload)(void);
    int32_t (*GetNextDownload)(uint32_t* recordType, uint32_t* key);
    int32_t (*GetUpdate)(uint32_t* recordType, uint32_t* action, uint32_t* key);
    int32_t (*GetSsiRecordByUserNo)(uint32_t userNumber, SsiRecord* record);
    int32_t (*GetSsiRecordByIpAddr)(uint32_t address, SsiRecord* record);
    int32_t (*GetHomeProfileCount)(uint32_t organization);
    int32_t (*GetAssociatedProfileCount)(uint32_t organization);
    int32_t (*GetProfileSsiCount)(uint32_t profile);
    uint32_t (*GetNetworkPrefixBits)(void);
    int32_t (*GetNetworkBaseAddress)(void);
    int32_t (*GetUserInformation)(KorvaldenApiUserInformation* record);
    int32_t (*GetConnectionStatus)(KorvaldenApiConnectionRecord* record);
    bool (*SetLocalConfiguration)(const GuiLocalConfiguration* configuration);
    bool (*GetLocalConfiguration)(GuiLocalConfiguration* configuration);
    int32_t (*GetOrganizationRecord)(uint32_t number, OrganizationRecord* record);
    int32_t (*GetProfileRecord)(uint32_t number, ProfileRecord* record);
    int32_t (*GetSsiRecord)(uint32_t ssi, SsiRecord* record);
    int32_t (*GetRegistrationRecord)(uint32_t ssi, RegistrationRecord* record);
} GuiHostApi;

/* Requests the core posts to the GUI thread. */
#define KORVALDEN_GUI_OPEN_CONFIG_WINDOW 3u
#define KORVALDEN_GUI_OPEN_SUBSCRIBER_WINDOW 4u

/* The plugin's side, the one symbol it exports. */
typedef struct GuiPluginEntries {
    uint32_t version; /* KORVALDEN_GUI_PLUGIN_VERSION */
    /* Starts the GUI thread and waits up to 5 s for both windows: 0 when
       they exist or are still on their way (requests before they exist are
       dropped; a start that fails later logs it), else the GUI is not
       available and nothing runs. The table outlives the run. */
    int32_t (*Start)(const GuiHostApi* host);
    /* Ends the GUI thread and its windows, waiting at most 5 s; a thread
       that has not ended by then is left and no later start runs the
       windows. Nothing when none runs. */
    void (*Stop)(void);
    /* One of the requests above; nothing when no GUI thread runs. */
    void (*Post)(uint32_t request);
} GuiPluginEntries;

typedef const GuiPluginEntries* (*GuiPluginEntriesFunction)(void);

#ifdef __cplusplus
}
#endif

#endif
