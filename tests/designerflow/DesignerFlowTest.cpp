// The rack designer in the main window as a user meets it, driven by the mouse and the keys
// through the window system: devices found on the network are dragged into a rack beside a
// text and a group tile; clicks select one element at a time and the property editor follows;
// the arrow keys move only what was clicked; the group's page mutes its member devices; a
// context menu comes alone; a click on the empty sheet selects nothing and leaves the view
// where it was; and an export, a clear and an import bring every element back once, the 3D view
// showing their boxes at once. The group tile's gain knob stays on the tile, where it can be
// seen and grabbed, over the whole gain range at every zoom and screen scale. Pictures of the
// flow are left for people to look at.

#include "../app/ModalAnswers.h"
#include "../app/DesignerSimFixture.h"
#include "../app/ScreenScaleChoice.h"
#include "app/GroupViews.h"
#include "designer/C3DView.h"
#include "designer/DGroup.h"
#include "designer/DParentCtrl.h"
#include "designer/DesignerScroller.h"
#include "designer/DeviceTile.h"
#include "designer/DropClip.h"
#include "designer/PropertiesWindow.h"
#include "designer/Sonvard3Test1.h"
#include "guiobj/CBase.h"
#include "guiobj/CFactory.h"
#include "guiobj/TextKinds.h"
#include "shell/GroupSystem.h"
#include "widgets/CSliderCtrl.h"
#include "widgets/NStateButton.h"

#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

constexpr float kZoom = 2.0f;

// Closes every popup menu as soon as it shows, noting the entries of each: those run in a loop
// of their own from a timer inside it, those left open when the click is over by Close(). It
// also counts the menu requests that reach a window (which would open the window's own menu).
class MenuWatch : public QObject {
public:
    explicit MenuWatch(QWidget& window) : window_(window)
    {
        window_.installEventFilter(this);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Close(); });
        timer_.start();
    }
    void Close()
    {
        while (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QStringList entries;
            for (QAction* action : menu->actions())
                entries << action->text();
            shown.push_back(entries);
            menu->close();
        }
    }
    ~MenuWatch() override { window_.removeEventFilter(this); }
    std::vector<QStringList> shown;
    int windowRequests = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::ContextMenu)
            ++windowRequests;
        return false;
    }

private:
    QWidget& window_;
    QTimer timer_;
};

