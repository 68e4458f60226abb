// The n-state button and 2-to-2 mux kinds: clicks step and publish, device values select the
// state that carries them, the mux's key table and its two words per state.
#include "KindFixture.h"

#include "guiobj/MultiStateKinds.h"

#include <QTest>

namespace guitest {
namespace {

using guiobj::CInit;

// The key table is checked first by itself, then the button and the mux as widgets on the
// fixture's device. AddVal texts list value/label pairs that become states; a click moves to the
// next state and publishes its value, and a value from the device selects the state that carries
// it. The button has one parameter, the mux two with consecutive sids, and its state follows from
// both words together. Tests read the stored words as well as the widget, so both directions are
// covered.
TEST(MuxKeyTableTest, EveryStateHasOneKeyAndOtherPairsNone)
{
    // All 16 pairs of these words are tried. A keyed pair must equal its table row, so two pairs
    // cannot share a state, and a count equal to kMuxStates means that each state was reached
    // once.
    const int flags[] = {0, 1, 256, 257};
    int keyed = 0;
    for (int first : flags)
        for (int second : flags) {
            const int state = guiobj::MuxStateOfKey(guiobj::MuxKey(first, second));
            if (state < 0)
                continue;
            ++keyed;
            EXPECT_EQ(guiobj::kMuxTable[state].first, first);
            EXPECT_EQ(guiobj::kMuxTable[state].second, second);
        }
    EXPECT_EQ(keyed, guiobj::kMuxStates);
    // The second word sits in the upper 16 bits: 256 is 0x0100, giving 0x01000001 with first word
    // 1. Likewise 0x01010001 is the pair 1/257, and 0x00010000 the pair 0/1, which has no state.
    EXPECT_EQ(guiobj::MuxKey(1, 256), 0x01000001u);
    EXPECT_EQ(guiobj::MuxStateOfKey(0x01010001u), 7);
    EXPECT_EQ(guiobj::MuxStateOfKey(0x00010000u), -1);
}

class MultiStateTest : public ::testing::Test, public KindFixture {
protected:
    // Builds a kind from reader params. For a mux, sid is that of the first word; the second word
    // lies at sid + 1.
    template <typename K>
    std::unique_ptr<K> MakeWith(uint16_t id, std::vector<std::pair<std::string, std::string>> params,
                                uint16_t sid = 0)
    {
        CInit init;
        init.sid = sid;
        init.params = std::move(params);
        return Make<K>(id, init);
    }
};

TEST_F(MultiStateTest, NStateButtonsStepAndFollowTheDevice)
{
    auto button = MakeWith<guiobj::CNStateButtonObj<int, int>>(1, {{"AddVal", "0/Off/1/On/2/Auto/"}, {"AddVal", "7/x/"}});
    // The second AddVal param adds no state: only the three pairs of the first are counted.
    ASSERT_EQ(button->GetCount(), 3);
    auto spy = Make<TestValueObj<int, int>>(1);
    Publish<int>(1, {2});
    EXPECT_EQ(button->GetLabelText(), "Auto");
    const int heard = spy->updates;
    button->click(); // Auto -> Off
    EXPECT_EQ(button->GetLabelText(), "Off");
    EXPECT_EQ(Stored<int>(1).data[0], 0);
    Publish<int>(1, {1});
    Publish<int>(1, {5}); // no state: On stays
    EXPECT_EQ(button->GetLabelText(), "On");
    button->click();
    EXPECT_EQ(spy->GetValue(), 2);
    // Four updates: two clicks and two publishes. The 5 counts too, though no state carries it.
    EXPECT_EQ(spy->updates, heard + 4);

    // Increment and Decrement keep the state and publish it again.
    button->step = 1.0f;
    // The step of 1 is not added: the result is the 2 of "Auto", not 3.
    EXPECT_EQ(button->Increment(), 2);
    EXPECT_EQ(spy->updates, heard + 5);

    // Read-only stops both the mouse and the key way of stepping, so neither the state nor the
    // count moves.
    button->SetReadOnly(true);
    button->click();
    QTest::keyClick(button.get(), Qt::Key_Up);
    EXPECT_EQ(button->GetLabelText(), "Auto");
    EXPECT_EQ(spy->updates, heard + 5);
}

TEST_F(MultiStateTest, NStateStatesOverScaledTypesAndTheirImages)
{
    // Values are written in shown units and stored in tenths: -6 is -60 and 1.5 is 15. The image
    // file named here does not exist, and the states must work without it.
    auto gain = MakeWith<guiobj::CNStateButtonObj<spec_dataobj::gain, int>>(
        2, {{"AddVal", "-6/Low/1.5/Mid/1.5/Again/"}, {"Imagepath", "1.5/no-such-state.png/"}, {"color2", "0xFF"}});
    ASSERT_EQ(gain->GetCount(), 3);
    // Both "Mid" and "Again" carry 15; a value from the device selects the first of them.
    Publish<int>(2, {15});
    EXPECT_EQ(gain->GetLabelText(), "Mid");
    gain->click();
    EXPECT_EQ(Stored<int>(2).data[0], 15); // "Again" carries 1.5 too
    EXPECT_EQ(gain->Looks()[1].color, QColor(0, 0, 255));
    Publish<int>(2, {-60});
    EXPECT_EQ(gain->GetLabelText(), "Low");

    // The last label lacks its closing slash, so "1/On" makes no state and only "Off" remains.
    auto open = MakeWith<guiobj::CNStateButtonObj<int, int>>(1, {{"AddVal", "0/Off/1/On"}});
    EXPECT_EQ(open->GetCount(), 1);
    auto none = MakeWith<guiobj::CNStateButtonObj<int, int>>(1, {});
    const int before = Stored<int>(1).data[0];
    none->click(); // no state: nothing to publish
    EXPECT_EQ(Stored<int>(1).data[0], before);
}

// Adds (id, sid) and (id, sid + 1) parameters of type U to the device.
template <typename U>
void AddMuxPair(model::ObjectList& list, uint16_t id, uint16_t sid)
{
    AddParameter<U>(list, id, sid, model::DtypePlain, 1, U{});
    // The cast makes the sid wrap: for 65535 the second word is at sid 0.
    AddParameter<U>(list, id, static_cast<uint16_t>(sid + 1), model::DtypePlain, 1, U{});
}

// Values run from 0 to 7 in order, so a state's value equals its index.
const char* const kMuxStatesText = "0/A/1/B/2/C/3/D/4/E/5/F/6/G/7/H/";

TEST_F(MultiStateTest, MuxPublishesBothWordsOfAState)
{
    AddMuxPair<int>(*list, 40, 0);
    auto mux = MakeWith<guiobj::CMux2to2Obj<int, int>>(40, {{"AddVal", kMuxStatesText}});
    ASSERT_EQ(mux->GetSubscriptions().size(), 2u);
    const auto word = [this](uint16_t sid) { return list->FindObjectT<int>(model::Obj(40, sid).Key())->data[0]; };
    mux->SetValue(1);
    EXPECT_EQ(word(0), 1);
    EXPECT_EQ(word(1), 256);
    // 8 and -1 lie outside the states 0 to 7 and change neither the words nor the shown state.
    mux->SetValue(8);
    mux->SetValue(-1);
    EXPECT_EQ(word(0), 1);
    EXPECT_EQ(mux->GetValue(), 1);

    mux->SetValue(7);
    mux->click(); // 7 -> 0
    EXPECT_EQ(mux->GetValue(), 0);
    EXPECT_EQ(word(0), 0);
    EXPECT_EQ(word(1), 0);

    // Words from the device select the state of their pair, also two changes away.
    hub.PublishValue<int>(device, model::Obj(40, 0), {1}, 0, nullptr);
    // The pair goes from 0/0 over 1/0 to 1/256, which is state 1. The state is judged from both
    // words, whichever arrives last.
    hub.PublishValue<int>(device, model::Obj(40, 1), {256}, 0, nullptr);
    EXPECT_EQ(mux->GetValue(), 1);
    hub.PublishValue<int>(device, model::Obj(40, 1), {1}, 0, nullptr); // 1/1: state 4
    EXPECT_EQ(mux->GetValue(), 4);
    hub.PublishValue<int>(device, model::Obj(40, 0), {0}, 0, nullptr); // 0/1: no state
    EXPECT_EQ(mux->GetValue(), 4);
}

TEST_F(MultiStateTest, MuxWordsOverCharAndGain)
{
    AddMuxPair<int>(*list, 41, 0);
    // State values drop the fraction: 1.5, 3 and 3.9 become 1, 3 and 3.
    auto gain = MakeWith<guiobj::CMux2to2Obj<spec_dataobj::gain, int>>(41, {{"AddVal", "1.5/x/3/y/3.9/z/"}});
    ASSERT_EQ(gain->GetCount(), 3);
    EXPECT_EQ(gain->GetValue(), 10); // state values 1, 3, 3
    // 25 is 2.5 as a gain and is cut to state 2, whose words are 256 and 1. They are stored as
    // gains, times ten: 2560 and 10.
    gain->SetValue(25);
    EXPECT_EQ(list->FindObjectT<int>(model::Obj(41, 0).Key())->data[0], 2560);
    EXPECT_EQ(list->FindObjectT<int>(model::Obj(41, 1).Key())->data[0], 10);

    AddMuxPair<char>(*list, 42, 65535);
    auto byte = MakeWith<guiobj::CMux2to2Obj<char, char>>(42, {{"AddVal", kMuxStatesText}}, 65535);
    EXPECT_EQ(byte->GetSubscriptions()[1].sid, 0);
    // A char keeps the low byte only, so 256 becomes 0 and 257 becomes 1. State 1, with the words
    // 1/256, is stored as 1/0, and several states look alike.
    const std::vector<std::pair<char, char>> expected = {{0, 0}, {1, 0}, {0, 1}, {0, 0}, {1, 1}, {1, 1}, {1, 0}, {1, 1}};
    for (int state = 0; state < guiobj::kMuxStates; ++state) {
        byte->SetValue(static_cast<char>(state));
        EXPECT_EQ(list->FindObjectT<char>(model::Obj(42, 65535).Key())->data[0], expected[state].first) << state;
        EXPECT_EQ(list->FindObjectT<char>(model::Obj(42, 0).Key())->data[0], expected[state].second) << state;
    }
}

} // namespace
} // namespace guitest
