// Window and message ids of the plugin's windows, also known to the tests
// that find the windows and watch the messages.
#pragma once

#include <wx/defs.h>

constexpr wxWindowID kConfigurationWindowId = wxID_HIGHEST + 105;
constexpr wxWindowID kSubscriberWindowId = wxID_HIGHEST + 106;
// The placeholder windows' text of the state they were last told.
constexpr wxWindowID kConnectionStateTextId = wxID_HIGHEST + 120;

// The private messages, carried as wxEVT_THREAD events with these ids: the
// request to show a window (posted to it) and the connection state (handled
// at once, the state in the event's integer).
constexpr int kShowWindowMessage = wxID_HIGHEST + 5;
constexpr int kConnectionStateMessage = wxID_HIGHEST + 8;

// The subscriber window's controls (template 106) and those of each of its
// register pages (template 108), found by these ids within their window.
namespace subscriber_ids {
inline constexpr int kHeader = 1006;
inline constexpr int kOrganizationLabel = 1072;
inline constexpr int kOrganizationCount = 1097;
inline constexpr int kProfileLabel = 1100;
inline constexpr int kProfileCount = 1101;
inline constexpr int kSsiLabel = 1074;
inline constexpr int kSsiCount = 1099;
inline constexpr int kStatusLine = 1075;
inline constexpr int kReload = 1060;
inline constexpr int kBrowser = 1061;
// A page's controls.
inline constexpr int kPageHeader = 1006;
inline constexpr int kSearchLabel = 1067;
inline constexpr int kSearchEdit = 1066;
inline constexpr int kGrid = 1063;
inline constexpr int kAddCopy = 1076;
inline constexpr int kChange = 1064;
inline constexpr int kDelete = 1065;
inline constexpr int kRegistration = 1069;
} // namespace subscriber_ids
// The progress dialogs of register changes (resources 1128 and 114).
constexpr wxWindowID kProgressProfDlgId = wxID_HIGHEST + 1128;
constexpr wxWindowID kProgressSsiDlgId = wxID_HIGHEST + 114;

// The organization dialog (resource 1127) and the registration details
// dialog (template 1080).
constexpr wxWindowID kChangeOrganizationDlgId = wxID_HIGHEST + 1127;
constexpr wxWindowID kRegDetailsDlgId = wxID_HIGHEST + 1080;

// The SSI details dialog and its five type pages (by their templates).
constexpr wxWindowID kSubscriberDetailsDialogId = wxID_HIGHEST + 241;
constexpr wxWindowID kSsiMobilePageId = wxID_HIGHEST + 240;
constexpr wxWindowID kSsiGroupPageId = wxID_HIGHEST + 242;
constexpr wxWindowID kSsiApplicationPageId = wxID_HIGHEST + 243;
constexpr wxWindowID kSsiDialInPageId = wxID_HIGHEST + 244;
constexpr wxWindowID kSsiEmergencyPageId = wxID_HIGHEST + 253;

// The profile dialog (resource 189) and its Setup dialogs, by resource:
// radio cell restrictions 217, service restrictions 238, associated
// organizations 228, subscriber class 236, short numbering 239, group
// restriction 235; and the group includes of a group SSI, 234.
constexpr wxWindowID kChangeProfileDlgId = wxID_HIGHEST + 189;
constexpr wxWindowID kProfileRestrictionsDlgId = wxID_HIGHEST + 217;
constexpr wxWindowID kProfileCallRestrictionsDlgId = wxID_HIGHEST + 238;
constexpr wxWindowID kProfileAssOrgsDlgId = wxID_HIGHEST + 228;
constexpr wxWindowID kProfileSubscrClassDlgId = wxID_HIGHEST + 236;
constexpr wxWindowID kProfileShortNumberDlgId = wxID_HIGHEST + 239;
constexpr wxWindowID kGrpTBProfileDlgId = wxID_HIGHEST + 235;
constexpr wxWindowID kGrpTBSubscriberDlgId = wxID_HIGHEST + 234;