class DesignerFlowTest : public DesignerSimTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Two rack devices (an amplifier and a processor) and a column loudspeaker, none of them
        // named.
        OpenWithPeers({{"127.0.44.1", 123, "NV-K8"}, {"127.0.44.2", 110, "NV-P12"}, {"127.0.44.3", 106, "NV-J12"}});
        pane_ = FloatDesignerPane({1100, 760});
        ASSERT_NE(pane_, nullptr);
        Designer().SetZoom(kZoom);
        QApplication::processEvents();
    }

    designer::DParentCtrl& Canvas() const { return Designer().Canvas(); }
    QWindow* Window() const { return pane_->window()->windowHandle(); }

    // A point of the sheet in metres, in canvas pixels.
    QPoint At(float x, float y) const
    {
        return QPoint(static_cast<int>(x * Canvas().Zoom()), static_cast<int>(y * Canvas().Zoom()));
    }
    QPoint InWindow(QPoint canvasPoint) const { return Canvas().mapTo(pane_->window(), canvasPoint); }
    static QPoint CentreOf(const designer::DCtrl& element) { return element.geometry().center(); }

    // Mouse and keys go through the window system, as a user's do; a point out of view is
    // scrolled into it first, as a user would.
    void Click(QPoint canvasPoint, Qt::MouseButton button = Qt::LeftButton)
    {
        if (!QRect(Scrolled(), Designer().Scroller().viewport()->size()).adjusted(5, 5, -5, -5).contains(canvasPoint))
            Designer().Scroller().ensureVisible(canvasPoint.x(), canvasPoint.y());
        QTest::mouseClick(Window(), button, {}, InWindow(canvasPoint));
        QApplication::processEvents();
    }
    void Key(Qt::Key key)
    {
        QTest::keyClick(Window(), key);
        QApplication::processEvents();
    }

    // Runs an entry of the Add menu opened at a point of the sheet.
    void AddFromMenu(QPoint at, const QStringList& path)
    {
        QMenu menu;
        Designer().BuildAddMenu(menu, at);
        QMenu* current = &menu;
        for (int i = 0; i < path.size(); ++i) {
            QAction* found = nullptr;
            for (QAction* action : current->actions())
                if (action->text() == path[i])
                    found = action;
            ASSERT_NE(found, nullptr) << path[i].toStdString();
            if (i + 1 == path.size())
                found->trigger();
            else
                current = found->menu();
            ASSERT_NE(current, nullptr);
        }
    }

    // Drags a device of the device tree onto the sheet; its top left corner lands at the point.
    void DropDevice(int devid, QPoint at)
    {
        QMimeData data;
        data.setData(designer::kDragPhysDeviceFormat, QByteArray::number(devid));
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&Canvas(), &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&Canvas(), &move);
        EXPECT_TRUE(move.isAccepted()) << devid;
        QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&Canvas(), &drop);
        EXPECT_TRUE(drop.isAccepted()) << devid;
    }

    designer::DCtrl* OfType(std::string_view type) const
    {
        for (const auto& tile : Designer().Tiles())
            if (tile && tile->GetTypeText() == type)
                return tile;
        return nullptr;
    }

    // What the user sees selected: the canvas selection, the marked elements, the Items rows.
    std::vector<designer::DCtrl*> Selection() const { return Canvas().Selection(); }
    std::vector<designer::DCtrl*> Marked() const
    {
        std::vector<designer::DCtrl*> marked;
        for (const auto& tile : Designer().Tiles())
            if (tile && tile->IsSelected())
                marked.push_back(tile);
        return marked;
    }
    std::vector<QString> SelectedItems() const
    {
        std::vector<QString> names;
        for (const QModelIndex& row : Designer().Items().selectionModel()->selectedRows())
            names.push_back(Designer().Items().item(row.row(), 3)->text());
        return names;
    }
    QString EditedName() const
    {
        const designer::PropertiesWindow& properties = Designer().Properties();
        const int row = properties.RowOf(6);
        auto* edit = row < 0 ? nullptr : qobject_cast<QLineEdit*>(properties.Grid().cellWidget(row, 1));
        return edit ? edit->text() : QString();
    }
    bool EditorShows(const char* label) const
    {
        const std::vector<QString> labels = Designer().Properties().RowLabels();
        return std::find(labels.begin(), labels.end(), QString(label)) != labels.end();
    }
    // The element is the only one selected, and the Items list and the property editor show it.
    void ExpectAlone(designer::DCtrl* element) const
    {
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(Selection(), std::vector<designer::DCtrl*>{element}) << element->GetTypeText();
        EXPECT_EQ(Marked(), std::vector<designer::DCtrl*>{element}) << element->GetTypeText();
        EXPECT_EQ(SelectedItems(), std::vector<QString>{QString::fromStdString(element->GetName())});
        EXPECT_EQ(EditedName(), QString::fromStdString(element->GetName()));
        EXPECT_EQ(VisibleFrames(), 1);
        EXPECT_TRUE(element->HandleFrame()->isVisible());
    }
    int VisibleFrames() const
    {
        int shown = Canvas().SelectionFrame().isVisible() ? 1 : 0;
        for (const auto& tile : Designer().Tiles())
            shown += tile && tile->HandleFrame()->isVisible();
        return shown;
    }

    std::map<designer::DCtrl*, rack::MetreRect> Places() const
    {
        std::map<designer::DCtrl*, rack::MetreRect> places;
        for (const auto& tile : Designer().Tiles())
            if (tile)
                places[tile] = tile->Rect();
        return places;
    }

    QPoint Scrolled() const
    {
        return {Designer().Scroller().horizontalScrollBar()->value(), Designer().Scroller().verticalScrollBar()->value()};
    }

    // The designer's pane as the user sees it, or another picture.
    void Picture(const char* name, std::optional<QPixmap> picture = std::nullopt) const
    {
        QApplication::processEvents();
        const QString folder = SONVARD_BINARY_DIR "/test-output/designer";
        QDir().mkpath(folder);
        EXPECT_TRUE(picture.value_or(pane_->grab()).save(folder + "/" + name));
    }

    // Every row of the Items list names its element.
    void ExpectItemsNamed() const
    {
        const QTableWidget& items = Designer().Items();
        int rows = 0;
        for (const auto& tile : Designer().Tiles())
            if (tile && !tile->IsSlave())
                ++rows;
        ASSERT_EQ(items.rowCount(), rows);
        for (int row = 0; row < items.rowCount(); ++row) {
            const QString name = items.item(row, 3)->text();
            EXPECT_FALSE(name.isEmpty()) << items.item(row, 2)->text().toStdString();
            bool named = false;
            for (const auto& tile : Designer().Tiles())
                named |= tile && QString::fromStdString(tile->GetName()) == name;
            EXPECT_TRUE(named) << name.toStdString();
        }
    }

    QDockWidget* pane_ = nullptr;
};

