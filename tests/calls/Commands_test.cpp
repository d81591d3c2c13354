#include <gtest/gtest.h>

#include "CallFixture.h"
#include "api/KorvaldenApi.h"
#include "api/calls/CommandRecord.h"

namespace {

class CommandTest : public CallTest {
protected:
    void SetUp() override
    {
        CallTest::SetUp();
        DgnaDeleteItem(1);
        EnableDisableDeleteItem(1);
    }
};

CMessage DgnaAnswer(const TetraAddress& target, std::uint8_t result)
{
    CMessage m(28 + 28 * 2);
    m.Tsi(0, target).U8(24, result);
    return m;
}

TEST_F(CommandTest, DgnaRequestBytesAndResult)
{
    TetraAddress group = Tsi(9000, 0, 0);
    EXPECT_EQ(DgnaSendCommand(Tsi(2002), 1, &group, 2, 6), 1);
    EXPECT_EQ(Value(group.u.tsi.mcc), 262) << "own network written into the caller's group";
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    const SentMessage& m = sent[0];
    EXPECT_EQ(m.type, kMsgDgnaRequest);
    ASSERT_EQ(m.payload.size(), 996u);
    EXPECT_EQ(m.U16(0), 262);
    EXPECT_EQ(m.U16(2), 1);
    EXPECT_EQ(m.U32(4), 2002u);
    EXPECT_EQ(m.payload[24], 1);
    EXPECT_EQ(m.payload[25], 2);
    EXPECT_EQ(m.payload[26], 6);
    EXPECT_EQ(m.U16(28), 1);
    EXPECT_EQ(m.U32(36), 9000u);
    EXPECT_EQ(m.payload[352], 0) << "a TSI group has no digits";

    TetraAddress target{};
    std::uint8_t command = 0, parameter = 0;
    std::uint32_t count = 0;
    DgnaGroupResult* groups = nullptr;
    EXPECT_EQ(DgnaGetResult(1, &target, &command, &parameter, &count, &groups), 0);
    EXPECT_EQ(DgnaSendCommand(Tsi(3003), 0, &group, 1, 0), -5) << "one command at a time, whatever the target";

    OnDgnaResult(DgnaAnswer(Tsi(3003), 5).bytes.data(), 84);
    EXPECT_EQ(DgnaGetResult(1, &target, &command, &parameter, &count, &groups), 0) << "another target's answer";

    CMessage perGroup = DgnaAnswer(Tsi(2002), 199);
    perGroup.U16(26, 1).U8(28, 7).Tsi(32, Tsi(9001));
    OnDgnaResult(perGroup.bytes.data(), perGroup.bytes.size());
    ASSERT_EQ(DgnaGetResult(1, &target, &command, &parameter, &count, &groups), 1);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(Value(groups[0].result), 196u) << "no entry for the group: still pending";
    EXPECT_EQ(Value(target.u.tsi.ssi), 2002u);
    EXPECT_EQ(Value(target.u.tsi.mcc), 262) << "the target as the record holds it, like its groups";
    EXPECT_EQ(Value(target.u.tsi.mnc), 1);

    const CMessage all = DgnaAnswer(Tsi(2002), 3);
    OnDgnaResult(all.bytes.data(), all.bytes.size());
    EXPECT_EQ(Value(groups[0].result), 3u);

    EXPECT_EQ(DgnaDeleteItem(1), 0);
    OnDgnaResult(all.bytes.data(), all.bytes.size());
    EXPECT_EQ(DgnaGetResult(1, &target, &command, &parameter, &count, &groups), -2) << "late answer dropped";
}

TEST_F(CommandTest, DgnaEntryCountIsBoundedByTheFrameOnly)
{
    TetraAddress group = Tsi(9000);
    ASSERT_EQ(DgnaSendCommand(Tsi(2002), 1, &group, 1, 0), 1);
    CMessage m = DgnaAnswer(Tsi(2002), 199);
    m.U16(26, 0xFFFF);
    OnDgnaResult(m.bytes.data(), m.bytes.size());
    TetraAddress target{};
    std::uint8_t command = 0, parameter = 0;
    std::uint32_t count = 0;
    DgnaGroupResult* groups = nullptr;
    EXPECT_EQ(DgnaGetResult(1, &target, &command, &parameter, &count, &groups), 1);

    // The group's entry after the 40th still counts.
    const std::size_t entries = 45;
    CMessage many(28 + 28 * entries);
    many.Tsi(0, Tsi(2002)).U8(24, 199).U16(26, static_cast<std::uint16_t>(entries));
    for (std::size_t j = 0; j < entries; ++j)
        many.U8(28 + 28 * j, 1).Tsi(28 + 28 * j + 4, Tsi(static_cast<std::uint32_t>(j == 42 ? 9000 : 8000 + j)));
    many.U8(28 + 28 * 42, 7);
    OnDgnaResult(many.bytes.data(), many.bytes.size());
    ASSERT_EQ(DgnaGetResult(1, &target, &command, &parameter, &count, &groups), 1);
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
        {"two groups", 2, false, 1, 0, -1},  {"null groups", 0, true, 1, 0, -1},
        {"command 5", 0, false, 5, 0, -1},   {"command 3 parameter 7", 1, false, 3, 7, -1},
        {"command 2 parameter 0", 1, false, 2, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DgnaSendCommand(Tsi(2002), c.count, c.nullGroups ? nullptr : &group, c.command, c.parameter),
                  c.result)
            << c.name;
    EXPECT_EQ(DgnaSendCommand(Tsi(0), 1, &group, 1, 0), -1);
    EXPECT_EQ(DgnaDeleteItem(2), -1);
    env.sendSucceeds = false;
    EXPECT_EQ(DgnaSendCommand(Tsi(2002), 1, &group, 1, 99), -3) << "command 1: the parameter is not checked";
    env.sendSucceeds = true;
    EXPECT_EQ(DgnaSendCommand(Tsi(2002), 1, &group, 1, 0), 1) << "a failed send left the record free";
}

TEST_F(CommandTest, EnableDisableRequestAndResult)
{
    EXPECT_EQ(EnableDisableSendCommand(Tsi(2002), 1, 0), -1);
    EXPECT_EQ(EnableDisableSendCommand(Tsi(2002), 3, 1), -1);
    ASSERT_EQ(EnableDisableSendCommand(Tsi(2002, 0, 0), 1, 3), 1);
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].payload.size(), 44u);
    EXPECT_EQ(sent[0].type, kMsgEnableDisableRequest);
    EXPECT_EQ(sent[0].payload[25], 1);
    EXPECT_EQ(sent[0].payload[26], 1);
    EXPECT_EQ(sent[0].payload[42], 1) << "mode 3 sets both mode bytes";
    EXPECT_EQ(EnableDisableSendCommand(Tsi(3003), 1, 1), -5);

    TetraAddress target{};
    std::uint8_t command = 0, mode = 0, v1 = 0, v2 = 0;
    std::uint32_t result = 0;
    EXPECT_EQ(EnableDisableGetResult(1, &target, &command, &mode, &result, &v1, &v2), 0);
    EXPECT_EQ(mode, 3) << "target, command and mode are always written";
    EXPECT_EQ(Value(target.u.tsi.mcc), 262) << "completed with the own network when sent";
    EXPECT_EQ(Value(target.u.tsi.mnc), 1);
    CMessage answer(27);
    answer.Tsi(0, Tsi(2002)).U8(24, 9).U8(25, 1).U8(26, 2);
    OnEnableDisableResult(answer.bytes.data(), 26);  // one byte short: dropped
    EXPECT_EQ(EnableDisableGetResult(1, &target, &command, &mode, &result, &v1, &v2), 0);
    OnEnableDisableResult(answer.bytes.data(), answer.bytes.size());
    EXPECT_EQ(EnableDisableGetResult(1, &target, &command, &mode, &result, &v1, &v2), 1);
    EXPECT_EQ(result, 9u);
    EXPECT_EQ(v1, 1);
    EXPECT_EQ(v2, 2);
    EXPECT_EQ(EnableDisableGetResult(1, nullptr, &command, &mode, &result, &v1, &v2), -1);
    EXPECT_EQ(EnableDisableDeleteItem(1), 0);
    EXPECT_EQ(EnableDisableGetResult(1, &target, &command, &mode, &result, &v1, &v2), -2);
}

}  // namespace
