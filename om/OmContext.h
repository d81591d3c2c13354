// What the terminal shows and changes of the library: the configuration, the
// API state, the link and its status, the register with its command queue,
// the tasks' statistics and the exports its API commands call. The library
// hands it to its terminal; a test hands its own objects.
#pragma once

#include "korvalden/KorvaldenApi.h"

class CApiConfig;
class CApiState;
class IGatewaySender;
class CGatewayLink;
class CGatewayStatusTable;
class CLinkWorkingCopy;
class CLibraryRegister;
class CTaskScheduler;
class CSubscriberRegister;

// The exports that group 30 calls as an application would: the library hands
// its own, so the terminal reaches them without linking the library's root.
struct OmApiCalls {
    decltype(&ConfigOpenGuiWindow) configOpenGuiWindow;
    decltype(&SubscriberOpenGuiWindow) subscriberOpenGuiWindow;
    decltype(&SubscriberInitDownload) subscriberInitDownload;
    decltype(&SubscriberGetNextDownload) subscriberGetNextDownload;
    decltype(&SubscriberGetUpdate) subscriberGetUpdate;
    decltype(&SubscriberGetSsiFromUserNo) subscriberGetSsiFromUserNo;
    decltype(&SubscriberGetSsiFromIpAddr) subscriberGetSsiFromIpAddr;
    decltype(&SubscriberGetOrganizationRecord1) subscriberGetOrganizationRecord;
    decltype(&SubscriberGetProfileRecord1) subscriberGetProfileRecord;
    decltype(&SubscriberGetSsiRecord1) subscriberGetSsiRecord;
    decltype(&SubscriberGetRegistrationRecord1) subscriberGetRegistrationRecord;
    decltype(&SubscriberSendCommand) subscriberSendCommand;
};

struct OmContext {
    CApiConfig& config;
    CApiState& state;
    // The current gateway as the link reports it.
    IGatewaySender& sender;
    // The forced gateway and the connect time.
    CGatewayLink& link;
    CGatewayStatusTable& gatewayStatus;
    CLinkWorkingCopy& linkCopy;
    CLibraryRegister& reg;
    CTaskScheduler& scheduler;
    const OmApiCalls& api;
};