TEST_F(DesignerFlowTest, AUserLaysOutARackSelectsMovesMutesAndTakesTheLayoutThroughAFile)
{
    designer::Sonvard3Test1& designer = Designer();
    const int amp = devids_[0], processor = devids_[1], column = devids_[2];

    // A rack, a text and a group from the Add menu; the rack devices dragged into the rack, the
    // column beside it.
    AddFromMenu(At(0.3f, 0.3f), {"Add Primitives", "Add Rack", "6 U"});
    AddFromMenu(At(0.3f, 1.6f), {"Add Primitives", "Add Text"});
    AddFromMenu(At(1.6f, 0.3f), {"Add Group", "Add DefaultGroup"});
    designer::DCtrl* rackTile = OfType("RackCtrl");
    designer::DCtrl* text = OfType("TextCtrl");
    auto* group = dynamic_cast<designer::DGroup*>(OfType("GroupCtrl"));
    ASSERT_TRUE(rackTile && text && group);
    DropDevice(amp, At(0.33f, 0.4f));
    DropDevice(processor, At(0.33f, 0.4f + 2 * 0.04445f));
    DropDevice(column, At(2.3f, 0.3f));
    for (int devid : devids_)
        ASSERT_NE(TileOf(devid), nullptr) << devid;
    // Devices without names of their own go by their connections, in the Items list too.
    for (size_t i = 0; i < devids_.size(); ++i)
        EXPECT_EQ(TileOf(devids_[i])->GetName(), std::string("ETHER:") + peers_[i].address);
    ExpectItemsNamed();
    EXPECT_TRUE(Selection().empty());
    Picture("flow_1_laid_out.png");

    // The text alone, by a click; the arrow keys move it and nothing else.
    Click(CentreOf(*text));
    ExpectAlone(text);
    EXPECT_TRUE(EditorShows("Align H"));
    auto places = Places();
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    for (auto& [element, place] : places) {
        if (element == text)
            continue;
        EXPECT_EQ(element->Rect(), place) << element->GetTypeText() << " " << element->GetName();
    }
    EXPECT_NEAR(text->Rect().left - places[text].left, 15 / (100 * kZoom), 1e-4);
    EXPECT_NEAR(text->Rect().top - places[text].top, 5 / (100 * kZoom), 1e-4);
    ExpectAlone(text);

    // A device tile, then the group tile; the main window selects the device.
    Click(CentreOf(*TileOf(column)));
    ExpectAlone(TileOf(column));
    EXPECT_EQ(window_->Devices().GetSelectedDevice(), column);
    EXPECT_TRUE(EditorShows("Clear Group"));
    const QPoint groupCorner = group->geometry().bottomRight() - QPoint(3, 3);
    Click(groupCorner);
    ExpectAlone(group);
    EXPECT_TRUE(EditorShows("Number of biquads"));
    auto* name = qobject_cast<QLineEdit*>(designer.Properties().Grid().cellWidget(designer.Properties().RowOf(6), 1));
    ASSERT_NE(name, nullptr);
    name->setText("Main");
    emit name->editingFinished();
    ExpectAlone(group);
    EXPECT_EQ(group->GetName(), "Main");
    Picture("flow_2_group_selected.png");

    // A context menu comes alone.
    {
        MenuWatch menus(designer);
        Click(At(0.35f, 0.32f), Qt::RightButton);
        menus.Close();
        ASSERT_EQ(menus.shown.size(), 1u);
        EXPECT_TRUE(menus.shown[0].contains("Move back"));
        EXPECT_EQ(menus.windowRequests, 0) << "the right press went on to the designer window";
        // The sheet's own menu (the Add menu) likewise.
        Click(At(1.0f, 3.0f), Qt::RightButton);
        menus.Close();
        ASSERT_EQ(menus.shown.size(), 2u);
        EXPECT_TRUE(menus.shown[1].contains("Add Primitives"));
        EXPECT_EQ(menus.windowRequests, 0);
    }

    // A click on the empty sheet selects nothing, leaves no frame and leaves the view where it was.
    Designer().Scroller().horizontalScrollBar()->setValue(40);
    Designer().Scroller().verticalScrollBar()->setValue(30);
    const QPoint scrolled = Scrolled();
    Click(CentreOf(*text));
    ExpectAlone(text);
    for (int i = 0; i < 2; ++i) {
        Click(At(1.0f, 3.0f));
        EXPECT_TRUE(Selection().empty());
        EXPECT_TRUE(Marked().empty());
        EXPECT_EQ(VisibleFrames(), 0);
        EXPECT_TRUE(SelectedItems().empty());
        EXPECT_TRUE(EditorShows("Sheet Width"));
        EXPECT_EQ(Scrolled(), scrolled) << "click " << i;
    }

    Click(groupCorner);
    ExpectAlone(group);

    // The group's page while the group is selected: grouping mode by its switch, channel 1 of
    // both rack devices into the group by their options, then mute by its page.
    guiobj::CFactory* page = group->Page();
    ASSERT_NE(page, nullptr);
    const auto control = [page](const char* name) -> QWidget* {
        for (int i = 0; i < page->GetObjectCount(); ++i)
            if (page->GetObject(i).init.name == name)
                return &page->GetObject(i).GetWidget();
        return nullptr;
    };
    ASSERT_NE(control("Grouping"), nullptr);
    ASSERT_NE(control("Mute"), nullptr);
    const auto pressControl = [&](QWidget* widget) { Click(widget->mapTo(&Canvas(), widget->rect().center())); };
    pressControl(control("Grouping"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Canvas().GetMode() == 1; }, 2000)) << "the page's grouping switch";
    for (int devid : {amp, processor}) {
        auto* tile = TileOf<designer::DeviceTile>(devid);
        ASSERT_FALSE(tile->Options().empty()) << devid;
        QToolButton* first = tile->Options()[0];
        ASSERT_TRUE(first->isVisible());
        EXPECT_FALSE(first->text().isEmpty());
        pressControl(first);
        EXPECT_TRUE(first->isChecked()) << devid;
    }
    Picture("flow_3_grouping.png");
    // The rack and the column close up: the channel options with their numbers.
    const QPixmap close = Canvas().grab(rackTile->geometry().united(TileOf(column)->geometry()).adjusted(-10, -20, 10, 10));
    Picture("flow_3_grouping_close.png", close.scaled(close.size() * 3));
    pressControl(control("Grouping"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Canvas().GetMode() == 0; }, 2000));
    pressControl(control("Mute"));
    for (size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(QTest::qWaitFor([&] { return SimInt(i, 100, 21) == 1; }, 3000)) << peers_[i].product;
    Picture("flow_4_group_muted.png");

    // Export, clear, import: every element comes back once, and the 3D view shows the boxes.
    std::map<std::string, int> before;
    for (const auto& tile : designer.Tiles())
        if (tile)
            ++before[tile->GetTypeText()];
    prompter_ = app::Prompter(false);
    const std::string file = userDir_.path().toStdString() + "/flow.dsy";
    {
        ModalAnswers save;
        save.File(file);
        window_->ExportImportSystem(true);
        ASSERT_TRUE(save.AllAnswered());
    }
    {
        ModalAnswers clear;
        clear.Box(QMessageBox::No);
        window_->ClearSystemCB();
        ASSERT_TRUE(clear.AllAnswered());
    }
    EXPECT_TRUE(designer.Tiles().empty());
    EXPECT_EQ(window_->Groups().GetCount(), 0);
    designer::C3DView* view = nullptr;
    int frames = 0;
    if (QGuiApplication::platformName() == "xcb") {
        view = &designer.Show3DView();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        const auto draw = view->WhenDraw;
        view->WhenDraw = [draw, &frames](designer::Scene3D& scene) {
            ++frames;
            draw(scene);
        };
        view->update();
        ASSERT_TRUE(QTest::qWaitFor([&] { return frames > 0; }, 2000)) << "the empty room";
    }
    const int framesBefore = frames;

    {
        ModalAnswers load;
        load.Box(QMessageBox::No).File(file);
        window_->ExportImportSystem(false);
        EXPECT_TRUE(load.AllAnswered());
    }
    // The file's devices come back as planned devices of the system, each with one tile; the
    // group as a group of the system with its tile.
    std::map<std::string, int> after;
    std::map<int, int> keys;
    for (const auto& tile : designer.Tiles())
        if (tile) {
            ++after[tile->GetTypeText()];
            if (tile->GetDevice() != -1)
                ++keys[tile->GetDevice()];
        }
    EXPECT_EQ(after, before);
    for (const auto& [key, count] : keys) {
        EXPECT_EQ(count, 1) << key;
        EXPECT_TRUE(window_->Devices().FindDeviceHandler(key) || window_->Groups().FindGroupHandler(key)) << key;
    }
    EXPECT_EQ(window_->Groups().GetCount(), 1);
    EXPECT_EQ(OfType("GroupCtrl")->GetName(), "Main");
    ExpectItemsNamed();
    // The 3D view draws the boxes by itself (a picture of it would draw it anew).
    if (view) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames > framesBefore; }, 2000)) << "the 3D view was not redrawn";
    }
    Picture("flow_5_imported.png");
    if (view) {
        const QImage boxes = view->grabFramebuffer();
        int magenta = 0;
        for (int y = 0; y < boxes.height(); ++y)
            for (int x = 0; x < boxes.width(); ++x)
                magenta += (boxes.pixel(x, y) & 0xFFFFFF) == 0xFF00FF;
        EXPECT_GT(magenta, 50) << "the boxes' tops";
        Picture("flow_6_imported_3d.png");
    }
}

