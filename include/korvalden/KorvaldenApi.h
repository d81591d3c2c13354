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

#include "DialDigitsRecord.h"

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

/* ---- Addresses, SDS items and time stamps ---------------------------- */

/* TetraAddress kinds. */
#define TETRA_ADDRESS_TSI 0
#define TETRA_ADDRESS_DIALLED 1
#define TETRA_ADDRESS_UNKNOWN 99

/* The 32-byte address of a party. Kind 0: a TSI (SSI at most 0xFFFFFF, MNC at
 * most 16383, MCC at most 1023; MNC and MCC 0 mean the own network). Kind 1:
 * 1 to 24 dialled characters of "0123456789*#+". Kind 99: the own identity
 * not yet known. Unused bytes are zero. */
typedef struct TetraAddress {
    uint8_t kind;
    uint8_t reserved1[3];
    union {
        struct {
            uint32_t ssi;
            uint16_t mnc;
            uint16_t mcc;
            uint8_t reserved[20];
        } tsi;
        struct {
            uint8_t count;
            char digits[24];
            uint8_t reserved[3];
        } dialled;
    } u;
} TetraAddress;

/* Local date (year * 10000 + month * 100 + day) and seconds since midnight. */
typedef struct SdsTimeStamp {
    uint32_t date;
    uint32_t seconds;
} SdsTimeStamp;

/* SDS kinds of SdsItem.kind. */
#define SDS_KIND_SDS 4
#define SDS_KIND_SDS_TL 5
#define SDS_KIND_STATUS 6

/* The 396-byte SDS item of the SDS exports and the SDS files. */
typedef struct SdsItem {
    SdsTimeStamp time;         /* 0: inbox reception, outbox creation */
    SdsTimeStamp reportTime;   /* 8: last report sent or received */
    uint8_t reserved16[8];     /* 16 */
    uint32_t reportStatus;     /* 24 */
    uint8_t reserved28[4];     /* 28 */
    TetraAddress source;       /* 32 */
    TetraAddress destination;  /* 64 */
    uint8_t reserved96[32];    /* 96 */
    uint8_t kind;              /* 128: 4 SDS, 5 SDS-TL, 6 status */
    uint8_t reserved129[3];    /* 129 */
    uint16_t protocolOrStatus; /* 132: protocol identifier, or the status value */
    uint16_t bitLength;        /* 134 */
    uint8_t userData[255];     /* 136 */
    uint8_t reserved391;       /* 391 */
    uint8_t deliveryReport;    /* 392: SDS-TL delivery report requested */
    uint8_t consumedReport;    /* 393: SDS-TL consumed report requested */
    uint8_t validity;          /* 394: SDS-TL validity period code, 0 to 30 */
    uint8_t reserved395;       /* 395 */
} SdsItem;

/* ---- API state and connection ---------------------------------------- */

/* Bounded texts of 24 and 32 characters, laid out like KorvaldenText64. */
typedef struct KorvaldenText24 {
    uint16_t capacity;
    uint16_t length;
    char text[24];
} KorvaldenText24;

typedef struct KorvaldenText32 {
    uint16_t capacity;
    uint16_t length;
    char text[32];
} KorvaldenText32;

/* Connection record of KorvaldenApiGetConnectionStatus2. */
typedef struct KorvaldenApiConnectionRecord {
    uint32_t gatewayIndex;           /* 0: current gateway 0..9, 0 when none */
    uint16_t nodeNumber;             /* 4 */
    uint8_t bscNumber;               /* 6: BSC index + 1 */
    uint8_t reserved7;               /* 7: not written */
    KorvaldenText32 nodeDescription; /* 8 */
} KorvaldenApiConnectionRecord;

/* Gateway information record of KorvaldenApiGetGatewayInformation. */
typedef struct KorvaldenApiGatewayInformation {
    uint32_t status;            /* 0 */
    KorvaldenText32 statusText; /* 4: cut at 32 characters */
} KorvaldenApiGatewayInformation;

