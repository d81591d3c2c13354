// What the terminal shows and changes of the library: the configuration, the
// API state, the link and its status, the register with its command queue and
// the tasks' statistics. The library hands it to its terminal; a test hands
// its own objects.
#pragma once

class CApiConfig;
class CApiState;
class IGatewaySender;
class CGatewayLink;
class CGatewayStatusTable;
class CLinkWorkingCopy;
class CLibraryRegister;
class CTaskScheduler;
class CSubscriberRegister;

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
};
