// The rack designer with a sheet of 250 racks and 250 tiles, offscreen: a zoom step with the
// repaint of the view (goal: under 16 ms), a selection change (goal: under 5 ms), and writing
// and reading the designer's part of the system file (goal: each under 100 ms); and 250 device
// tiles following their devices' live values, one round of the 100 ms refresh in which every
// device's levels move and its signalling turns on or off, so that every tile repaints (goal:
// under 5 % of one core, 5 ms per round). Each is printed against an anchor measured in the same
// run: painting the same view of an empty sheet, parsing the same part with pugixml alone, and
// the same refresh round published to devices without tiles. Racks in rows with 250 device tiles
// standing in them: adding 100 racks, and one drag step of a rack (by the arrow keys' path and by
// the pointer), each against the same on a sheet without tiles (goals: 100 racks under 500 ms, a
// drag step under 2 ms).

#include "base/Log.h"
#include "base/XmlReading.h"
#include "designer/BeschriftungCtrl.h"
#include "designer/CanvasPointer.h"
#include "designer/DParentCtrl.h"
#include "designer/DesignerScroller.h"
#include "designer/DeviceTile.h"
#include "designer/RackCtrl.h"
#include "designer/Sonvard3Test1.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "rack/Geometry.h"
#include "RatioReporter.h"

#include <QApplication>
#include <QPixmap>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <tuple>
#include <memory>

