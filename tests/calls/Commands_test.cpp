/*
 * Tests the DGNA and enable/disable command records through SendCommand, GetResult and DeleteItem,
 * checking the request bytes taken from the test environment and the answers dispatched through
 * the router. Each test follows the order the records need. A send fills the single record, read
 * at index 1, and makes further sends Busy. Answers for that record's target are matched into it,
 * and DeleteItem frees it so later answers are dropped. Answers are byte buffers written at
 * offsets from the message field enums, and DeliverDgnaResult can cut a buffer short.
 */
#include <gtest/gtest.h>

#include "CallFixture.h"
#include "calls/CommandRecord.h"
#include "korvalden/KorvaldenApi.h"

namespace {

class CommandTest : public CallTest {
protected:
    // Dispatches only the first length bytes of m, so a test can hand the router either a
    // truncated or a full DgnaResult frame.
    void DeliverDgnaResult(const CMessage& m, std::size_t length)
    {
        router.Dispatch(ToWire(DgnaResult::kType), GatewayPayload(m.bytes.data(), length));
    }
};

// The answer's fixed part and room for two entries.
CMessage DgnaAnswer(const TetraAddress& target, std::uint8_t result)
{
    CMessage m(DgnaResult::kLength + DgnaResultEntry::kLength * 2);
    // Only the target and the overall result are set here; the tests write the entry count and the
    // entries themselves.
    m.Tsi(OffsetOf(DgnaResult::TargetTsi), target).U8(OffsetOf(DgnaResult::Result), result);
    return m;
}

// The offset of an entry's field in the answer.
std::size_t EntryAt(std::size_t entry, DgnaResultEntry::Field field)
{
    // Example: entry 42's Result field lies at DgnaResult::kLength + 42 * DgnaResultEntry::kLength
    // + OffsetOf(Result).
    return DgnaResult::kLength + DgnaResultEntry::kLength * entry + OffsetOf(field);
}

TEST_F(CommandTest, DgnaRequestBytesAndResult)
{
    TetraAddress group = Tsi(9000, 0, 0);
    // The group has mcc and mnc zero, and the test expects SendCommand to write the own network
    // code 262 into the caller's array itself.
    EXPECT_EQ(dgna.SendCommand(Tsi(2002), { &group, 1 }, 2, 6), CommandResult::Sent);
    EXPECT_EQ(Value(group.u.tsi.mcc), 262) << "own network written into the caller's group";
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    const SentMessage& m = sent[0];
    EXPECT_EQ(m.type, ToWire(DgnaRequest::kType));
    // The request has a fixed size of 996 bytes even though only one group is sent.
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

    DgnaCommandView view;
    // The record exists once the request is sent, but it reports no answer until one for its
    // target arrives.
    EXPECT_EQ(dgna.GetResult(1, view), CommandResult::NoAnswerYet);
    EXPECT_EQ(dgna.SendCommand(Tsi(3003), { &group, 0 }, 1, 0), CommandResult::Busy)
        << "one command at a time, whatever the target";

    // This frame is cut to 84 bytes and addressed to 3003, not the record's target 2002, so it
    // must leave the record unanswered.
    DeliverDgnaResult(DgnaAnswer(Tsi(3003), 5), 84);
    EXPECT_EQ(dgna.GetResult(1, view), CommandResult::NoAnswerYet) << "another target's answer";

    // An overall result of 199 is treated as an answer carrying per-group entries; group 9000 has
    // no entry, so its result is expected to be 196.
    CMessage perGroup = DgnaAnswer(Tsi(2002), 199);
    perGroup.U16(OffsetOf(DgnaResult::EntryCount), 1).U8(EntryAt(0, DgnaResultEntry::Result), 7);
    perGroup.Tsi(EntryAt(0, DgnaResultEntry::GroupTsi), Tsi(9001));
    DeliverDgnaResult(perGroup, perGroup.bytes.size());
    ASSERT_EQ(dgna.GetResult(1, view), CommandResult::Answered);
    EXPECT_EQ(view.groupCount, 1u);
    EXPECT_EQ(Value(view.groups[0].result), 196u) << "no entry for the group: still pending";
    EXPECT_EQ(Value(view.target.u.tsi.ssi), 2002u);
    EXPECT_EQ(Value(view.target.u.tsi.mcc), 262) << "the target as the record holds it, like its groups";
    EXPECT_EQ(Value(view.target.u.tsi.mnc), 1);

    const CMessage all = DgnaAnswer(Tsi(2002), 3);
    DeliverDgnaResult(all, all.bytes.size());
    // The view is read without another GetResult, so this expects it to show the group results as
    // the record updates them; an answer with result 3 and no entries sets the group to 3.
    EXPECT_EQ(Value(view.groups[0].result), 3u);

    EXPECT_EQ(dgna.DeleteItem(1), CommandResult::Done);
    DeliverDgnaResult(all, all.bytes.size());
    EXPECT_EQ(dgna.GetResult(1, view), CommandResult::NothingPending) << "late answer dropped";
}

TEST_F(CommandTest, DgnaEntryCountIsBoundedByTheFrameOnly)
{
    TetraAddress group = Tsi(9000);
    ASSERT_EQ(dgna.SendCommand(Tsi(2002), { &group, 1 }, 1, 0), CommandResult::Sent);
    // The entry count claims 0xFFFF, but the frame only has room for two entries; the answer must
    // still be taken.
    CMessage m = DgnaAnswer(Tsi(2002), 199);
    m.U16(OffsetOf(DgnaResult::EntryCount), 0xFFFF);
    DeliverDgnaResult(m, m.bytes.size());
    DgnaCommandView view;
    EXPECT_EQ(dgna.GetResult(1, view), CommandResult::Answered);

    // The group's entry after the 40th still counts.
    const std::size_t entries = 45;
    CMessage many(DgnaResult::kLength + DgnaResultEntry::kLength * entries);
    many.Tsi(OffsetOf(DgnaResult::TargetTsi), Tsi(2002)).U8(OffsetOf(DgnaResult::Result), 199);
    many.U16(OffsetOf(DgnaResult::EntryCount), static_cast<std::uint16_t>(entries));
    // Every entry gets result 1 and group 8000+j, except entry 42, whose group is 9000; its result
    // is then set to 7.
    for (std::size_t j = 0; j < entries; ++j)
        many.U8(EntryAt(j, DgnaResultEntry::Result), 1)
            .Tsi(EntryAt(j, DgnaResultEntry::GroupTsi), Tsi(static_cast<std::uint32_t>(j == 42 ? 9000 : 8000 + j)));
    many.U8(EntryAt(42, DgnaResultEntry::Result), 7);
    DeliverDgnaResult(many, many.bytes.size());
    ASSERT_EQ(dgna.GetResult(1, view), CommandResult::Answered);
    // A result of 7 shows entry 42 was read rather than cut off at a fixed entry limit.
    EXPECT_EQ(Value(view.groups[0].result), 7u);
}

TEST_F(CommandTest, DgnaArgumentChecks)
{
    TetraAddress group = Tsi(9000);
    struct Case {
        const char* name;
        std::size_t count;
        std::uint8_t command, parameter;
    };
    // Each case must be rejected before anything is sent.
    const Case cases[] = {
        { "two groups", 2, 1, 0 },
        { "command 5", 0, 5, 0 },
        { "command 3 parameter 7", 1, 3, 7 },
        { "command 2 parameter 0", 1, 2, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(dgna.SendCommand(Tsi(2002), { &group, c.count }, c.command, c.parameter), CommandResult::BadArgument)
            << c.name;
    // A target SSI of 0 is rejected, and DeleteItem accepts only index 1.
    EXPECT_EQ(dgna.SendCommand(Tsi(0), { &group, 1 }, 1, 0), CommandResult::BadArgument);
    EXPECT_EQ(dgna.DeleteItem(2), CommandResult::BadArgument);
    // While sends fail, SendCommand reports NotSent; the successful call after it shows the failed
    // send did not leave the record Busy.
    env.sendSucceeds = false;
    EXPECT_EQ(dgna.SendCommand(Tsi(2002), { &group, 1 }, 1, 99), CommandResult::NotSent)
        << "command 1: the parameter is not checked";
    env.sendSucceeds = true;
    EXPECT_EQ(dgna.SendCommand(Tsi(2002), { &group, 1 }, 1, 0), CommandResult::Sent)
        << "a failed send left the record free";
}

TEST_F(CommandTest, EnableDisableRequestAndResult)
{
    // Command 1 with mode 0 and command 3 with mode 1 are both rejected.
    EXPECT_EQ(enableDisable.SendCommand(Tsi(2002), 1, 0), CommandResult::BadArgument);
    EXPECT_EQ(enableDisable.SendCommand(Tsi(2002), 3, 1), CommandResult::BadArgument);
    ASSERT_EQ(enableDisable.SendCommand(Tsi(2002, 0, 0), 1, 3), CommandResult::Sent);
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].payload.size(), 44u);
    EXPECT_EQ(Field(sent[0], EnableDisableRequest::Command), 1u);
    EXPECT_EQ(Field(sent[0], EnableDisableRequest::Mode), 1u);
    // Mode 3 is expected to set Mode and ModeHigh to 1 each.
    EXPECT_EQ(Field(sent[0], EnableDisableRequest::ModeHigh), 1u) << "mode 3 sets both mode bytes";
    EXPECT_EQ(enableDisable.SendCommand(Tsi(3003), 1, 1), CommandResult::Busy);

    EnableDisableView view;
    // Before any answer arrives, GetResult already fills target, command and mode, with the
    // target's zero mcc and mnc replaced by 262 and 1.
    EXPECT_EQ(enableDisable.GetResult(1, view), CommandResult::NoAnswerYet);
    EXPECT_EQ(view.mode, 3) << "target, command and mode are always written";
    EXPECT_EQ(Value(view.target.u.tsi.mcc), 262) << "completed with the own network when sent";
    EXPECT_EQ(Value(view.target.u.tsi.mnc), 1);
    CIncoming<EnableDisableResult> answer;
    answer.SetTsi(EnableDisableResult::TargetTsi, Tsi(2002)).Set(EnableDisableResult::Result, 9);
    answer.Set(EnableDisableResult::Value1, 1).Set(EnableDisableResult::Value2, 2);
    router.Dispatch(ToWire(EnableDisableResult::kType),
        GatewayPayload(answer.bytes.data(), answer.bytes.size() - 1)); // one byte short: dropped
    EXPECT_EQ(enableDisable.GetResult(1, view), CommandResult::NoAnswerYet);
    // The full-length frame completes the record with result 9 and values 1 and 2.
    answer.Deliver(router);
    EXPECT_EQ(enableDisable.GetResult(1, view), CommandResult::Answered);
    EXPECT_EQ(view.result, 9u);
    EXPECT_EQ(view.value1, 1);
    EXPECT_EQ(view.value2, 2);
    // Deleting frees the record, so it then reads as NothingPending.
    EXPECT_EQ(enableDisable.DeleteItem(1), CommandResult::Done);
    EXPECT_EQ(enableDisable.GetResult(1, view), CommandResult::NothingPending);
}

} // namespace