/* User information record of KorvaldenApiGetUserInformation. */
typedef struct KorvaldenApiUserInformation {
    uint32_t ownSsi;                 /* 0: written only when the own identity is a TSI */
    TetraAddress ownTsi;             /* 4: all zero unless the own identity is a TSI */
    TetraAddress longUserNumber;     /* 36: all zero unless one is known */
    KorvaldenText24 userDescription; /* 68 */
} KorvaldenApiUserInformation;

/* ---- Configuration ----------------------------------------------------- */

/* Gateway record of ConfigGetGatewayParameters and ConfigSetGatewayParameters. */
typedef struct ConfigGatewayParameters {
    uint32_t ipv4;               /* 0: most significant byte is the first octet; 0 no gateway */
    uint16_t port;               /* 4 */
    uint8_t reserved6[2];        /* 6 */
    KorvaldenText24 description; /* 8 */
} ConfigGatewayParameters;

/* User parameter record of ConfigGetUserParameters and ConfigSetUserParameters. */
typedef struct ConfigUserParameters {
    TetraAddress identity;   /* 0: kind 0 TSI, or kind 1 with the user number's digits */
    uint32_t identityPrompt; /* 32: 0 or 1 */
    uint32_t pin;            /* 36: 0 entered at run time, 0xFFFFFFFF none, else 1..999999999 */
} ConfigUserParameters;

/* ---- SDS exports ------------------------------------------------------- */

/* Item numbers are 1 to 256. Results: see each export; -1 is always a bad
 * argument. */
KORVALDEN_API int32_t SdsInboxGetNumberOfEntries(uint32_t* count);
KORVALDEN_API int32_t SdsOutboxGetNumberOfEntries(uint32_t* count);
/* 0; -2 free; -99 the read mark could not be stored (the item is copied). */
KORVALDEN_API int32_t SdsInboxReadItem(int32_t item, SdsItem* out);
/* The number of the oldest unread item copied, 0 when none is left, -99. */
KORVALDEN_API int32_t SdsInboxReadNewItem(SdsItem* out);
/* Report type 0 delivered, 2 consumed, any other 0..255: 0 sent or nothing
 * to send; -2 free; -99; -3 not sent; -4 not recorded. */
KORVALDEN_API int32_t SdsInboxItemSendReport(int32_t item, uint32_t reportType);
/* Item 0 deletes every item: 0, -1 a damaged record, -4 file. */
KORVALDEN_API int32_t SdsInboxDeleteItem(int32_t item);
/* The item number; -3 outbox full or not sent; -4 file. */
KORVALDEN_API int32_t SdsOutboxWriteItem(SdsItem item);
KORVALDEN_API int32_t SdsOutboxReadItem(int32_t item, SdsItem* out);
KORVALDEN_API int32_t SdsOutboxDeleteItem(int32_t item);

/* ---- Calls ------------------------------------------------------------- */

/* The call description of CallGetNewIncomingCall and CallGetCallParameter. */
typedef struct CallInfo {
    uint8_t reserved0[8];      /* 0 */
    uint8_t phase;             /* 8: 1 set-up, 0 connected, 2 released, 255 no call */
    uint8_t ownCall;           /* 9: made by this terminal */
    uint8_t callType;          /* 10: 0 duplex, 1 simplex, 2 group, 3 broadcast, 4 marked simplex */
    uint8_t talkState;         /* 11: 0 nobody, 1 another party, 2 own terminal, 3 duplex granted */
    uint8_t pttState;          /* 12 */
    uint8_t priority;          /* 13 */
    uint8_t disconnectCause;   /* 14: when released */
    uint8_t flags;             /* 15: bit 0 queued, bit 1 receive muted, bit 2 hook signalling */
    TetraAddress calledParty;  /* 16 */
    TetraAddress callingParty; /* 48 */
    TetraAddress talkingParty; /* 80: in talk states 1 and 2 */
} CallInfo;

/* ---- DGNA and enable/disable ------------------------------------------- */

/* One group of a DGNA command with its result (196 until answered). */
typedef struct DgnaGroupResult {
    TetraAddress group;
    uint32_t result;
} DgnaGroupResult;

