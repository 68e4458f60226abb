// The "Meter Bridge" with a planned device of every product the Add Device menu offers, at the
// screen scales "normal" and "high" and in every language: each device's tile grows with the
// scale, and everything on it shows whole inside it: the device's name in its label, the
// captions of the gauges, the values of the fields (temperatures) and every other control. The
// window opens at its size zoomed as its tiles are, on the screen, where the window system does
// not maximise it: as many tiles to a row show whole at "high" as at "normal", as far as the
// screen holds them. Pictures go to the build tree.

#include "MainWindowFixture.h"
#include "ScreenScaleChoice.h"
#include "app/DeviceViews.h"
#include "guiobj/AnalogMeterKind.h"
#include "guiobj/CFactory.h"
#include "shell/MainMenus.h"
#include "shell/Translation.h"
#include "widgets/ColumnList.h"
#include "widgets/DialMeter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

struct Scale {
    const char* name;
    const char* choice;
    int zoom;
    shell::Language language;
};

void PrintTo(const Scale& scale, std::ostream* out) { *out << scale.name; }

// A tile's size in layout units.
constexpr int kTileSize = 160;
// The window's size in layout units.
constexpr int kBridgeWidth = 772;
constexpr int kBridgeHeight = 456;

std::string Where(const guiobj::CBase& object, const std::string& product)
{
    return product + " " + object.GetTypeName() + " \"" + object.init.name + "\"";
}

// What of one object on a tile's page is cut: the object past the page's edge (the room the tile
// leaves inside its margins), a text lower than its font, a field narrower or lower than its
// value, a gauge's caption past its band.
std::vector<std::string> CutOn(guiobj::CBase& object, const QWidget& page, const std::string& product)
{
    std::vector<std::string> cut;
    const QWidget& widget = object.GetWidget();
    if (!page.rect().contains(widget.geometry()))
        cut.push_back(Where(object, product) + " leaves the tile (" + std::to_string(widget.geometry().bottom() + 1) + " > "
                      + std::to_string(page.height()) + ")");
    if (const auto* label = qobject_cast<const QLabel*>(&widget);
        label && !label->text().isEmpty() && label->contentsRect().height() < label->fontMetrics().height())
        cut.push_back(Where(object, product) + " lower than its text");
    if (const auto* field = widget.findChild<QLineEdit*>(); field && object.GetTypeName() == "EDIT") {
        if (widget.height() < widget.minimumSizeHint().height())
            cut.push_back(Where(object, product) + " lower than its field needs (" + std::to_string(widget.height())
                          + " < " + std::to_string(widget.minimumSizeHint().height()) + ")");
        if (field->fontMetrics().horizontalAdvance(field->text()) > field->width())
            cut.push_back(Where(object, product) + " narrower than \"" + field->text().toStdString() + "\"");
    }
    if (const auto* dial = dynamic_cast<const DialMeter*>(&widget)) {
        const QRectF band = dial->CaptionArea();
        const QFontMetrics metrics(dial->font());
        if (metrics.height() > band.height() || metrics.horizontalAdvance(dial->GetCaption()) > band.width())
            cut.push_back(Where(object, product) + " caption past its band");
    }
    return cut;
}

// The tiles of the bridge's first row (its columns) that show whole, left of its scroll bar.
int WholeTilesInFirstRow(app::DeviceViews& views, const std::vector<std::pair<int, std::string>>& devices,
                         CtrlColumnList::ColumnList& bridge)
{
    const int clientRight =
        bridge.ScrollBar().isVisible() ? bridge.ScrollBar().mapTo(&bridge, QPoint(0, 0)).x() : bridge.width();
    std::set<int> whole;
    for (const auto& [devid, product] : devices) {
        const guiobj::CFactory* page = views.MonitorPage(devid);
        if (!page || !page->isVisible())
            continue;
        const QRect place(page->mapTo(&bridge, QPoint(0, 0)), page->size());
        if (place.top() >= 0 && place.top() < bridge.GetCellHeight() && place.left() >= 0 && place.right() < clientRight)
            whole.insert(place.left() / bridge.GetCellWidth());
    }
    return static_cast<int>(whole.size());
}

class MeterBridgeScaleTest : public MainWindowTest, public testing::WithParamInterface<Scale> {
protected:
    void TearDown() override
    {
        shell::SetLanguage(shell::Language::English);
        QApplication::setFont(font_);
    }

