// The change lines of groups 21 and 22 as forms: 21/pppp/KEYWORD... and
// 22/ssssssss/KEYWORD..., the keyword from offset 7 or 11. An accepted line
// goes to the gateway whole, as typed, so most fields are only checked.
#pragma once

#include <array>

#include "om/pages/RegisterGroups.h"

namespace omchange {

// The profile number sits at offset 3 and is 4 wide, so "21/pppp" ends at offset 6 and the keyword
// starts at 7.
constexpr OmField kProfileNumber = OmDecimalField(3, 4, 0, kProfileCount - 1);
// The SSI number sits at offset 3 and is 8 wide, so "22/ssssssss" ends at 10 and the keyword
// starts at 11.
constexpr OmField kSsiNumber = OmDecimalField(3, 8, 1, kMaxSsi);
// Offset 0 is never valid on a line, so this field is always placed with At.
constexpr OmField kUserNumber7 = OmDecimalField(0, 7, 1, kMaxUserNumber);

constexpr OmField Sign(std::uint16_t offset)
{
    return OmChoiceField(offset, kOmSignChoices);
}
// Returns a copy, so kUserNumber7 itself keeps offset 0.
constexpr OmField At(OmField field, std::uint16_t offset)
{
    field.offset = offset;
    return field;
}
// Sets a field's ref. The SHORTNO text field is given ref 1, which is the one-digit field before
// it.
constexpr OmField Referring(OmField field, std::uint8_t ref)
{
    field.ref = ref;
    return field;
}

constexpr std::uint16_t Length(const char* text)
{
    std::uint16_t size = 0;
    while (text[size] != '\0')
        ++size;
    return size;
}

// Besides the key, a line may have up to three more slash positions. The first slash is always at
// 2.
struct ChangeShape {
    std::uint16_t minLength;
    std::uint16_t maxLength;
    const char* keyword;
    bool atEnd = false;
    std::array<std::uint16_t, 3> slashes {};
};

// The key is field 0 and the extra fields follow in argument order, so fieldCount is one more than
// the number of arguments.
template <typename... Fields>
constexpr OmForm Change(const OmField& key, std::uint16_t keywordOffset, const ChangeShape& shape, const char* checks,
    OmRegisterAction action, Fields... fields)
{
    OmForm form;
    form.minLength = shape.minLength;
    form.maxLength = shape.maxLength;
    form.keyword = shape.keyword;
    form.keywordOffset = keywordOffset;
    form.keywordAtEnd = shape.atEnd;
    form.slashes = { 2, shape.slashes[0], shape.slashes[1], shape.slashes[2] };
    form.fields[0] = key;
    std::uint8_t n = 1;
    ((form.fields[n++] = fields), ...);
    form.fieldCount = n;
    form.checks = checks;
    // The key kind comes from the key's range. Only kSsiNumber tops out at kMaxSsi, so every other
    // key counts as a profile.
    form.key = key.high == kMaxSsi ? OmFormKey::Ssi : OmFormKey::Profile;
    form.action = OmAction(action);
    return form;
}

// One setting of a profile: P, N, the fields, C, O, then the queue.
template <typename... Fields> constexpr OmForm Setting(const ChangeShape& shape, Fields... fields)
{
    // Every profile setting starts its keyword at 7, runs the checks P, F, C and O, and queues the
    // line.
    return Change(kProfileNumber, 7, shape, "PFCO", OmRegisterAction::Queue, fields...);
}

constexpr std::uint8_t kMobile = OmKindBit(SSI_KIND_MOBILE);
constexpr std::uint8_t kGroup = OmKindBit(SSI_KIND_GROUP);
constexpr std::uint8_t kApplication = OmKindBit(SSI_KIND_APPLICATION);
constexpr std::uint8_t kDialIn = OmKindBit(SSI_KIND_DIAL_IN);
constexpr std::uint8_t kEmergency = OmKindBit(SSI_KIND_EMERGENCY);
// Kind bits combine with OR, and kAnyKind lets a form through for every SSI kind.
constexpr std::uint8_t kAnyKind = kMobile | kGroup | kApplication | kDialIn | kEmergency;

constexpr const char* kMobileOnly = "Command only available for Mobile SSI!";
constexpr const char* kGroupOnly = "Command only available for Group SSI!";
constexpr const char* kTransferKinds = "Command only available for Mobile, Application and DialIn SSI!";

// One change of an existing SSI: P, S, the fields, X, O, K, then the queue.
template <typename... Fields>
constexpr OmForm SsiChange(const ChangeShape& shape, std::uint8_t kinds, const char* kindText, Fields... fields)
{
    // Every SSI change starts its keyword at 11, adds X and K to the checks, and is limited to the
    // SSI kinds in `kinds`. A refused kind gets kindText as the reply.
    OmForm form = Change(kSsiNumber, 11, shape, "PFXOK", OmRegisterAction::Queue, fields...);
    form.kinds = kinds;
    form.kindText = kindText;
    return form;
}

// A secret form makes OmRunRegisterGroup forget the line once it has run.
constexpr OmForm Secret(OmForm form)
{
    form.secret = true;
    return form;
}
// The rule sees all parsed field values, so it can check limits that span fields.
constexpr OmForm WithRule(OmForm form, bool (*rule)(const OmFormValues&))
{
    form.rule = rule;
    return form;
}
// A second keyword sets apart forms that share their first keyword and their length, such as the
// two GROUPINCL lines.
constexpr OmForm WithKeyword2(OmForm form, const char* keyword, std::uint16_t offset)
{
    form.keyword2 = keyword;
    form.keyword2Offset = offset;
    return form;
}

// The flags of a CELL line name nodes nnn, nnn + 1, ...: none past 255.
constexpr bool CellSpanFits(const OmFormValues& values)
{
    // Example: 250 + 6 = 256 passes, while 250 + 7 = 257 names node 256 and is refused.
    return values.field[1] + values.field[2] <= 256;
}

constexpr OmField Decimal(std::uint16_t offset, std::uint16_t width, std::uint32_t low, std::uint32_t high)
{
    return OmDecimalField(offset, width, low, high);
}
constexpr OmField Flags(std::uint16_t offset, std::uint16_t width)
{
    return OmWidthField(offset, width, OmFieldParser::FlagChars);
}

// A SHORTNO line reads its digits from offset 18 for at most six characters:
// a longer line would go to the gateway with digits nobody checked.
constexpr std::uint16_t kShortNumberMax = 24;
// A CALLTRFNO line: at most the 30 dial characters that are read.
constexpr std::uint16_t kTransferNumberMax = 52;

// Keywords that share a prefix are told apart by length. "21/pppp/PRIORITY/nn" is 19 characters,
// while "21/pppp/PRIORITY/-" is 18 and must end the line. Likewise, the SERVPERM bit form is 23
// characters, and the 16-flag form is 35.
constexpr auto kProfileChangeForms = std::array {
    Setting({ 17, 17, "/SSICALL/" }, Sign(16)),
    Setting({ 18, 18, "/SSIGROUP/" }, Sign(17)),
    Setting({ 17, 17, "/SECMODE/" }, OmChoiceField(16, "01234")),
    Setting({ 17, 17, "/SECKSG/" }, Decimal(15, 2, 0, 15)),
    Setting({ 18, kShortNumberMax, "/SHORTNO/", false, { 17 } }, Decimal(16, 1, 0, 6),
        Referring(OmTextField(18, OmFieldParser::Wildcard), 1)),
    Setting({ 16, 22, "/DISPNO/" }, Decimal(15, 0, 0, kMaxUserNumber)),
    Setting({ 19, 19, "/PRIORITY/" }, Decimal(17, 2, 1, 14)),
    Setting({ 18, 18, "/PRIORITY/-", true }),
    Setting({ 25, 25, "/INDIVTIMEOUT/" },
        [] {
            // "21/pppp/INDIVTIMEOUT/" is 21 characters, so the 4-character tenths field fills 21
            // to 24 and the line is exactly 25. Its value must lie in 1..250.
            OmField field = OmWidthField(21, 4, OmFieldParser::Tenths);
            field.low = 1;
            field.high = 250;
            return field;
        }()),
    Setting({ 22, 22, "/INDIVTIMEOUT/-", true }),
    Setting({ 23, 23, "/GROUPTIMEOUT/" }, Decimal(21, 2, 0, 20)),
    Setting({ 22, 22, "/CALLDURMAX/" }, Decimal(19, 3, 1, 250)),
    Setting({ 20, 20, "/CALLDURMAX/-", true }),
    Setting({ 21, 21, "/PTTDURMAX/" }, Decimal(18, 3, 2, 250)),
    Setting({ 19, 19, "/PTTDURMAX/-", true }),
    Setting({ 20, 20, "/LATEENTRY/" }, Decimal(18, 2, 5, 60)),
    Setting({ 19, 19, "/LATEENTRY/-", true }),
    Setting({ 15, 15, "/CLASS/M", true }),
    Setting({ 30, 30, "/CLASS/" }, OmWidthField(14, 16, OmFieldParser::FlagMask16)),
    Setting({ 19, 19, "/SERVRESTR/" }, Sign(18)),
    Setting({ 23, 23, "/SERVPERM/M/", false, { 21 } }, Decimal(19, 2, 0, 15), Sign(22)),
    Setting({ 23, 23, "/SERVPERM/A/", false, { 21 } }, Decimal(19, 2, 0, 15), Sign(22)),
    Setting({ 23, 23, "/SERVPERM/D/", false, { 21 } }, Decimal(19, 2, 0, 15), Sign(22)),
    Setting({ 35, 35, "/SERVPERM/M/" }, Flags(19, 16)),
    Setting({ 35, 35, "/SERVPERM/A/" }, Flags(19, 16)),
    Setting({ 35, 35, "/SERVPERM/D/" }, Flags(19, 16)),
    Setting({ 20, 20, "/GROUPRESTR/" }, OmChoiceField(19, "-DA")),
    Setting({ 14, 14, "/CELL/" }, Sign(13)),
    WithRule(
        Setting({ 18, kOmLineCapacity, "/CELL/", false, { 16 } }, Decimal(13, 3, 0, 255), Flags(17, 0)), CellSpanFits),
    Setting({ 20, 20, "/VGNODE/", false, { 16 } }, Decimal(15, 1, 1, 2), Decimal(17, 3, 0, 999)),
    Setting({ 20, 20, "/PGNODE/", false, { 16 } }, Decimal(15, 1, 1, 2), Decimal(17, 3, 0, 999)),
    Setting({ 27, 27, "/DNS/" }, OmIpField(12)),
    Setting({ 16, 16, "/ASSORG/" }, Sign(15)),
    Change(kProfileNumber, 7, { 12, kOmLineCapacity, "/ADD/" }, "PF", OmRegisterAction::ProfileAdd, OmTextField(12)),
    Change(kProfileNumber, 7, { 11, 11, "/DEL" }, "PFCO", OmRegisterAction::ProfileDelete),
    Change(kProfileNumber, 7, { 20, 20, "/ASSORG/", false, { 18 } }, "PFCO", OmRegisterAction::AssociatedOrganization,
        Decimal(15, 3, 1, kOrganizationCount - 1), Sign(19)),
    WithKeyword2(Change(kProfileNumber, 7, { 33, 33, "/GROUPPERM/", false, { 31 } }, "PFCO",
                     OmRegisterAction::GroupPermissionAdd, At(kUserNumber7, 18), Sign(30), Sign(32)),
        "/ADD/", 25),
    WithKeyword2(Change(kProfileNumber, 7, { 29, 29, "/GROUPPERM/" }, "PFCO", OmRegisterAction::GroupPermissionRemove,
                     At(kUserNumber7, 18)),
        "/REM", 25),
};

// "22/ssssssss/SECSET/" is 19 characters, so the status letter U or E sits at 19, with its own
// reply when wrong.
constexpr OmField kStatusLetter = [] {
    OmField field = OmChoiceField(19, "UE", "Invalid Status character");
    return field;
}();

// Each SSI change is tried against the kind of the record it names. Two ADD forms are told apart
// by length: 46 characters with "/ADD/M/", and 30 characters with a kind letter at 16.
constexpr auto kSsiChangeForms = std::array {
    SsiChange({ 18, kOmLineCapacity, "/DESCR/" }, kAnyKind, nullptr, OmTextField(18)),
    SsiChange({ 35, 35, "/TSI/", false, { 20, 26 } }, kMobile | kApplication,
        "Command only available for Mobile or Application SSI!", Decimal(16, 4, 1, 1023), Decimal(21, 5, 1, 16383),
        Decimal(27, 8, 1, kMaxSsi)),
    SsiChange({ 17, 17, "/TSI/-", true }, kAnyKind, nullptr),
    SsiChange({ 19, 19, "/BLOCK/" }, kAnyKind, nullptr, Sign(18)),
    Secret(SsiChange({ 21, 29, "/PINCODE/" }, kApplication | kDialIn,
        "Command only available for Application and Dial-In SSI!",
        [] {
            // The PIN starts at 20 and the line may be 21 to 29 characters, which is one to nine
            // characters, within the value range 1..999999999.
            OmField field = OmTextField(20, OmFieldParser::Pin);
            field.low = 1;
            field.high = 999999999;
            return field;
        }())),
    SsiChange({ 31, 31, "/TEI/" }, kMobile, kMobileOnly, OmWidthField(16, 15, OmFieldParser::Tei)),
    SsiChange({ 17, 17, "/TEI/-", true }, kMobile, kMobileOnly),
    SsiChange({ 36, 36, "/SIM/" }, kMobile, kMobileOnly, OmWidthField(16, 20, OmFieldParser::HexBytes)),
    SsiChange({ 17, 17, "/SIM/-" }, kMobile, kMobileOnly),
    SsiChange({ 20, 20, "/SECSET/R" }, kMobile, kMobileOnly),
    SsiChange({ 20, 20, "/SECSET/C" }, kMobile, kMobileOnly),
    Secret(SsiChange({ 107, 107, "/SECSET/", false, { 20, 41, 74 } }, kMobile, kMobileOnly, kStatusLetter,
        OmWidthField(21, 20, OmFieldParser::HexBytes), OmWidthField(42, 32, OmFieldParser::HexBytes),
        OmWidthField(75, 32, OmFieldParser::HexBytes))),
    SsiChange({ 21, 21, "/AUTHDIS/" }, kMobile, kMobileOnly, Sign(20)),
    SsiChange({ 20, 20, "/AIEDIS/" }, kMobile | kGroup, "Command only available for Mobile and Group SSI!", Sign(19)),
    SsiChange({ 22, kOmLineCapacity, "/GROUPTEXT/" }, kGroup, kGroupOnly, OmTextField(22)),
    SsiChange({ 21, 21, "/CALLTRF/" }, kMobile | kApplication | kDialIn, kTransferKinds, OmChoiceField(20, "-RABUN")),
    SsiChange({ 22, kTransferNumberMax, "/CALLTRFNO/" }, kMobile | kApplication | kDialIn | kEmergency,
        "Command only available for Mobile, Application, DialIn or Emergency SSI!",
        OmTextField(22, OmFieldParser::DialDigits)),
    SsiChange({ 26, 26, "/CALLTRFTIME/" }, kMobile | kApplication | kDialIn, kTransferKinds, Decimal(24, 2, 5, 60)),
    SsiChange({ 23, 23, "/GROUPINCL/" }, kGroup, kGroupOnly, Sign(22)),
    SsiChange({ 20, 20, "/SUBREG/" }, kApplication, "Command only available for Application SSI!", Sign(19)),
    SsiChange({ 15, 15, "/DEL", true }, kAnyKind, nullptr),
    [] {
        // "22/ssssssss/GROUPINCL/" is 22 characters, the user number fills 22 to 28, and "/ADD" at
        // 29 ends at 33. The action is replaced, so this line does not go to the plain queue.
        OmForm form
            = WithKeyword2(SsiChange({ 33, 33, "/GROUPINCL/" }, kGroup, kGroupOnly, At(kUserNumber7, 22)), "/ADD", 29);
        form.action = OmAction(OmRegisterAction::IncludeAdd);
        return form;
    }(),
    [] {
        // Same shape as the add form, except that "/REM" at 29 selects removal.
        OmForm form
            = WithKeyword2(SsiChange({ 33, 33, "/GROUPINCL/" }, kGroup, kGroupOnly, At(kUserNumber7, 22)), "/REM", 29);
        form.action = OmAction(OmRegisterAction::IncludeRemove);
        return form;
    }(),
    Change(kSsiNumber, 11, { 46, 46, "/ADD/M/", false, { 22, 30 } }, "PF", OmRegisterAction::SsiAdd,
        Decimal(18, 4, 0, kProfileCount - 1), Decimal(23, 7, 0, kMaxUserNumber), OmIpField(31)),
    Change(kSsiNumber, 11, { 30, 30, "/ADD/", false, { 17, 22 } }, "PF", OmRegisterAction::SsiAdd,
        Decimal(18, 4, 0, kProfileCount - 1), Decimal(23, 7, 0, kMaxUserNumber), OmChoiceField(16, "GADE")),
};

} // namespace omchange
