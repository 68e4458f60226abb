// The tab control kind: keyed pages from the children, the value selecting the tab of its key
// (and the tabs around it), the user's pick published as its key, the main window's tabs.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/TabKind.h"

#include <QLabel>

namespace guitest {
namespace {

using guiobj::CInit;

class TabKindTest : public ::testing::Test, public KindFixture {
protected:
    // A tab object over parameter id with one child per key; not yet bound.
    template <typename T>
    std::unique_ptr<guiobj::CTabControlObj<T, guiobj::DispatchOf<T>>> MakeTabs(std::vector<int> keys)
    {
        auto tabs = std::make_unique<guiobj::CTabControlObj<T, guiobj::DispatchOf<T>>>();
        for (int key : keys) {
            auto child = std::make_unique<TestGroup>();
            child->init.key = key;
            child->init.name = "Page " + std::to_string(key);
            tabs->AddChild(child.get(), 0);
            children.push_back(child.release()); // the tab bar's page area owns it now
        }
        tabs->resize(200, 120);
        return tabs;
    }
    template <typename K>
    void Bind(K& tabs, uint16_t id)
    {
        CInit init;
        init.id = id;
        tabs.SetDispatcher(&hub);
        tabs.Init(device, init);
        tabs.SubscribeAll();
    }
    QWidget& Page(size_t i) { return *children[i]; }

    std::vector<TestGroup*> children;
};

TEST_F(TabKindTest, DeviceValuesSelectTabsAndChangesArePublishedOnce)
{
    auto tabs = MakeTabs<int>({1, 2, 3});
    EXPECT_FALSE(Page(0).isHidden());
    EXPECT_EQ(tabs->Selected(), -1); // only the first tab was selected when added
    Stored<int>(1).data[0] = 99;
    Bind(*tabs, 1);
    EXPECT_EQ(tabs->GetValue(), std::numeric_limits<int>::min());
    auto spy = Make<TestValueObj<int, int>>(1);
    const int heard = spy->updates;

    Publish<int>(1, {3});
    EXPECT_EQ(tabs->Selected(), 2);
    EXPECT_TRUE(Page(0).isHidden());
    EXPECT_FALSE(Page(2).isHidden());
    EXPECT_EQ(spy->updates, heard + 2); // the value and the key published back once
    Publish<int>(1, {3});
    Publish<int>(1, {7});
    EXPECT_EQ(tabs->Selected(), 2);
    EXPECT_EQ(spy->updates, heard + 4);

    tabs->Bar().setCurrentIndex(0); // the user's pick
    EXPECT_EQ(Stored<int>(1).data[0], 1);
    EXPECT_EQ(tabs->Increment(), 1);
    EXPECT_EQ(tabs->Selected(), 0);
    SaveGuiObjSnapshot(*tabs, "tabcontrol");
}

TEST_F(TabKindTest, KeysAreSharedOrMissingAndConvertPerType)
{
    auto tabs = MakeTabs<spec_dataobj::gain>({0, 4, 4, 0});
    EXPECT_FALSE(tabs->TabKey(0).isValid()); // a first key 0 is none
    EXPECT_FALSE(tabs->TabKey(3).isValid());
    Bind(*tabs, 2);
    Publish<int>(2, {45}); // key 4: both of its pages show
    EXPECT_EQ(tabs->Selected(), 1);
    EXPECT_FALSE(Page(1).isHidden());
    EXPECT_FALSE(Page(2).isHidden());
    EXPECT_EQ(Stored<int>(2).data[0], 40);
    EXPECT_EQ(tabs->GetValue(), 40);

    // A float value selects the key of its whole part.
    auto floats = MakeTabs<float>({1, 2});
    Bind(*floats, 4);
    Publish<float>(4, {2.9f});
    EXPECT_EQ(floats->Selected(), 1);
    EXPECT_EQ(Stored<float>(4).data[0], 2.0f);
}

TEST_F(TabKindTest, InnerTabsSwitchTheOuterOnesAndTabsCanBeManaged)
{
    guiobj::CTabControlObj<int, int> outer;
    QLabel first;
    outer.AddTab(first, QVariant(1), "first");
    EXPECT_EQ(outer.Selected(), 0); // the first page added is the one shown
    auto inner = MakeTabs<int>({5, 6});
    outer.AddTab(*inner, QVariant(2), "inner");
    QLabel second;
    outer.AddTab(second, QVariant(2), "same key");
    EXPECT_FALSE(outer.TabKey(2).isValid());
    EXPECT_EQ(outer.Selected(), -1); // later additions leave no tab selected
    Bind(*inner, 1);
    Publish<int>(1, {6});
    EXPECT_EQ(inner->Selected(), 1);
    EXPECT_EQ(outer.GetData(), QVariant(2));

    EXPECT_TRUE(outer.SetTabText(QVariant(1), "renamed"));
    EXPECT_FALSE(outer.SetTabText(QVariant(9), "none"));
    EXPECT_EQ(outer.Bar().tabText(0), "renamed");
    outer.RemoveTab(QVariant(1));
    EXPECT_EQ(outer.TabCount(), 2);
    EXPECT_EQ(outer.PageOf(QVariant(1)), nullptr);

    CInit init;
    init.params = {{"Thickness", "20"}};
    guiobj::CTabControlObj<int, int> thick;
    thick.Init(0, init);
    EXPECT_EQ(thick.Thickness(), 22);
    init.params = {{"Thickness", "-5"}};
    thick.Init(0, init);
    EXPECT_EQ(thick.Thickness(), 3);
}

} // namespace
} // namespace guitest