namespace {

constexpr int kRacks = 250;
constexpr int kTiles = 250;
// A device's signalling (identify) flag, which its tile shows.
constexpr model::Obj kSignalling(60000, 255);

// A designer on a sheet of 40 x 40 metres: racks in rows, a tile beside each.
std::unique_ptr<designer::Sonvard3Test1> MakeSheet(bool filled)
{
    auto window = std::make_unique<designer::Sonvard3Test1>(nullptr);
    window->resize(1280, 900);
    window->DockInit();
    window->SetSheetSize(40.0, 40.0);
    window->show();
    QApplication::processEvents();
    window->SetZoom(1.0f);
    if (!filled)
        return window;
    for (int i = 0; i < kRacks; ++i)
        window->AddRackCtrl(0.2 + (i % 25) * 1.6, 0.3 + (i / 25) * 3.5, 8);
    for (int i = 0; i < kTiles; ++i) {
        window->AddTextCtrl(0.9 + (i % 25) * 1.6, 1.2 + (i / 25) * 3.5);
        window->Tiles().back()->SetSize(0.5f, 0.2f);
    }
    window->SetZoom(1.0f);
    QApplication::processEvents();
    return window;
}

// Zoom steps, each with the repaint of what the view shows.
void ZoomSteps(benchmark::State& state, bool filled)
{
    auto window = MakeSheet(filled);
    QPixmap view(window->Scroller().viewport()->size());
    const float steps[] = {1.0f, 2.0f, 4.0f, 8.0f, 4.0f, 2.0f};
    size_t i = 0;
    for (auto _ : state) {
        window->SetZoom(steps[i++ % std::size(steps)]);
        window->Scroller().viewport()->render(&view);
    }
}

void BM_ZoomStepRepaint(benchmark::State& state) { ZoomSteps(state, true); }
BENCHMARK(BM_ZoomStepRepaint)->Unit(benchmark::kMillisecond);

void BM_ZoomStepRepaintEmptySheet(benchmark::State& state) { ZoomSteps(state, false); }
BENCHMARK(BM_ZoomStepRepaintEmptySheet)->Unit(benchmark::kMillisecond);

void BM_SelectionChange(benchmark::State& state)
{
    auto window = MakeSheet(true);
    size_t i = 0;
    for (auto _ : state) {
        designer::DCtrl* element = window->Tiles()[i++ % window->Tiles().size()];
        window->Canvas().Select({element});
        QApplication::processEvents();
    }
}
BENCHMARK(BM_SelectionChange)->Unit(benchmark::kMillisecond);

void BM_SaveLayout(benchmark::State& state)
{
    auto window = MakeSheet(true);
    for (auto _ : state) {
        const std::string text = window->GetXML();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_SaveLayout)->Unit(benchmark::kMillisecond);

void BM_LoadLayout(benchmark::State& state)
{
    auto window = MakeSheet(true);
    const std::string text = window->GetXML();
    window.reset();
    auto target = MakeSheet(false);
    for (auto _ : state) {
        pugi::xml_document document;
        base::LoadXml(document, text);
        target->ParseXML(document.child("GUI-Objects"));
        state.PauseTiming();
        target->PurgeCtrls();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLayout)->Unit(benchmark::kMillisecond);

void BM_ParseLayoutPugixmlOnly(benchmark::State& state)
{
    auto window = MakeSheet(true);
    const std::string text = window->GetXML();
    for (auto _ : state) {
        pugi::xml_document document;
        base::LoadXml(document, text);
        benchmark::DoNotOptimize(document.first_child());
    }
}
BENCHMARK(BM_ParseLayoutPugixmlOnly)->Unit(benchmark::kMillisecond);

// 250 devices, each with the live values of a processor (24 level words) and its signalling
// flag, published once per device as one 100 ms refresh round does: the levels, which a tile does
// not show, and the signalling, which it shows, on in one round and off in the next.
class LiveSheet {
public:
    explicit LiveSheet(bool withTiles)
    {
        for (int i = 0; i < kTiles; ++i) {
            auto list = std::make_unique<model::ObjectList>();
            for (const auto& [id, sid, count] : {std::tuple{48, 100, 24}, {int(kSignalling.id), int(kSignalling.sid), 1}, {9, 8, 4}}) {
                auto object = std::make_unique<model::ObjectT<int>>(uint16_t(id), uint16_t(sid));
                object->flags = model::ObjectFlag::readable;
                object->data.assign(size_t(count), 0);
                list->Add(std::move(object));
            }
            keys_.push_back(hub_.AddObjectList(std::move(list)));
        }
        window_ = std::make_unique<designer::Sonvard3Test1>(&hub_);
        window_->resize(1280, 900);
        window_->DockInit();
        window_->SetSheetSize(40.0, 40.0);
        window_->show();
        QApplication::processEvents();
        if (!withTiles)
            return;
        QImage picture(240, 44, QImage::Format_ARGB32);
        picture.fill(Qt::darkGray);
        for (int i = 0; i < kTiles; ++i) {
            designer::DeviceTile* tile = window_->AddAmpCtrl(0.2 + (i % 25) * 1.6, 0.3 + (i / 25) * 3.5, picture, 2);
            tile->SetDevice(keys_[size_t(i)]);
        }
        QApplication::processEvents();
    }

    void Round()
    {
        ++tick_;
        std::vector<int> levels(24);
        for (size_t i = 0; i < keys_.size(); ++i) {
            for (size_t c = 0; c < levels.size(); ++c)
                levels[c] = -600 + int((tick_ * 37 + i * 11 + c * 5) % 600);
            hub_.PublishValue<int>(keys_[i], model::Obj(48, 100), levels, 0, nullptr);
            hub_.PublishValue<int>(keys_[i], kSignalling, {tick_ % 2}, 0, nullptr);
        }
        QApplication::processEvents();
    }

private:
    model::CDispatchBase hub_;
    std::vector<int> keys_;
    std::unique_ptr<designer::Sonvard3Test1> window_;
    int tick_ = 0;
};

void BM_LiveRound250Tiles(benchmark::State& state)
{
    LiveSheet sheet(true);
    for (auto _ : state)
        sheet.Round();
}
BENCHMARK(BM_LiveRound250Tiles)->Unit(benchmark::kMillisecond);

void BM_LiveRoundWithoutTiles(benchmark::State& state)
{
    LiveSheet sheet(false);
    for (auto _ : state)
        sheet.Round();
}
BENCHMARK(BM_LiveRoundWithoutTiles)->Unit(benchmark::kMillisecond);

// Racks in rows as on a stage plan, 0.1 m apart: 25 racks of 8 units in a row, rows 3.5 m apart.
constexpr int kRowRacks = 25;
constexpr int kStageRacks = 100;
constexpr double kRackPitch = 0.6426;
constexpr double kRowPitch = 3.5;
constexpr int kRackUnits = 8;

QPointF StageRackCorner(int i) { return {0.2 + (i % kRowRacks) * kRackPitch, 0.3 + (i / kRowRacks) * kRowPitch}; }

// A designer on a sheet of 20 x 20 metres with 250 device tiles standing where the racks of the
// stage go: two or three devices of two units in each, from the top of the rack's opening.
class StageSheet {
public:
    explicit StageSheet(bool withTiles)
    {
        window_ = std::make_unique<designer::Sonvard3Test1>(&hub_);
        window_->resize(1280, 900);
        window_->DockInit();
        window_->SetSheetSize(20.0, 20.0);
        window_->show();
        QApplication::processEvents();
        window_->SetZoom(1.0f);
        if (!withTiles)
            return;
        QImage picture(240, 44, QImage::Format_ARGB32);
        picture.fill(Qt::darkGray);
        for (int i = 0; i < kTiles; ++i) {
            const QPointF rackCorner = StageRackCorner(i % kStageRacks);
            const int slot = i / kStageRacks;
            window_->AddAmpCtrl(rackCorner.x() + 0.03, rackCorner.y() + 0.03 + slot * 2 * 0.04445, picture, 2)
                ->SetName("Amplifier " + std::to_string(i + 1));
        }
        QApplication::processEvents();
    }

    void AddRacks()
    {
        for (int i = 0; i < kStageRacks; ++i) {
            const QPointF corner = StageRackCorner(i);
            window_->AddRackCtrl(corner.x(), corner.y(), kRackUnits);
        }
        QApplication::processEvents();
    }

    designer::Sonvard3Test1& Window() { return *window_; }

private:
    model::CDispatchBase hub_;
    std::unique_ptr<designer::Sonvard3Test1> window_;
};

void AddStageRacks(benchmark::State& state, bool withTiles)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto sheet = std::make_unique<StageSheet>(withTiles);
        state.ResumeTiming();
        sheet->AddRacks();
        state.PauseTiming();
        sheet.reset();
        state.ResumeTiming();
    }
}

void BM_Add100RacksBeside250Tiles(benchmark::State& state) { AddStageRacks(state, true); }
BENCHMARK(BM_Add100RacksBeside250Tiles)->Unit(benchmark::kMillisecond);

void BM_Add100RacksWithoutTiles(benchmark::State& state) { AddStageRacks(state, false); }
BENCHMARK(BM_Add100RacksWithoutTiles)->Unit(benchmark::kMillisecond);

// The rack in the middle of the stage; null when there is none.
designer::DCtrl* MiddleStageRack(designer::Sonvard3Test1& window)
{
    designer::DCtrl* rack = nullptr;
    for (const auto& tile : window.Tiles())
        if (tile && tile->GetTypeText() == "RackCtrl" && std::abs(tile->Rect().left - StageRackCorner(37).x()) < 0.01 &&
            std::abs(tile->Rect().top - StageRackCorner(37).y()) < 0.01)
            rack = tile;
    return rack;
}

// One step of a rack in the middle of the stage dragged by its frame, to and fro by 4 pixels.
void DragStageRack(benchmark::State& state, bool withTiles)
{
    StageSheet sheet(withTiles);
    sheet.AddRacks();
    designer::Sonvard3Test1& window = sheet.Window();
    designer::DCtrl* rack = MiddleStageRack(window);
    if (!rack) {
        state.SkipWithError("no rack in the middle of the stage");
        return;
    }
    window.Canvas().Select({rack});
    int step = 4;
    for (auto _ : state) {
        window.Canvas().MoveSelection(step, 0);
        step = -step;
    }
}

// The same step taken by the pointer on the sheet: the rack pressed in its middle and the pointer
// moved to and fro by 4 pixels with the button held (each step from the press, in metres).
void PointerDragStageRack(benchmark::State& state, bool withTiles)
{
    StageSheet sheet(withTiles);
    sheet.AddRacks();
    designer::Sonvard3Test1& window = sheet.Window();
    designer::DCtrl* rack = MiddleStageRack(window);
    if (!rack) {
        state.SkipWithError("no rack in the middle of the stage");
        return;
    }
    designer::DParentCtrl& canvas = window.Canvas();
    canvas.Select({rack});
    const QPoint press = rack->geometry().topLeft() + QPoint(12, rack->height() / 3);
    canvas.Pointer().Press(press, Qt::LeftButton, Qt::NoModifier);
    int step = 4;
    for (auto _ : state) {
        canvas.Pointer().Move(press + QPoint(step, 0), Qt::LeftButton, Qt::NoModifier, &canvas);
        step = 4 - step;
    }
    canvas.Pointer().Release(press, Qt::LeftButton);
}

void BM_RackPointerDragStepAmong250Tiles(benchmark::State& state) { PointerDragStageRack(state, true); }
BENCHMARK(BM_RackPointerDragStepAmong250Tiles)->Unit(benchmark::kMillisecond);

void BM_RackPointerDragStepWithoutTiles(benchmark::State& state) { PointerDragStageRack(state, false); }
BENCHMARK(BM_RackPointerDragStepWithoutTiles)->Unit(benchmark::kMillisecond);

void BM_RackDragStepAmong250Tiles(benchmark::State& state) { DragStageRack(state, true); }
BENCHMARK(BM_RackDragStepAmong250Tiles)->Unit(benchmark::kMillisecond);

void BM_RackDragStepWithoutTiles(benchmark::State& state) { DragStageRack(state, false); }
BENCHMARK(BM_RackDragStepWithoutTiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    base::SetLogLevel(base::LogNone);
    benchsupport::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintAgainst("zoom step with repaint", "BM_ZoomStepRepaint", "BM_ZoomStepRepaintEmptySheet", 16, "ms");
    reporter.PrintAgainst("selection change", "BM_SelectionChange", "BM_ZoomStepRepaintEmptySheet", 5, "ms");
    reporter.PrintAgainst("save of the layout part", "BM_SaveLayout", "BM_ParseLayoutPugixmlOnly", 100, "ms");
    reporter.PrintAgainst("load of the layout part", "BM_LoadLayout", "BM_ParseLayoutPugixmlOnly", 100, "ms");
    reporter.PrintAgainst("refresh round of 250 live tiles (5 ms = 5 % of a core at 100 ms)", "BM_LiveRound250Tiles",
                          "BM_LiveRoundWithoutTiles", 5, "ms");
    reporter.PrintAgainst("adding 100 racks among 250 device tiles", "BM_Add100RacksBeside250Tiles",
                          "BM_Add100RacksWithoutTiles", 500, "ms");
    reporter.PrintAgainst("drag step of a rack among 250 device tiles", "BM_RackDragStepAmong250Tiles",
                          "BM_RackDragStepWithoutTiles", 2, "ms");
    reporter.PrintAgainst("drag step of a rack by the pointer among 250 device tiles",
                          "BM_RackPointerDragStepAmong250Tiles", "BM_RackPointerDragStepWithoutTiles", 2, "ms");
    benchmark::Shutdown();
    return 0;
}
