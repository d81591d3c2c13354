// The terminal's command groups, one function each over the session of the
// line (the dispatcher's table is in OmDispatch.cpp), and the pages they
// build, which append to the session's reply unless said otherwise.
#pragma once

#include <cstdint>

#include "om/OmSession.h"

// Groups 00, 01, 09 and 66: the library's status pages.
void OmCmd00System(COmSession& session);
void OmCmd01Gateways(COmSession& session);
void OmCmd09AddressTest(COmSession& session);
void OmCmd66Performance(COmSession& session);
// The CPU page; it replaces the reply.
void OmShowCpuPerformance(COmSession& session);

// Group 20, the register summary and check; 30, the API test calls; 51, the
// gateway pass-through.
void OmCmd20Register(COmSession& session);
void OmCmd30ApiCommands(COmSession& session);
void OmCmd51GatewayCommand(COmSession& session);

// Groups 21 to 26: the register views and change commands.
void OmCmd21Profiles(COmSession& session);
void OmCmd22Ssis(COmSession& session);
void OmCmd23UserNumbers(COmSession& session);
void OmCmd24IpAddresses(COmSession& session);
void OmCmd26Organizations(COmSession& session);

// Groups 70 to 72: Config.txt and the configuration.
void OmCmd70ConfigFile(COmSession& session);
void OmCmd71CommonConfig(COmSession& session);
void OmCmd72Gateways(COmSession& session);
void OmShowCommonConfig(COmSession& session);
void OmShowGatewayConfig(COmSession& session);

// Register print pages. The organization and profile pages and lists set
// their cursor of the session's slot first; the SSI pages take a subscriber
// index (a slot of the SSI table).
void OmShowOrganization(COmSession& session, std::uint32_t number);
void OmListOrganizations(COmSession& session, std::uint32_t start, std::uint32_t lines);
void OmShowProfile(COmSession& session, std::uint32_t number);
void OmListProfiles(COmSession& session, std::uint32_t start, std::uint32_t lines);
void OmShowSsi(COmSession& session, std::uint32_t subscriber);
void OmShowRegistration(COmSession& session, std::uint32_t subscriber);
void OmShowAttachedGroups(COmSession& session, std::uint32_t subscriber);
void OmShowGroupIncludeTable(COmSession& session, std::uint32_t subscriber);
void OmPrintSsiListHeader(COmSession& session);
void OmPrintSsiListLine(COmSession& session, std::uint32_t subscriber);

// Look-up and list pages by key; each stores its key in its cursor first.
void OmShowSsiBySsi(COmSession& session, std::uint32_t ssi);
void OmShowRegistrationBySsi(COmSession& session, std::uint32_t ssi);
void OmShowAttachedGroupsBySsi(COmSession& session, std::uint32_t ssi);
void OmListSsis(COmSession& session, std::uint32_t start, std::uint32_t lines);
void OmShowUserNumber(COmSession& session, std::uint32_t number);
void OmListUserNumbers(COmSession& session, std::uint32_t start, std::uint32_t lines);
void OmShowIpAddress(COmSession& session, std::uint32_t host);
void OmListIpAddresses(COmSession& session, std::uint32_t start, std::uint32_t lines);

// Profile detail pages; they replace the reply and check nothing.
void OmShowAssociatedOrganizations(COmSession& session, std::uint32_t profile);
void OmShowServiceRestrictions(COmSession& session, std::uint32_t profile);
void OmShowMobileServicePermissions(COmSession& session, std::uint32_t profile);
void OmShowApplicationServicePermissions(COmSession& session, std::uint32_t profile);
void OmShowDialInServicePermissions(COmSession& session, std::uint32_t profile);
void OmShowGroupRestrictions(COmSession& session, std::uint32_t profile);
void OmShowRadioCellPermission(COmSession& session, std::uint32_t profile);

// Local checks of register changes: true (with the refusal as the reply)
// when the line must not go on.
bool OmCheckChangesPermitted(COmSession& session);
bool OmCheckProfileConfigured(COmSession& session, std::uint32_t profile);
bool OmCheckOwnOrganizationProfile(COmSession& session, std::uint32_t profile);
bool OmCheckOwnOrganizationSsi(COmSession& session, std::uint32_t ssi);