/* ---- Subscriber register ----------------------------------------------- */

/* Bounded texts as the register records embed them. */
typedef struct RegisterText16 {
    uint16_t capacity;
    uint16_t length;
    char text[16];
} RegisterText16;

typedef struct RegisterText24 {
    uint16_t capacity;
    uint16_t length;
    char text[24];
} RegisterText24;

/* The four 256-byte register records, exactly as the gateway sends them.
 * Reserved bytes are not interpreted and are kept as received. IPv4 values
 * are host parts under the network base address, except the DNS server. */
typedef struct OrganizationRecord {
    uint8_t inUse;              /* 0: non-zero when configured */
    uint8_t emptyMark;          /* 1: 1 in an empty record */
    uint16_t number;            /* 2: 0 to 999, equal to the slot */
    RegisterText24 description; /* 4 */
    uint32_t ssiLow;            /* 32 */
    uint32_t ssiHigh;           /* 36: 0: no SSI range */
    uint32_t userNumberLow;     /* 40 */
    uint32_t userNumberHigh;    /* 44: 0: no user-number range */
    uint32_t ipHostLow;         /* 48: handed out as base OR host part */
    uint32_t ipHostHigh;        /* 52: 0: no IP range */
    uint16_t profileLow;        /* 56 */
    uint16_t profileHigh;       /* 58: 0: no profile range */
    uint32_t flags;             /* 60: bit 31 publishing restricted */
    uint8_t reserved64[192];    /* 64 */
} OrganizationRecord;

typedef struct ProfileRecord {
    uint8_t inUse;                           /* 0 */
    uint8_t emptyMark;                       /* 1 */
    uint16_t number;                         /* 2: 0 to 1999, equal to the slot */
    RegisterText24 description;              /* 4 */
    uint32_t shortNumberFormat;              /* 32: bits 23-0 prefix, 31-24 wildcard digits */
    uint8_t reserved36[16];                  /* 36 */
    uint32_t dispatcherUserNumber;           /* 52 */
    uint32_t flags;                          /* 56: bit 2 associated organizations active */
    uint32_t dnsServer;                      /* 60: full IPv4 address */
    uint32_t cellMap[8];                     /* 64: 256 bits */
    uint16_t homeOrganization;               /* 96: 0 all organizations */
    uint8_t securityMode;                    /* 98 */
    uint8_t keyStreamGenerator;              /* 99 */
    uint16_t associatedOrganizations[16];    /* 100: 0 free */
    uint8_t callPriority;                    /* 132 */
    uint8_t groupInactivityTimeout;          /* 133: seconds */
    uint8_t maxCallDuration;                 /* 134: minutes */
    uint8_t maxPttDuration;                  /* 135: seconds */
    uint16_t subscriberClassMask;            /* 136 */
    uint8_t lateEntryTimer;                  /* 138: seconds, 255 disabled */
    uint8_t individualInactivityTimeout;     /* 139: tenths of a minute */
    uint16_t voiceGateway1;                  /* 140 */
    uint16_t voiceGateway2;                  /* 142 */
    uint16_t packetDataGateway1;             /* 144 */
    uint16_t packetDataGateway2;             /* 146 */
    uint16_t mobileServiceRestrictions;      /* 148 */
    uint16_t dialInServiceRestrictions;      /* 150 */
    uint16_t applicationServiceRestrictions; /* 152 */
    uint8_t reserved154[38];                 /* 154 */
    uint32_t groupPermissions[16];           /* 192 */
} ProfileRecord;

/* SsiRecord.kind */
#define SSI_KIND_MOBILE 1
#define SSI_KIND_GROUP 2
#define SSI_KIND_APPLICATION 5
#define SSI_KIND_DIAL_IN 6
#define SSI_KIND_EMERGENCY 7

