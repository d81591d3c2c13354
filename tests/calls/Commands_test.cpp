#include <gtest/gtest.h>

#include "CallFixture.h"
#include "calls/CommandRecord.h"
#include "korvalden/KorvaldenApi.h"

namespace {

class CommandTest : public CallTest {
protected:
    void DeliverDgnaResult(const CMessage& m, std::size_t length)
    {
        router.Dispatch(ToWire(DgnaResult::kType), GatewayPayload(m.bytes.data(), length));
    }
};

// The answer's fixed part and room for two entries.
CMessage DgnaAnswer(const TetraAddress& target, std::uint8_t result)
{
    CMessage m(DgnaResult::kLength + DgnaResultEntry::kLength * 2);
    m.Tsi(OffsetOf(DgnaResult::TargetTsi), target).U8(OffsetOf(DgnaResult::Result), result);
    return m;
}

// The offset of an entry's field in the answer.
std::size_t EntryAt(std::size_t entry, DgnaResultEntry::Field field)
{
    return DgnaResult::kLength + DgnaResultEntry::kLength * entry + OffsetOf(field);
}

TEST_F(CommandTest, DgnaRequestBytesAndResult)
{
    TetraAddress group = Tsi(9000, 0, 0);
    EXPECT_EQ(dgna.SendCommand(Tsi(2002), 1, &group, 2, 6), 1);
    EXPECT_EQ(Value(group.u.tsi.mcc), 262) << "own network written into the caller's group";
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    const SentMessage& m = sent[0];
    EXPECT_EQ(m.type, ToWire(DgnaRequest::kType));
    ASSERT_EQ(m.payload.size(), 996u);
    const TetraAddress sentTarget = FieldTsi(m, DgnaRequest::TargetTsi);
    EXPECT_EQ(Value(sentTarget.u.tsi.mcc), 262);
    EXPECT_EQ(Value(sentTarget.u.tsi.mnc), 1);
    EXPECT_EQ(Value(sentTarget.u.tsi.ssi), 2002u);
    EXPECT_EQ(Field(m, DgnaRequest::Present), 1u);
    EXPECT_EQ(Field(m, DgnaRequest::Command), 2u);
    EXPECT_EQ(Field(m, DgnaRequest::Parameter), 6u);
    EXPECT_EQ(Field(m, DgnaRequest::GroupCount), 1u);
    const TetraAddress firstGroup = FieldTsi(m, DgnaRequest::GroupTsis);
    EXPECT_EQ(Value(firstGroup.u.tsi.ssi), 9000u);
    EXPECT_EQ(m.payload[OffsetOf(DgnaRequest::GroupDigits)], 0) << "a TSI group has no digits";

    TetraAddress target {};
    std::uint8_t command = 0, parameter = 0;
    std::uint32_t count = 0;
    DgnaGroupResult* groups = nullptr;
    EXPECT_EQ(dgna.GetResult(1, &target, &command, &parameter, &count, &groups), 0);
    EXPECT_EQ(dgna.SendCommand(Tsi(3003), 0, &group, 1, 0), -5) << "one command at a time, whatever the target";

    DeliverDgnaResult(DgnaAnswer(Tsi(3003), 5), 84);
    EXPECT_EQ(dgna.GetResult(1, &target, &command, &parameter, &count, &groups), 0) << "another target's answer";

    CMessage perGroup = DgnaAnswer(Tsi(2002), 199);
    perGroup.U16(OffsetOf(DgnaResult::EntryCount), 1).U8(EntryAt(0, DgnaResultEntry::Result), 7);
    perGroup.Tsi(EntryAt(0, DgnaResultEntry::GroupTsi), Tsi(9001));
    DeliverDgnaResult(perGroup, perGroup.bytes.size());
    ASSERT_EQ(dgna.GetResult(1, &target, &command, &parameter, &count, &groups), 1);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(Value(groups[0].result), 196u) << "no entry for the group: still pending";
    EXPECT_EQ(Value(target.u.tsi.ssi), 2002u);
    EXPECT_EQ(Value(target.u.tsi.mcc), 262) << "the target as the record holds it, like its groups";
    EXPECT_EQ(Value(target.u.tsi.mnc), 1);

    const CMessage all = DgnaAnswer(Tsi(2002), 3);
    DeliverDgnaResult(all, all.bytes.size());
    EXPECT_EQ(Value(groups[0].result), 3u);

    EXPECT_EQ(dgna.DeleteItem(1), 0);
    DeliverDgnaResult(all, all.bytes.size());
    EXPECT_EQ(dgna.GetResult(1, &target, &command, &parameter, &count, &groups), -2) << "late answer dropped";
}

TEST_F(CommandTest, DgnaEntryCountIsBoundedByTheFrameOnly)
{
    TetraAddress group = Tsi(9000);
    ASSERT_EQ(dgna.SendCommand(Tsi(2002), 1, &group, 1, 0), 1);
    CMessage m = DgnaAnswer(Tsi(2002), 199);
    m.U16(OffsetOf(DgnaResult::EntryCount), 0xFFFF);
    DeliverDgnaResult(m, m.bytes.size());
    TetraAddress target {};
    std::uint8_t command = 0, parameter = 0;
    std::uint32_t count = 0;
    DgnaGroupResult* groups = nullptr;
    EXPECT_EQ(dgna.GetResult(1, &target, &command, &parameter, &count, &groups), 1);

    // The group's entry after the 40th still counts.
    const std::size_t entries = 45;
    CMessage many(DgnaResult::kLength + DgnaResultEntry::kLength * entries);
    many.Tsi(OffsetOf(DgnaResult::TargetTsi), Tsi(2002)).U8(OffsetOf(DgnaResult::Result), 199);
    many.U16(OffsetOf(DgnaResult::EntryCount), static_cast<std::uint16_t>(entries));
    for (std::size_t j = 0; j < entries; ++j)
        many.U8(EntryAt(j, DgnaResultEntry::Result), 1)
            .Tsi(EntryAt(j, DgnaResultEntry::GroupTsi), Tsi(static_cast<std::uint32_t>(j == 42 ? 9000 : 8000 + j)));
    many.U8(EntryAt(42, DgnaResultEntry::Result), 7);
    DeliverDgnaResult(many, many.bytes.size());
    ASSERT_EQ(dgna.GetResult(1, &target, &command, &parameter, &count, &groups), 1);
    EXPECT_EQ(Value(groups[0].result), 7u);
}

TEST_F(CommandTest, DgnaArgumentChecks)
{
    TetraAddress group = Tsi(9000);
    struct Case {
        const char* name;
        std::uint32_t count;
        bool nullGroups;
        std::uint8_t command, parameter;
        std::int32_t result;
    };
    const Case cases[] = {
        { "two groups", 2, false, 1, 0, -1 },
        { "null groups", 0, true, 1, 0, -1 },
        { "command 5", 0, false, 5, 0, -1 },
        { "command 3 parameter 7", 1, false, 3, 7, -1 },
        { "command 2 parameter 0", 1, false, 2, 0, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            dgna.SendCommand(Tsi(2002), c.count, c.nullGroups ? nullptr : &group, c.command, c.parameter), c.result)
            << c.name;
    EXPECT_EQ(dgna.SendCommand(Tsi(0), 1, &group, 1, 0), -1);
    EXPECT_EQ(dgna.DeleteItem(2), -1);
    env.sendSucceeds = false;
    EXPECT_EQ(dgna.SendCommand(Tsi(2002), 1, &group, 1, 99), -3) << "command 1: the parameter is not checked";
    env.sendSucceeds = true;
    EXPECT_EQ(dgna.SendCommand(Tsi(2002), 1, &group, 1, 0), 1) << "a failed send left the record free";
}

TEST_F(CommandTest, EnableDisableRequestAndResult)
{
    EXPECT_EQ(enableDisable.SendCommand(Tsi(2002), 1, 0), -1);
    EXPECT_EQ(enableDisable.SendCommand(Tsi(2002), 3, 1), -1);
    ASSERT_EQ(enableDisable.SendCommand(Tsi(2002, 0, 0), 1, 3), 1);
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].payload.size(), 44u);
    EXPECT_EQ(Field(sent[0], EnableDisableRequest::Command), 1u);
    EXPECT_EQ(Field(sent[0], EnableDisableRequest::Mode), 1u);
    EXPECT_EQ(Field(sent[0], EnableDisableRequest::ModeHigh), 1u) << "mode 3 sets both mode bytes";
    EXPECT_EQ(enableDisable.SendCommand(Tsi(3003), 1, 1), -5);