// The gain knob of a group as a user sees it at a screen scale ("normal" or "high"): on the group
// tile of the designer at small and large zooms, and on the group's page in the main window.
class GroupKnobTest : public DesignerFlowTest, public testing::WithParamInterface<const char*> {
protected:
    static constexpr int kGains[] = {-1200, -1195, -600, 0, 200}; // tenths of a decibel

    static guiobj::CBase* PageObject(const guiobj::CFactory& page, const char* name)
    {
        for (int i = 0; i < page.GetObjectCount(); ++i)
            if (page.GetObject(i).init.name == name)
                return &page.GetObject(i);
        return nullptr;
    }
    static CSliderCtrl* GainSlider(const guiobj::CFactory* page)
    {
        guiobj::CBase* gain = page ? PageObject(*page, "Gain") : nullptr;
        return gain ? dynamic_cast<CSliderCtrl*>(&gain->GetWidget()) : nullptr;
    }

    void ShowGain(int groupId, int gain)
    {
        window_->Hub().PublishValue<int>(groupId, model::Obj(62003, 10), {gain}, model::DispatchFlag::Force, nullptr);
        QApplication::processEvents();
    }

    // The knob lies inside the slider and the frame, and the frame shows it as the slider draws it.
    static void ExpectKnobShownIn(CSliderCtrl& slider, QWidget& frame, const std::string& where)
    {
        const std::optional<QRect> knob = slider.KnobRect();
        ASSERT_TRUE(knob) << where;
        const QRect inFrame(slider.mapTo(&frame, knob->topLeft()), knob->size());
        EXPECT_TRUE(slider.rect().contains(*knob)) << where << ": the knob leaves its slider";
        EXPECT_TRUE(frame.rect().contains(inFrame))
            << where << ": knob at " << inFrame.x() << "," << inFrame.y() << " " << inFrame.width() << "x"
            << inFrame.height() << " in a frame of " << frame.width() << "x" << frame.height();
        if (frame.rect().contains(inFrame)) {
            EXPECT_EQ(frame.grab(inFrame).toImage(), slider.grab(*knob).toImage()) << where << ": the knob is covered";
        }
    }