typedef struct SsiRecord {
    uint8_t inUse;                       /* 0 */
    uint8_t blocked;                     /* 1 */
    uint8_t kind;                        /* 2: SSI_KIND_* */
    uint8_t emptyMark;                   /* 3 */
    uint32_t ssi;                        /* 4: 1 to 16777215 */
    uint32_t userNumber;                 /* 8: 0 none */
    uint32_t ipHost;                     /* 12: handed out as base OR host part */
    uint16_t profile;                    /* 16 */
    uint16_t flags;                      /* 18 */
    RegisterText16 groupText;            /* 20 */
    RegisterText24 description;          /* 40 */
    uint32_t pin;                        /* 68 */
    uint8_t tei[8];                      /* 72 */
    uint8_t securityFlags;               /* 80 */
    uint8_t securitySet;                 /* 81 */
    uint8_t reserved82[42];              /* 82 */
    uint32_t securitySetTime;            /* 124: packed local date and time */
    uint8_t simIdentity[10];             /* 128 */
    uint8_t callTransferTime;            /* 138 */
    uint8_t callTransferMode;            /* 139 */
    PackedDialDigits callTransferNumber; /* 140 */
    uint32_t visitingSsi;                /* 156 */
    uint16_t visitingMnc;                /* 160 */
    uint16_t visitingMcc;                /* 162 */
    uint8_t reserved164[28];             /* 164 */
    uint32_t groupIncludes[16];          /* 192 */
} SsiRecord;

typedef struct RegistrationRecord {
    uint8_t state;               /* 0: 0 no information, 1 update time-out, 2 de-registered,
                                    3 registered, 4 temporarily disabled */
    uint8_t reserved1;           /* 1 */
    uint16_t node;               /* 2 */
    uint32_t ssi;                /* 4 */
    uint32_t time;               /* 8: packed local date and time */
    uint32_t flags;              /* 12 */
    uint32_t msClass;            /* 16 */
    uint8_t scchInformation;     /* 20 */
    uint8_t energyEconomyGroup;  /* 21 */
    uint8_t reserved22[106];     /* 22 */
    uint32_t attachedGroups[32]; /* 128 */
} RegistrationRecord;

/* A command line for the gateway, in the terminal's command language. */
typedef struct SubscriberCommandText {
    uint16_t capacity; /* must be 128 */
    uint16_t length;
    char text[128];
} SubscriberCommandText;

/* Record types of SubscriberGetNextDownload and SubscriberGetUpdate. */
#define SUBSCRIBER_RECORD_ORGANIZATION 1
#define SUBSCRIBER_RECORD_PROFILE 2
#define SUBSCRIBER_RECORD_SSI 3
#define SUBSCRIBER_RECORD_REGISTRATION 4
/* Actions of SubscriberGetUpdate. */
#define SUBSCRIBER_ACTION_PUT 1
#define SUBSCRIBER_ACTION_DELETE 2

/* ---- Audio ------------------------------------------------------------- */

/* 60 ms of speech: 480 samples of 16-bit mono PCM at 8,000 samples a second. */
typedef struct SpeechBlock {
    int16_t samples[480];
} SpeechBlock;

/* Device ids of AudioSetWavOut and AudioSetWavIn: this one closes. */
#define AUDIO_DEVICE_NONE 0xFFFFFFFFu
/* Stream states of AudioSetStreamIn and AudioSetStreamOut. */
#define AUDIO_STREAM_ON 1
#define AUDIO_STREAM_OFF (-1)

/* ---- Start-up, shut-down and version ---------------------------------- */

/* Version record of KorvaldenApiGetVersion2. */
typedef struct KorvaldenApiVersionRecord {
    uint32_t versionNumber;      /* 20090219 */
    KorvaldenText64 versionText; /* "7.30 2009-02-19", capacity 64 */
} KorvaldenApiVersionRecord;

#pragma pack(pop)

/* API state and connection. */
KORVALDEN_API int32_t KorvaldenApiGetConnectionStatus(uint16_t* nodeNumber, uint8_t* bscNumber, uint32_t* gatewayIpv4,
    uint16_t* gatewayPort, const char** nodeDescription);
