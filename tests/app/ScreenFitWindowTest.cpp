// The windows and boxes a user meets at the larger screen scales stay on the screen: the updater,
// the network view and the scan dialog, and a firmware run's summary however many devices failed,
// with its details open too. Pictures of the summaries go to the build tree.

#include "DialogScript.h"
#include "ScreenScaleChoice.h"
#include "SimWindowFixture.h"
#include "app/UpdaterC.h"
#include "app/UpdaterTools.h"
#include "firmware/UpdaterRunView.h"
#include "tools/ScanDialog2C.h"
#include "tools/UDPDeviceListC.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

class ScreenFitWindowTest : public SimWindowTest, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        SimWindowTest::SetUp();
        prompter_ = app::Prompter(false); // the program's own boxes
    }
    void TearDown() override
    {
        SimWindowTest::TearDown();
        QApplication::setFont(font_);
    }

    // The window and its frame lie on the screen's available area.
    static void ExpectOnScreen(const QWidget& window, const std::string& what)
    {
        QApplication::processEvents();
        const QRect screen = window.screen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        EXPECT_TRUE(screen.contains(frame)) << what << " at " << frame.x() << "," << frame.y() << " " << frame.width()
                                            << "x" << frame.height() << " on " << screen.width() << "x"
                                            << screen.height();
    }

    const QFont font_ = QApplication::font();
};

TEST_P(ScreenFitWindowTest, TheUpdaterNetworkViewAndScanDialogStayOnTheScreen)
{
    OpenWithDevices({{"127.0.48.21", 120}});
    ChooseScreenScale(*window_, GetParam());
    app::UpdaterTools& updater = window_->Updater();
    updater.ShowUpdateDlg();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&updater.Window()));
    ExpectOnScreen(updater.Window(), "Updater");
    updater.Window().close();

    tools::UDPDeviceListC& view = *window_->NetworkView();
    view.OpenView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ExpectOnScreen(view, "Network View");
    view.CloseView();

    WhileModal<tools::ScanDialog2C>(
        [](tools::ScanDialog2C& scan) {
            ExpectOnScreen(scan, "Scan");
            scan.reject();
        },
        [this] { window_->ScanNetworkCB(); });
}

// 52 devices failed, each named with what failed: the summary names as many as the screen holds
// and how many more there are, its details hold all of them, and its buttons stay on the screen
// with the details open.
TEST_P(ScreenFitWindowTest, AFirmwareSummaryOfManyFailedDevicesStaysOnTheScreen)
{
    OpenWithDevices({{"127.0.48.22", 120}});
    ChooseScreenScale(*window_, GetParam());
    firmware::RunEnd end;
    end.title = "Error Firmware Update";
    end.text = "Firmware update does not Completed successfuly for one or more devices.";
    constexpr int kFailed = 52;
    for (int i = 0; i < kFailed; ++i)
        end.failed.push_back({1000 + i, base::UserText("the connection was lost at page 2")});

    bool seen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || seen || box->objectName() != "UpdaterSummary")
            return;
        seen = true;
        watch.stop();
        QTest::qWait(100);
        ExpectOnScreen(*box, "summary");
        const QStringList lines = box->text().split('\n');
        ASSERT_GE(lines.size(), 4) << "the text, a blank line, a device and how many more";
        const int named = int(lines.size()) - 3;
        EXPECT_EQ(lines.back(), QString("(+%1)").arg(kFailed - named)) << box->text().toStdString();
        EXPECT_EQ(box->detailedText().split('\n').size(), kFailed);
        QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
        box->grab().save(QString(SONVARD_BINARY_DIR "/test-output/app/summary-%1.png").arg(GetParam()));

        QAbstractButton* details = nullptr;
        for (QAbstractButton* button : box->buttons())
            if (button->text().startsWith("Show Details"))
                details = button;
        ASSERT_NE(details, nullptr);
        QTest::mouseClick(details, Qt::LeftButton);
        QTest::qWait(100);
        ExpectOnScreen(*box, "summary with its details");
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        EXPECT_TRUE(box->screen()->availableGeometry().contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        box->grab().save(QString(SONVARD_BINARY_DIR "/test-output/app/summary-%1-details.png").arg(GetParam()));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    watch.start(20);
    window_->Updater().EndRun(end);
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Scales, ScreenFitWindowTest, testing::Values("normal", "mid", "high"));

} // namespace