    // Presses the knob through the window system and drags it by dx pixels.
    void DragKnob(const CSliderCtrl& slider, int dx)
    {
        const QPoint from = slider.mapTo(&Canvas(), slider.KnobRect()->center());
        Designer().Scroller().ensureVisible(from.x(), from.y(), 50, 50);
        QApplication::processEvents();
        QTest::mousePress(Window(), Qt::LeftButton, {}, InWindow(from));
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(Window(), InWindow(from + QPoint(dx * step / 4, 0)));
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, InWindow(from + QPoint(dx, 0)));
        QApplication::processEvents();
    }

    int Gain(int groupId) const
    {
        const auto list = window_->Hub().FindObjectList(groupId);
        const model::ObjectO* object = list ? list->FindObject(model::Obj(62003, 10).Key()) : nullptr;
        const auto* gain = dynamic_cast<const model::ObjectT<int>*>(object);
        return gain && !gain->data.empty() ? gain->data.front() : -99999;
    }
};

TEST_P(GroupKnobTest, TheGainKnobStaysOnTheGroupTileOverTheWholeRange)
{
    const std::string scale = GetParam();
    ChooseScreenScale(*window_, scale.c_str());
    AddFromMenu(At(0.3f, 0.3f), {"Add Group", "Add DefaultGroup"});
    auto* group = dynamic_cast<designer::DGroup*>(OfType("GroupCtrl"));
    ASSERT_NE(group, nullptr);
    const int groupId = group->GetDevice();
    CSliderCtrl* tileSlider = GainSlider(group->Page());
    ASSERT_NE(tileSlider, nullptr);

    for (const float zoom : {0.5f, 1.0f, 4.0f, 8.0f}) {
        Designer().SetZoom(zoom);
        QApplication::processEvents();
        const std::string at = scale + " scale, zoom " + std::to_string(Canvas().Zoom()) + " px/m, gain ";
        for (const int gain : kGains) {
            ShowGain(groupId, gain);
            ExpectKnobShownIn(*tileSlider, *group, at + std::to_string(gain));
        }
        if (zoom == 1.0f || zoom == 8.0f) {
            // Near the bottom of the range, close up.
            ShowGain(groupId, -1195);
            const QPixmap close = Canvas().grab(group->geometry().adjusted(-10, -30, 10, 10));
            Picture(("group_knob_" + scale + "_zoom" + std::to_string(int(zoom * 100)) + ".png").c_str(),
                    close.scaled(close.size() * std::max(1, int(400 / close.width()))));
        }
    }

    // At the bottom of the range the knob is grabbed and drawn up (towards the left).
    Designer().SetZoom(1.0f);
    ShowGain(groupId, -1200);
    DragKnob(*tileSlider, -tileSlider->width() / 2);
    EXPECT_GT(Gain(groupId), -1200) << "the knob at -120 dB was not grabbed";

    // The group's page in the main window shows the knob inside the group's frame.
    app::GroupViews& groups = window_->GetGroupViews();
    groups.ShowGroupTab(groupId);
    const guiobj::CFactory* page = groups.GroupPage(groupId);
    CSliderCtrl* pageSlider = GainSlider(page);
    guiobj::CBase* frame = page ? PageObject(*page, "Group") : nullptr;
    ASSERT_TRUE(pageSlider && frame);
    for (const int gain : kGains) {
        ShowGain(groupId, gain);
        const std::string at = "group page, " + scale + " scale, gain " + std::to_string(gain);
        ExpectKnobShownIn(*pageSlider, frame->GetWidget(), at);
    }
    ShowGain(groupId, -1195);
    Picture(("group_page_knob_" + scale + ".png").c_str(), frame->GetWidget().grab());
}