KORVALDEN_API int32_t KorvaldenApiGetConnectionStatus2(KorvaldenApiConnectionRecord* record);
KORVALDEN_API int32_t KorvaldenApiGetGatewayInformation(uint32_t gatewayIndex, KorvaldenApiGatewayInformation* record);
KORVALDEN_API int32_t KorvaldenApiGetUserInformation(KorvaldenApiUserInformation* record);
KORVALDEN_API int32_t ConfigGetUserTsi(TetraAddress* tsi);
KORVALDEN_API int32_t ConfigGetUserNumberLong(TetraAddress* userNumber);
KORVALDEN_API int32_t ConfigGetUserNumberShort(TetraAddress* userNumber);
KORVALDEN_API int32_t ConfigGetUserDescription(const char** description);
KORVALDEN_API int32_t ConfigGetUserDescription2(KorvaldenText24* description);
KORVALDEN_API int32_t ConfigOpenGuiWindow(void);

/* Configuration, PIN and identity entry. */
KORVALDEN_API int32_t ConfigGetGatewayParameters(uint32_t gatewayIndex, ConfigGatewayParameters* record);
KORVALDEN_API int32_t ConfigSetGatewayParameters(uint32_t gatewayIndex, ConfigGatewayParameters record);
KORVALDEN_API int32_t ConfigGetUserParameters(ConfigUserParameters* record);
KORVALDEN_API int32_t ConfigSetUserParameters(ConfigUserParameters record);
KORVALDEN_API int32_t KorvaldenApiEnterPinCode(uint32_t pin);
KORVALDEN_API int32_t KorvaldenApiEnterUserIdentity(TetraAddress identity);

/* Start-up, shut-down and version. */
KORVALDEN_API int32_t KorvaldenApiStartup(uint32_t interfaceVersion);
KORVALDEN_API void KorvaldenApiShutdown(void);
KORVALDEN_API int32_t KorvaldenApiGetVersion(const char** versionText, uint32_t* versionNumber);
KORVALDEN_API int32_t KorvaldenApiGetVersion2(KorvaldenApiVersionRecord* record);

/* Calls. Handles are 1 to 255. */
KORVALDEN_API int32_t CallSetup(TetraAddress* party, uint8_t priority, uint8_t callType);
KORVALDEN_API int32_t CallSetup2(TetraAddress* party, uint8_t priority, uint8_t callType, uint32_t hook);
KORVALDEN_API int32_t CallGetNewIncomingCall(CallInfo* info);
KORVALDEN_API int32_t CallGetCallParameter(int32_t handle, CallInfo* info);
KORVALDEN_API int32_t CallActivatePtt(int32_t handle, uint8_t priority);
KORVALDEN_API int32_t CallReleasePtt(int32_t handle);
KORVALDEN_API int32_t CallIncomingCallConnect(int32_t handle);
KORVALDEN_API int32_t CallDisconnect(int32_t handle, uint8_t cause);
KORVALDEN_API int32_t CallDeleteItem(int32_t handle);

/* DGNA and enable/disable. The handle is always 1. */
KORVALDEN_API int32_t DgnaSendCommand(
    TetraAddress target, uint32_t groupCount, TetraAddress* groups, uint8_t command, uint8_t parameter);
KORVALDEN_API int32_t DgnaGetResult(int32_t handle, TetraAddress* target, uint8_t* command, uint8_t* parameter,
    uint32_t* groupCount, DgnaGroupResult** groups);
KORVALDEN_API int32_t DgnaDeleteItem(int32_t handle);
KORVALDEN_API int32_t EnableDisableSendCommand(TetraAddress target, uint8_t command, uint8_t mode);
KORVALDEN_API int32_t EnableDisableGetResult(int32_t handle, TetraAddress* target, uint8_t* command, uint8_t* mode,
    uint32_t* result, uint8_t* value1, uint8_t* value2);
KORVALDEN_API int32_t EnableDisableDeleteItem(int32_t handle);

/* Subscriber register: -2 not downloaded, -1 bad argument (null pointers
 * included), -3 nothing stored or nothing more, -4 no registration
 * information (records) or download again (updates). */
