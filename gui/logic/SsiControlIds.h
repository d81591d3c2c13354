// Control ids of the SSI details dialog and of its five type pages. A page's
// control has the same id on every page that has it.
#pragma once

namespace ssi_ids {

// The dialog.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kSsi = 1008;
inline constexpr int kMessage = 1061;
inline constexpr int kRefresh = 1095;
inline constexpr int kApply = 1112;
inline constexpr int kKindList = 1379;
inline constexpr int kKindText = 1395; // the dialog's; the pages' 1395 is the organization text
inline constexpr int kPageFrame = 1450;

// Every page.
inline constexpr int kDescription = 1103;
inline constexpr int kProfileNumber = 1128;
inline constexpr int kProfileText = 1394;
inline constexpr int kOrganizationNumber = 1102;
inline constexpr int kOrganizationText = 1395;
inline constexpr int kUserNumber = 1062;
inline constexpr int kBlockedYes = 1350;
inline constexpr int kBlockedNo = 1351;

// The TSI (mobile, group, application).
inline constexpr int kTsiText = 1142;
inline constexpr int kTsiMcc = 1384;
inline constexpr int kTsiMnc = 1385;
inline constexpr int kTsiSsi = 1386;
inline constexpr int kTsiSeparator1 = 1387;
inline constexpr int kTsiSeparator2 = 1388;

// Mobile.
inline constexpr int kIpAddress = 1009;
inline constexpr int kIpText = 1318;
inline constexpr int kIpMask = 1348;
inline constexpr int kTei = 1130;
inline constexpr int kSim = 1131;
inline constexpr int kSecuritySetText = 1378;
inline constexpr int kSecurityClear = 1333;
inline constexpr int kSecurityRenew = 1334;
inline constexpr int kAuthenticationDisable = 1325;
inline constexpr int kEncryptionDisable = 1326; // also on the group page
inline constexpr int kAuthenticationState = 1391;
inline constexpr int kEncryptionState = 1392; // also on the group page

// Call transfer (mobile, application, dial-in; the number also emergency).
inline constexpr int kCallTransferList = 1380;
inline constexpr int kCallTransferText = 1396;
inline constexpr int kTransferNumber = 1132;
inline constexpr int kTransferTime = 1133;
inline constexpr int kTransferTimeSpin = 1408;

// Group.
inline constexpr int kGroupText = 1136;
inline constexpr int kGroupIncludesText = 1452;
inline constexpr int kGroupIncludesSetup = 1432;

// Application and dial-in.
inline constexpr int kPinBarred = 1081;
inline constexpr int kPinDisabled = 1082;
inline constexpr int kPinCodeChoice = 1239;
inline constexpr int kPinCode = 1141;
inline constexpr int kRegisterChangesAllowed = 1354;
inline constexpr int kRegisterChangesNotAllowed = 1355;

} // namespace ssi_ids