INSTANTIATE_TEST_SUITE_P(Scales, GroupKnobTest, testing::Values("normal", "high"));

// The texts of a group tile as a user reads them at a screen scale: whole in their boxes and as
// large as the boxes let them be, at small and large zooms, and the same at a zoom whatever zoom
// the user came from.
class GroupTileTextTest : public GroupKnobTest {
protected:
    struct Shown {
        QString text;
        QFont font;
        QSize box;
    };
    // The tile's state buttons and its gain readout, as drawn.
    static std::vector<Shown> TextsOf(const guiobj::CFactory& page)
    {
        std::vector<Shown> shown;
        for (const char* name : {"Grouping", "Mute", "Gain Value"}) {
            guiobj::CBase* object = PageObject(page, name);
            if (!object) {
                ADD_FAILURE() << "no " << name << " on the tile";
                continue;
            }
            if (auto* button = dynamic_cast<NStateButton*>(&object->GetWidget()))
                shown.push_back({button->GetLabelText(), button->LabelFont(), button->size()});
            else if (auto* gain = dynamic_cast<guiobj::CTextObj<spec_dataobj::gain, int>*>(object))
                shown.push_back({QString::fromStdString(gain->Text()), gain->ShownFont(), gain->size()});
            else if (auto* number = dynamic_cast<guiobj::CTextObj<int, int>*>(object))
                shown.push_back({QString::fromStdString(number->Text()), number->ShownFont(), number->size()});
            else
                ADD_FAILURE() << name << " shows no text";
        }
        return shown;
    }
};