KORVALDEN_API int32_t SubscriberGetOrganizationRecord1(uint32_t number, OrganizationRecord* record);
KORVALDEN_API int32_t SubscriberGetProfileRecord1(uint32_t number, ProfileRecord* record);
KORVALDEN_API int32_t SubscriberGetSsiRecord1(uint32_t ssi, SsiRecord* record);
KORVALDEN_API int32_t SubscriberGetRegistrationRecord1(uint32_t ssi, RegistrationRecord* record);
KORVALDEN_API int32_t SubscriberGetSsiFromUserNo(uint32_t userNumber, uint32_t* ssi);
KORVALDEN_API int32_t SubscriberGetSsiFromIpAddr(uint32_t ipAddress, uint32_t* ssi);
KORVALDEN_API int32_t SubscriberInitDownload(void);
KORVALDEN_API int32_t SubscriberGetNextDownload(uint32_t* recordType, uint32_t* key);
KORVALDEN_API int32_t SubscriberGetUpdate(uint32_t* recordType, uint32_t* action, uint32_t* key);
KORVALDEN_API int32_t SubscriberSendCommand(SubscriberCommandText line);
KORVALDEN_API int32_t SubscriberOpenGuiWindow(void);

/* Audio of a call: 1 a block delivered, 0 done, -1 bad argument, -2 the call
 * is not active (or has no channel), -3 no free audio channel, -4 the device
 * cannot be opened, -9 no memory, -99 the library is not started. */
KORVALDEN_API int32_t AudioSetWavOut(int32_t handle, uint32_t deviceId, uint32_t speakerFlags);
KORVALDEN_API int32_t AudioGetWavOut(int32_t handle, uint32_t* deviceId, uint32_t* speakerFlags);
KORVALDEN_API int32_t AudioSetWavIn(int32_t handle, uint32_t deviceId);
KORVALDEN_API int32_t AudioGetWavIn(int32_t handle, uint32_t* deviceId);
KORVALDEN_API int32_t AudioSetStreamIn(int32_t handle, int32_t state);
KORVALDEN_API int32_t AudioGetStreamIn(int32_t handle, int32_t* state);
KORVALDEN_API int32_t AudioStreamInSendSpeech(int32_t handle, SpeechBlock block);
KORVALDEN_API int32_t AudioStreamInGetBufferLevel(int32_t handle, uint32_t* level);
KORVALDEN_API int32_t AudioSetStreamOut(int32_t handle, int32_t state);
KORVALDEN_API int32_t AudioGetStreamOut(int32_t handle, int32_t* state);
KORVALDEN_API int32_t AudioStreamOutReceiveSpeech(int32_t handle, SpeechBlock* block);

#ifdef __cplusplus
} /* extern "C" */

