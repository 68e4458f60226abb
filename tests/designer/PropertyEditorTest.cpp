// The property editor: the rows each kind of element offers (and what several selected elements
// have in common), the sheet's rows with and without the designer behind them, and what the
// edits write: places and sizes on every selected element, the sheet's grid pitch in single
// precision, the device actions, the band count of a group without members and the channel
// switches of grouping mode.

#include "FakeMainWindow.h"
#include "designer/BildCtrl.h"
#include "designer/DGroup.h"
#include "designer/DParentCtrl.h"
#include "designer/DeviceTile.h"
#include "designer/PropertiesWindow.h"
#include "designer/RackCtrl.h"
#include "rack/LayoutBudget.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using designer::DCtrl;
using designer::PropertiesWindow;
using Labels = std::vector<QString>;

class PropertyEditorTest : public designer_test::DesignerWithMainTest {
protected:
    PropertiesWindow& Editor() const { return designer->Properties(); }

    Labels Select(const std::vector<DCtrl*>& elements)
    {
        designer->Canvas().Select(elements);
        Editor().SetElements(elements);
        return Editor().RowLabels();
    }

    DCtrl* AddText(double x, double y)
    {
        designer->AddTextCtrl(x, y);
        return designer->Tiles().back();
    }

    designer::DeviceTile* AddDevice(const std::string& product)
    {
        const int key = main.AddDevice(product, "device");
        designer->PlaceDeviceCtrl(main.devices[key], {});
        return TileOf<designer::DeviceTile>(key);
    }

    template <typename Editor>
    Editor* EditorOf(int id) const
    {
        const int row = this->Editor().RowOf(id);
        return row < 0 ? nullptr : qobject_cast<Editor*>(this->Editor().Grid().cellWidget(row, 1));
    }

    void Apply(int id) { Editor().ApplyRow(Editor().RowOf(id)); }
};

const QString kCommon[] = {"Type", "TypeName", "Name", "Left", "Top", "Lock", "Show Name", "Signaling"};

Labels CommonAnd(std::initializer_list<const char*> more)
{
    Labels labels(std::begin(kCommon), std::end(kCommon));
    for (const char* label : more)
        labels.push_back(label);
    return labels;
}

TEST_F(PropertyEditorTest, EachKindOffersItsRowsInItsOrder)
{
    DCtrl* text = AddText(1, 1);
    EXPECT_EQ(Select({text}), CommonAnd({"Width", "Height", "Text Size", "Text Color", "Back Color", "Transparent",
                                         "Frame Size", "Frame Color", "Align H", "Align V"}));

    designer->AddBitmapCtrl(3, 1);
    DCtrl* bitmap = designer->Tiles().back();
    EXPECT_EQ(Select({bitmap}), CommonAnd({"Width", "Height", "Filename"}));
    EXPECT_EQ(Select({text, bitmap}), (Labels{"Left", "Top", "Lock", "Show Name", "Signaling"}));

    designer->AddRackCtrl(5, 1, 4);
    EXPECT_EQ(Select({designer->Tiles().back()}), CommonAnd({}));

    designer::DGroup* group = designer->AddDefaultGroupCtrl(1, 3, -1);
    EXPECT_EQ(Select({group}), CommonAnd({"Width", "Height", "Number of biquads"}));

    designer::DeviceTile* amp = AddDevice("NV-A404");
    EXPECT_EQ(Select({amp}), CommonAnd({"Clear Group", "Edit"}));
    main.statusFlags[amp->GetDevice()] = 4; // planned
    EXPECT_EQ(Select({amp}), CommonAnd({"Clear Group", "Merge Device", "Edit"}));
    EXPECT_EQ(Select({amp, AddDevice("NV-J12")}), (Labels{"Left", "Top", "Lock", "Show Name", "Signaling", "Clear Group"}));
}

TEST_F(PropertyEditorTest, TheSheetRowsNeedTheDesignerBehindThem)
{
    EXPECT_EQ(Select({}), (Labels{"Sheet Width", "Sheet Height", "Show Grid", "Grid Color", "Back Color", "Grid-X", "Grid-Y"}));

    PropertiesWindow alone;
    alone.SetElements({});
    EXPECT_EQ(alone.RowLabels(), (Labels{"Grid Color", "Back Color"}));
    EXPECT_EQ(alone.Grid().item(0, 1)->data(Qt::UserRole).toInt(), 0);
    EXPECT_EQ(alone.Grid().item(1, 1)->data(Qt::UserRole).toInt(), 0xFFFFFF);

    // Grid-X reaches the sheet as the single-precision value nearest to what was typed.
    Select({});
    auto* pitch = EditorOf<QDoubleSpinBox>(rack::Prop::GridX);
    ASSERT_NE(pitch, nullptr);
    pitch->setValue(0.15);
    Apply(rack::Prop::GridX);
    EXPECT_EQ(designer->Canvas().GridPitchX(), 0.15f);
    auto* width = EditorOf<QDoubleSpinBox>(rack::Prop::SheetWidth);
    width->setValue(30.0);
    Apply(rack::Prop::SheetWidth);
    EXPECT_EQ(designer->Canvas().SheetWidth(), 30.0);
}