    const QFont font_ = QApplication::font();
};

TEST_P(MeterBridgeScaleTest, EveryTileGrowsWithTheScaleAndShowsItsControlsWhole)
{
    shell::SetLanguage(GetParam().language);
    std::unique_ptr<app::Sonvard3> window = open();
    ASSERT_NE(window, nullptr);
    ChooseScreenScale(*window, GetParam().choice);
    std::vector<std::pair<int, std::string>> devices;
    const shell::PRODUCTNAMES products = window->Catalog().Products();
    for (const shell::PRODUCTNAME* product : shell::AddableProducts(products, window->Catalog().DeviceTypeIds())) {
        const int devid = PlanDevice(*window, product->Type, product->ProductName);
        ASSERT_NE(devid, -1) << product->ProductName;
        devices.emplace_back(devid, product->ProductName);
    }
    ASSERT_GT(devices.size(), 20u);

    app::DeviceViews& views = window->GetDeviceViews();
    CtrlColumnList::ColumnList& bridge = views.MonitoringList();
    const QSize tile(kTileSize * GetParam().zoom, kTileSize * GetParam().zoom);
    bool seen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!shown || shown->objectName() != "MeterBridge" || seen)
            return;
        seen = true;
        watch.stop();
        EXPECT_EQ(QSize(bridge.GetCellWidth(), bridge.GetCellHeight()), tile);
        QApplication::processEvents();
        const QRect screen = shown->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(shown->frameGeometry()))
            << shown->frameGeometry().width() << "x" << shown->frameGeometry().height() << " on " << screen.width()
            << "x" << screen.height();
        // Where the window system maximises no window (and once the user restores it) the window
        // has its size at the scale, as far as the screen holds it.
        const QSize frame = shown->frameGeometry().size() - shown->size();
        const QSize least = (QSize(kBridgeWidth, kBridgeHeight) * GetParam().zoom).boundedTo(screen.size() - frame);
        const QSize normal = shown->normalGeometry().size();
        EXPECT_TRUE(normal.width() >= least.width() && normal.height() >= least.height())
            << normal.width() << "x" << normal.height() << " for " << least.width() << "x" << least.height();
        const int scrollWidth = bridge.ScrollBar().isVisible() ? bridge.ScrollBar().width() : 0;
        EXPECT_EQ(WholeTilesInFirstRow(views, devices, bridge),
                  std::min(int(devices.size()), (shown->width() - scrollWidth) / tile.width()))
            << shown->width() << " px wide";
        QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
        shown->grab().save(QString(SONVARD_BINARY_DIR "/test-output/app/meter-bridge-%1.png").arg(GetParam().name));
        // Each tile as the user scrolls to it.
        std::set<int> looked;
        QScrollBar& scroll = bridge.ScrollBar();
        for (int value = scroll.minimum();; value = std::min(value + scroll.pageStep(), scroll.maximum())) {
            scroll.setValue(value);
            QApplication::processEvents();
            for (const auto& [devid, product] : devices) {
                guiobj::CFactory* page = views.MonitorPage(devid);
                ASSERT_NE(page, nullptr) << product;
                if (!page->isVisible() || !looked.insert(devid).second)
                    continue;
                for (int i = 0; i < page->GetObjectCount(); ++i)
                    EXPECT_EQ(CutOn(page->GetObject(i), *page, product), std::vector<std::string>{});
            }
            if (value == scroll.maximum())
                break;
        }
        EXPECT_EQ(looked.size(), devices.size());
        shown->reject();
    });
    watch.start(20);
    window->ShowMeterBridge();
    EXPECT_TRUE(seen) << "the meter bridge did not open";
    window->EarlyClose();
}

const Scale kScales[] = {
    {"normal_en", "normal", 1, shell::Language::English}, {"high_en", "high", 2, shell::Language::English},
    {"high_de", "high", 2, shell::Language::German},      {"high_ru", "high", 2, shell::Language::Russian},
    {"high_zh", "high", 2, shell::Language::Chinese},
};

INSTANTIATE_TEST_SUITE_P(Scales, MeterBridgeScaleTest, testing::ValuesIn(kScales),
                         [](const testing::TestParamInfo<Scale>& info) { return std::string(info.param.name); });

} // namespace