#include <cstddef>
static_assert(sizeof(TetraAddress) == 32);
static_assert(offsetof(TetraAddress, u.tsi.ssi) == 4 && offsetof(TetraAddress, u.tsi.mnc) == 8);
static_assert(offsetof(TetraAddress, u.tsi.mcc) == 10 && offsetof(TetraAddress, u.tsi.reserved) == 12);
static_assert(offsetof(TetraAddress, u.dialled.count) == 4 && offsetof(TetraAddress, u.dialled.digits) == 5);
static_assert(offsetof(TetraAddress, u.dialled.reserved) == 29);
static_assert(sizeof(PackedDialDigits) == 16);
static_assert(sizeof(SdsTimeStamp) == 8 && offsetof(SdsTimeStamp, seconds) == 4);
static_assert(sizeof(SdsItem) == 396);
static_assert(offsetof(SdsItem, reportTime) == 8 && offsetof(SdsItem, reportStatus) == 24);
static_assert(offsetof(SdsItem, source) == 32 && offsetof(SdsItem, destination) == 64);
static_assert(offsetof(SdsItem, kind) == 128 && offsetof(SdsItem, protocolOrStatus) == 132);
static_assert(offsetof(SdsItem, bitLength) == 134 && offsetof(SdsItem, userData) == 136);
static_assert(offsetof(SdsItem, deliveryReport) == 392 && offsetof(SdsItem, consumedReport) == 393);
static_assert(offsetof(SdsItem, validity) == 394);
static_assert(sizeof(CallInfo) == 112);
static_assert(offsetof(CallInfo, phase) == 8 && offsetof(CallInfo, ownCall) == 9);
static_assert(offsetof(CallInfo, callType) == 10 && offsetof(CallInfo, talkState) == 11);
static_assert(offsetof(CallInfo, pttState) == 12 && offsetof(CallInfo, priority) == 13);
static_assert(offsetof(CallInfo, disconnectCause) == 14 && offsetof(CallInfo, flags) == 15);
static_assert(offsetof(CallInfo, calledParty) == 16 && offsetof(CallInfo, callingParty) == 48);
static_assert(offsetof(CallInfo, talkingParty) == 80);
static_assert(sizeof(DgnaGroupResult) == 36);
static_assert(sizeof(KorvaldenText24) == 28 && offsetof(KorvaldenText24, text) == 4);
static_assert(sizeof(KorvaldenText32) == 36 && offsetof(KorvaldenText32, text) == 4);
static_assert(sizeof(KorvaldenApiConnectionRecord) == 44);
static_assert(offsetof(KorvaldenApiConnectionRecord, nodeNumber) == 4);
static_assert(offsetof(KorvaldenApiConnectionRecord, bscNumber) == 6);
static_assert(offsetof(KorvaldenApiConnectionRecord, nodeDescription) == 8);
static_assert(sizeof(KorvaldenApiGatewayInformation) == 40);
static_assert(offsetof(KorvaldenApiGatewayInformation, statusText) == 4);
static_assert(sizeof(KorvaldenApiUserInformation) == 96);
static_assert(offsetof(KorvaldenApiUserInformation, ownTsi) == 4);
static_assert(offsetof(KorvaldenApiUserInformation, longUserNumber) == 36);
static_assert(offsetof(KorvaldenApiUserInformation, userDescription) == 68);
static_assert(sizeof(ConfigGatewayParameters) == 36);
static_assert(offsetof(ConfigGatewayParameters, port) == 4 && offsetof(ConfigGatewayParameters, description) == 8);
static_assert(sizeof(ConfigUserParameters) == 40);
static_assert(offsetof(ConfigUserParameters, identityPrompt) == 32 && offsetof(ConfigUserParameters, pin) == 36);
static_assert(sizeof(KorvaldenText64) == 68);
static_assert(offsetof(KorvaldenText64, length) == 2 && offsetof(KorvaldenText64, text) == 4);
static_assert(sizeof(KorvaldenApiVersionRecord) == 72);
static_assert(offsetof(KorvaldenApiVersionRecord, versionText) == 4);
static_assert(sizeof(RegisterText16) == 20 && sizeof(RegisterText24) == 28);
static_assert(offsetof(RegisterText24, length) == 2 && offsetof(RegisterText24, text) == 4);
static_assert(sizeof(OrganizationRecord) == 256);
static_assert(offsetof(OrganizationRecord, emptyMark) == 1 && offsetof(OrganizationRecord, number) == 2);
static_assert(offsetof(OrganizationRecord, description) == 4 && offsetof(OrganizationRecord, ssiLow) == 32);
static_assert(offsetof(OrganizationRecord, ssiHigh) == 36 && offsetof(OrganizationRecord, userNumberLow) == 40);
static_assert(offsetof(OrganizationRecord, userNumberHigh) == 44 && offsetof(OrganizationRecord, ipHostLow) == 48);
static_assert(offsetof(OrganizationRecord, ipHostHigh) == 52 && offsetof(OrganizationRecord, profileLow) == 56);
static_assert(offsetof(OrganizationRecord, profileHigh) == 58 && offsetof(OrganizationRecord, flags) == 60);
static_assert(sizeof(ProfileRecord) == 256);
static_assert(offsetof(ProfileRecord, number) == 2 && offsetof(ProfileRecord, description) == 4);
static_assert(offsetof(ProfileRecord, shortNumberFormat) == 32 && offsetof(ProfileRecord, dispatcherUserNumber) == 52);
static_assert(offsetof(ProfileRecord, flags) == 56 && offsetof(ProfileRecord, dnsServer) == 60);
static_assert(offsetof(ProfileRecord, cellMap) == 64 && offsetof(ProfileRecord, homeOrganization) == 96);
static_assert(offsetof(ProfileRecord, securityMode) == 98 && offsetof(ProfileRecord, keyStreamGenerator) == 99);
static_assert(offsetof(ProfileRecord, associatedOrganizations) == 100 && offsetof(ProfileRecord, callPriority) == 132);
static_assert(
    offsetof(ProfileRecord, groupInactivityTimeout) == 133 && offsetof(ProfileRecord, maxCallDuration) == 134);