TEST_F(PropertyEditorTest, PlacesSizesAndNamesReachEverySelectedElement)
{
    DCtrl* a = AddText(1.0, 1.0);
    DCtrl* b = AddText(4.0, 2.0);
    DCtrl* c = AddText(6.0, 3.5);
    const std::vector<rack::MetreRect> before{a->Rect(), b->Rect(), c->Rect()};
    Select({a, b, c});
    auto* left = EditorOf<QDoubleSpinBox>(rack::Prop::Left);
    ASSERT_NE(left, nullptr);
    left->setValue(2.5);
    Apply(rack::Prop::Left);
    const std::vector<DCtrl*> all{a, b, c};
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_FLOAT_EQ(all[i]->Rect().left, 2.5f) << i;
        EXPECT_FLOAT_EQ(all[i]->Rect().top, before[i].top) << i;
        EXPECT_FLOAT_EQ(all[i]->Rect().Width(), before[i].Width()) << i;
        EXPECT_FLOAT_EQ(all[i]->Rect().Height(), before[i].Height()) << i;
    }
    // The frame around the three follows them.
    designer::DParentCtrl& canvas = designer->Canvas();
    EXPECT_EQ(canvas.SelectionFrame().GetData(), canvas.SelectionRect(all)->Inflated(1));

    Select({a});
    auto* width = EditorOf<QDoubleSpinBox>(rack::Prop::Width);
    width->setValue(1.25);
    Apply(rack::Prop::Width);
    EXPECT_FLOAT_EQ(a->Rect().Width(), 1.25f);
    EXPECT_FLOAT_EQ(a->Rect().Height(), before[0].Height());
    auto* name = EditorOf<QLineEdit>(rack::Prop::Name);
    name->setText("Stage right");
    Apply(rack::Prop::Name);
    EXPECT_EQ(a->GetName(), "Stage right");
    EXPECT_EQ(designer->Items().item(0, 3)->text(), "Stage right");
}

// A name longer than a text of the layout keeps is cut between two characters as the user sees
// them: an "e" whose accent (U+0301) straddles the bound goes with its accent, and the field shows
// what was kept.
TEST_F(PropertyEditorTest, ANameTooLongIsCutOnAWholeCharacter)
{
    std::vector<QString> told;
    designer->Inform = [&told](const QString& text) { told.push_back(text); };
    DCtrl* text = AddText(1.0, 1.0);
    Select({text});
    auto* name = EditorOf<QLineEdit>(rack::Prop::Name);
    ASSERT_NE(name, nullptr);
    const std::string kept(rack::kMaxElementTextBytes - 2, 'x');
    name->setText(QString::fromStdString(kept + "e\xcc\x81 and more"));
    Apply(rack::Prop::Name);
    EXPECT_EQ(text->GetName(), kept);
    EXPECT_EQ(name->text().toStdString(), kept);
    EXPECT_EQ(told.size(), 1u) << "the cut is told";
}

// The place rows follow the selection as the arrow keys move it, on the element or on the
// sheet, without selecting it again.
TEST_F(PropertyEditorTest, PlacesFollowEveryMove)
{
    DCtrl* text = AddText(1.0, 1.0);
    designer::DParentCtrl& canvas = designer->Canvas();
    canvas.Select({text});
    auto* left = EditorOf<QDoubleSpinBox>(rack::Prop::Left);
    auto* top = EditorOf<QDoubleSpinBox>(rack::Prop::Top);
    ASSERT_TRUE(left && top);
    const struct {
        QWidget* target;
        Qt::Key key;
    } moves[] = {{text, Qt::Key_Right}, {text, Qt::Key_Down}, {&canvas, Qt::Key_Right}, {&canvas, Qt::Key_Up}};
    for (const auto& move : moves) {
        const rack::MetreRect before = text->Rect();
        QTest::keyClick(move.target, move.key);
        ASSERT_NE(text->Rect().left + text->Rect().top, before.left + before.top) << move.key << " moved nothing";
        EXPECT_NEAR(left->value(), text->Rect().left, 1e-4) << move.key;
        EXPECT_NEAR(top->value(), text->Rect().top, 1e-4) << move.key;
    }
    EXPECT_EQ(EditorOf<QDoubleSpinBox>(rack::Prop::Left), left) << "the rows were not built again";
}

