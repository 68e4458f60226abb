/*
 * Shows the counters, the progress bar and the text line of a device creation as its caller
 * reports them. Open puts counters and bar back to their starting state and shows the window,
 * SetTotal then sizes the bar, and Step moves it on by one. Done fills the bar and can close the
 * window shortly after. The bar's own value is the step counter, so SetTotal has to come before
 * the first Step.
 */
#include "tools/CreateRealDevicesDialogC.h"

#include "tools/ToolText.h"
#include "widgets/LayoutSize.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>


namespace tools {

namespace {
constexpr int kWidth = 328;
constexpr int kHeight = 280;
constexpr int kDoneSteps = 10;
constexpr int kCloseDelayMs = 500;
} // namespace

CreateRealDevicesDialogC::CreateRealDevicesDialogC(std::function<void(bool)> blockMainInput, QWidget* parent)
    : QDialog(parent), blockMainInput_(std::move(blockMainInput))
{
    Kept(this, "Scan Network");
    widgets::SetLayoutSize(*this, QSize(kWidth, kHeight));
    auto* counts = new QGridLayout;
    // The table holds the addresses of the label members, so the loop below can both create the
    // labels and store them. ids is read with the same row index and must keep the same order and
    // length.
    const std::pair<const char*, QLabel**> rows[] = {{"Scanned Devices", &scanned_}, {"Found Devices", &found_},
                                                     {"Invalid Devices", &invalid_}, {"Unreachable Devices", &unreachable_}};
    const char* ids[] = {"scanned", "found", "invalid", "nodevices"};
    int row = 0;
    for (const auto& [text, label] : rows) {
        counts->addWidget(Kept(new QLabel(this), text), row, 0);
        *label = new QLabel("0", this);
        (*label)->setObjectName(ids[row]);
        counts->addWidget(*label, row++, 1);
    }
    auto* adding = Kept(new QGroupBox(this), "Adding devices");
    auto* addingLayout = new QVBoxLayout(adding);
    progress_ = new QProgressBar(adding);
    progress_->setObjectName("progress");
    addingLayout->addWidget(progress_);
    info_ = new QLabel(this);
    info_->setObjectName("info");
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(counts);
    layout->addWidget(adding);
    layout->addWidget(info_);
}

void CreateRealDevicesDialogC::Open(int scanned, int found)
{
    scanned_->setText(QString::number(scanned));
    found_->setText(QString::number(found));
    // With 12 scanned and 5 found this shows 7.
    invalid_->setText(QString::number(scanned - found));
    unreachable_->setText("0");
    Kept(info_, "");
    // The range is 0 to 1 because a QProgressBar with both ends at 0 shows a busy animation
    // instead of an empty bar.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    // Changing a window flag hides a window that is already visible, so this has to come before
    // show().
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    show();
}

void CreateRealDevicesDialogC::SetTotal(int total)
{
    progress_->setRange(0, total);
    progress_->setValue(0);
}

void CreateRealDevicesDialogC::Step(const std::string& text)
{
    Kept(info_, text);
    progress_->setValue(progress_->value() + 1);
}

void CreateRealDevicesDialogC::Done(bool close)
{
    // The range goes first, since QProgressBar ignores a value outside it. Afterwards value and
    // maximum are both 10, however many steps were counted before.
    progress_->setRange(0, kDoneSteps);
    progress_->setValue(kDoneSteps);
    Kept(info_, "done");
    // The timer is bound to this dialog and lapses if the dialog is destroyed within the half
    // second.
    if (close)
        QTimer::singleShot(kCloseDelayMs, this, &QDialog::close);
}

void CreateRealDevicesDialogC::SetMainInputBlocked(bool blocked)
{
    if (blockMainInput_)
        blockMainInput_(blocked);
}

void CreateRealDevicesDialogC::ReportNotAdded(const std::vector<std::string>& devices)
{
    QStringList names;
    for (const std::string& device : devices)
        names << QString::fromStdString(device);
    // The box belongs to this dialog's parent, so it stays open when this dialog closes. show()
    // returns at once, and the box deletes itself when the user closes it.
    auto* box = new QMessageBox(QMessageBox::Warning, Tr("Scan Network"),
                                Tr("These devices were found but not added: this program cannot drive their type.")
                                    + "\n\n" + names.join("\n"),
                                QMessageBox::Ok, parentWidget());
    box->setObjectName("notadded");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

QString CreateRealDevicesDialogC::InfoText() const { return info_->text(); }
int CreateRealDevicesDialogC::ProgressValue() const { return progress_->value(); }
int CreateRealDevicesDialogC::ProgressMaximum() const { return progress_->maximum(); }

} // namespace tools