static_assert(offsetof(ProfileRecord, maxPttDuration) == 135 && offsetof(ProfileRecord, subscriberClassMask) == 136);
static_assert(offsetof(ProfileRecord, lateEntryTimer) == 138);
static_assert(offsetof(ProfileRecord, individualInactivityTimeout) == 139);
static_assert(offsetof(ProfileRecord, voiceGateway1) == 140 && offsetof(ProfileRecord, voiceGateway2) == 142);
static_assert(offsetof(ProfileRecord, packetDataGateway1) == 144 && offsetof(ProfileRecord, packetDataGateway2) == 146);
static_assert(offsetof(ProfileRecord, mobileServiceRestrictions) == 148);
static_assert(offsetof(ProfileRecord, dialInServiceRestrictions) == 150);
static_assert(offsetof(ProfileRecord, applicationServiceRestrictions) == 152);
static_assert(offsetof(ProfileRecord, groupPermissions) == 192);
static_assert(sizeof(SsiRecord) == 256);
static_assert(
    offsetof(SsiRecord, blocked) == 1 && offsetof(SsiRecord, kind) == 2 && offsetof(SsiRecord, emptyMark) == 3);
static_assert(
    offsetof(SsiRecord, ssi) == 4 && offsetof(SsiRecord, userNumber) == 8 && offsetof(SsiRecord, ipHost) == 12);
static_assert(offsetof(SsiRecord, profile) == 16 && offsetof(SsiRecord, flags) == 18);
static_assert(offsetof(SsiRecord, groupText) == 20 && offsetof(SsiRecord, description) == 40);
static_assert(offsetof(SsiRecord, pin) == 68 && offsetof(SsiRecord, tei) == 72);
static_assert(offsetof(SsiRecord, securityFlags) == 80 && offsetof(SsiRecord, securitySet) == 81);
static_assert(offsetof(SsiRecord, securitySetTime) == 124 && offsetof(SsiRecord, simIdentity) == 128);
static_assert(offsetof(SsiRecord, callTransferTime) == 138 && offsetof(SsiRecord, callTransferMode) == 139);
static_assert(offsetof(SsiRecord, callTransferNumber) == 140 && offsetof(SsiRecord, visitingSsi) == 156);
static_assert(offsetof(SsiRecord, visitingMnc) == 160 && offsetof(SsiRecord, visitingMcc) == 162);
static_assert(offsetof(SsiRecord, groupIncludes) == 192);
static_assert(sizeof(RegistrationRecord) == 256);
static_assert(offsetof(RegistrationRecord, node) == 2 && offsetof(RegistrationRecord, ssi) == 4);
static_assert(offsetof(RegistrationRecord, time) == 8 && offsetof(RegistrationRecord, flags) == 12);
static_assert(offsetof(RegistrationRecord, msClass) == 16 && offsetof(RegistrationRecord, scchInformation) == 20);
static_assert(offsetof(RegistrationRecord, energyEconomyGroup) == 21);
static_assert(offsetof(RegistrationRecord, attachedGroups) == 128);
static_assert(sizeof(SubscriberCommandText) == 132 && offsetof(SubscriberCommandText, text) == 4);
static_assert(sizeof(SpeechBlock) == 960);
#endif

#endif /* KORVALDEN_API_H */