// Every label shows whole, whatever the element (the longest is the group tile's band count) and
// whatever the standard font; the rows grow with the font.
TEST_F(PropertyEditorTest, LabelsShowWholeAndRowsFollowTheFont)
{
    designer::DGroup* group = designer->AddDefaultGroupCtrl(1, 1, -1);
    for (const int fontHeight : {0, 24}) {
        if (fontHeight) {
            // As the application's font reaches the window while the program runs.
            QFont larger = designer->font();
            larger.setPixelSize(fontHeight);
            designer->setFont(larger);
        }
        for (const std::vector<DCtrl*>& selection : {std::vector<DCtrl*>{group}, std::vector<DCtrl*>{}}) {
            QTableWidget& grid = Editor().Grid();
            // An item's text keeps a margin on either side.
            const int margins = 2 * (grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1);
            for (const QString& label : Select(selection))
                EXPECT_GE(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance(label) + margins)
                    << label.toStdString() << " at " << fontHeight;
            EXPECT_GE(grid.rowHeight(0), fontHeight ? 52 : 26);
        }
    }
}

TEST_F(PropertyEditorTest, DeviceRowsAskTheMainWindow)
{
    designer::DeviceTile* amp = AddDevice("NV-A404");
    const int key = amp->GetDevice();
    main.statusFlags[key] = 4;
    Select({amp});
    Apply(rack::Prop::Edit);
    EXPECT_EQ(main.edited, key);
    Apply(rack::Prop::MergeDevice);
    EXPECT_TRUE(main.merged.empty()) << "the merge waits for the current event to end";
    QApplication::processEvents();
    EXPECT_EQ(main.merged, (std::vector<int>{key}));

    main.commands.clear();
    Apply(rack::Prop::ClearGroup);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Want to clear Group device ?");
    ASSERT_FALSE(main.commands.empty());
    EXPECT_EQ(main.commands[0].command, designer::GroupCommand::PublishTable);
}

TEST_F(PropertyEditorTest, TheBandCountIsEditableOnlyWithoutMembers)
{
    designer::DGroup* group = designer->AddDefaultGroupCtrl(1, 1, -1);
    Select({group});
    auto* bands = EditorOf<QSpinBox>(rack::Prop::Biquads);
    ASSERT_NE(bands, nullptr);
    bands->setValue(3);
    Apply(rack::Prop::Biquads);
    EXPECT_EQ(group->GetEqBandCount(), 3);

    main.members[group->GetDevice()] = {101, 102};
    Select({group});
    const int row = Editor().RowOf(rack::Prop::Biquads);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Editor().Grid().cellWidget(row, 1), nullptr);
    EXPECT_EQ(Editor().Grid().item(row, 1)->text(), "3");
}

TEST_F(PropertyEditorTest, GroupingModeAddsASwitchPerCommonChannel)
{
    designer::DeviceTile* first = AddDevice("NV-A404");
    designer::DeviceTile* second = AddDevice("NV-A404");
    using device::GroupOnChannel, device::GroupSlotFree, device::GroupSlotsFull;
    main.channelStates[first->GetDevice()] = {GroupOnChannel, GroupSlotFree, GroupSlotFree, GroupSlotsFull};
    main.channelStates[second->GetDevice()] = {GroupOnChannel, GroupOnChannel, GroupSlotFree, GroupSlotFree};
    rack::GroupDescription perChannel = designer->GroupTemplate();
    perChannel.mode = (perChannel.mode & ~rack::GroupMode::CountMask) | 1;
    designer->SetGroupTemplate(perChannel);

    EXPECT_EQ(Select({first, second}), (Labels{"Left", "Top", "Lock", "Show Name", "Signaling", "Clear Group"}));
    Editor().SetGrouping(true);
    const Labels labels = Select({first, second});
    EXPECT_EQ(labels, (Labels{"Left", "Top", "Lock", "Show Name", "Signaling", "Clear Group", "Add Group CH0",
                              "Add Group CH1", "Add Group CH2"}));
    // Channel 1 differs between the devices: it shows as off.
    const int row = Editor().RowOf(rack::Prop::AddGroupChannel) + 1;
    auto* channel1 = qobject_cast<QComboBox*>(Editor().Grid().cellWidget(row, 1));
    ASSERT_NE(channel1, nullptr);
    EXPECT_EQ(channel1->currentData().toInt(), 1);

    main.commands.clear();
    channel1->setCurrentIndex(channel1->findData(2)); // the switch applies itself
    ASSERT_EQ(main.commands.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(main.commands[i].command, designer::GroupCommand::AddDevice);
        EXPECT_EQ(main.commands[i].argument, 1);
    }
    EXPECT_EQ(main.commands[0].id, first->GetDevice());
    EXPECT_EQ(main.commands[1].id, second->GetDevice());
}

} // namespace