    TetraAddress target {};
    std::uint8_t command = 0, mode = 0, v1 = 0, v2 = 0;
    std::uint32_t result = 0;
    EXPECT_EQ(enableDisable.GetResult(1, &target, &command, &mode, &result, &v1, &v2), 0);
    EXPECT_EQ(mode, 3) << "target, command and mode are always written";
    EXPECT_EQ(Value(target.u.tsi.mcc), 262) << "completed with the own network when sent";
    EXPECT_EQ(Value(target.u.tsi.mnc), 1);
    CIncoming<EnableDisableResult> answer;
    answer.SetTsi(EnableDisableResult::TargetTsi, Tsi(2002)).Set(EnableDisableResult::Result, 9);
    answer.Set(EnableDisableResult::Value1, 1).Set(EnableDisableResult::Value2, 2);
    router.Dispatch(ToWire(EnableDisableResult::kType),
        GatewayPayload(answer.bytes.data(), answer.bytes.size() - 1)); // one byte short: dropped
    EXPECT_EQ(enableDisable.GetResult(1, &target, &command, &mode, &result, &v1, &v2), 0);
    answer.Deliver(router);
    EXPECT_EQ(enableDisable.GetResult(1, &target, &command, &mode, &result, &v1, &v2), 1);
    EXPECT_EQ(result, 9u);
    EXPECT_EQ(v1, 1);
    EXPECT_EQ(v2, 2);
    EXPECT_EQ(enableDisable.GetResult(1, nullptr, &command, &mode, &result, &v1, &v2), -1);
    EXPECT_EQ(enableDisable.DeleteItem(1), 0);
    EXPECT_EQ(enableDisable.GetResult(1, &target, &command, &mode, &result, &v1, &v2), -2);
}

} // namespace