TEST_P(GroupTileTextTest, TheTilesTextsFitTheirBoxesAtEveryZoomWhereverTheUserCameFrom)
{
    const std::string scale = GetParam();
    ChooseScreenScale(*window_, scale.c_str());
    AddFromMenu(At(0.3f, 0.3f), {"Add Group", "Add DefaultGroup"});
    auto* group = dynamic_cast<designer::DGroup*>(OfType("GroupCtrl"));
    ASSERT_TRUE(group && group->Page());
    ShowGain(group->GetDevice(), -1200); // the widest readout, "-120.0"

    const std::vector<std::vector<float>> paths = {{1.0f}, {2.0f}, {1.0f, 2.0f}, {8.0f, 2.0f}, {0.88f},
                                                   {4.0f, 0.88f}, {8.0f}, {0.5f, 8.0f}, {0.5f}};
    std::map<float, std::vector<int>> sizesAt; // the font sizes at a zoom, by the first path to it
    for (const std::vector<float>& path : paths) {
        for (const float zoom : path)
            Designer().SetZoom(zoom);
        QApplication::processEvents();
        const float zoom = Canvas().Zoom();
        std::string at = scale + " scale, zoom";
        for (const float step : path)
            at += " " + std::to_string(step);
        std::vector<int> sizes;
        for (const Shown& shown : TextsOf(*group->Page())) {
            const QFontMetrics metrics(shown.font);
            const std::string what = at + ", \"" + shown.text.toStdString() + "\" in " + std::to_string(shown.box.width())
                                     + "x" + std::to_string(shown.box.height());
            EXPECT_FALSE(shown.text.isEmpty()) << what;
            EXPECT_LE(metrics.horizontalAdvance(shown.text), shown.box.width()) << what << ": cut at the side";
            EXPECT_LE(metrics.height(), shown.box.height()) << what << ": cut at the foot";
            // A box a user can read in is filled: the line at least half its height.
            if (shown.box.height() >= 10) {
                EXPECT_GE(2 * metrics.height(), shown.box.height()) << what << ": tiny in its box";
            }
            sizes.push_back(shown.font.pixelSize());
        }
        const auto [first, isFirst] = sizesAt.emplace(zoom, sizes);
        EXPECT_EQ(first->second, sizes) << at << ": another size than on another way to this zoom";
        if (isFirst && (path.back() == 1.0f || path.back() == 2.0f || path.back() == 8.0f)) {
            const QPixmap close = Canvas().grab(group->geometry().adjusted(-4, -4, 4, 4));
            Picture(("group_texts_" + scale + "_zoom" + std::to_string(int(path.back() * 100)) + ".png").c_str(),
                    close.scaled(close.size() * std::max(1, int(300 / close.width()))));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, GroupTileTextTest, testing::Values("normal", "mid", "high"));

} // namespace
