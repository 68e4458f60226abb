/*
 * Runs one window in two roles: a loading screen that the user cannot dismiss, then a modal about
 * box with an OK button. ShowLoading(true) opens the first, SetStep() feeds it, and
 * ShowLoading(false) closes it and readies the widgets for RunAbout(). The closable_ flag ties
 * these together, as reject() and closeEvent() both obey it.
 */
#include "app/VersionDlgC.h"

#include "app/Tr.h"
#include "widgets/LayoutSize.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace app {

namespace {

constexpr int kWidth = 528;
constexpr int kHeight = 496;
constexpr int kMeterMax = 9;
const char* const kVersionText = "3.0.2(Beta) Version";
constexpr int kBuildNumber = 554;

QLabel* label(QWidget* parent, const QString& text, int pixelSize, bool bold)
{
    auto* item = new QLabel(text, parent);
    QFont font = item->font();
    font.setBold(bold);
    item->setFont(font);
    widgets::SetLayoutFontHeight(*item, pixelSize);
    item->setAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

VersionDlgC::VersionDlgC(const QString& title, QWidget* parent) : QDialog(parent)
{
    setObjectName("VersionDlg");
    setWindowTitle(title.isEmpty() ? T("Running") : title);
    auto* grid = new QGridLayout(this);
    background_ = new QLabel(this);
    background_->setObjectName("background");
    background_->setAlignment(Qt::AlignCenter);
    appname_ = label(this, T("APP TITLE"), 30, true);
    version_ = label(this, T("0.0.0.1"), 20, false);
    info_ = label(this, QString(), 13, false);
    info_->setObjectName("info");
    manufac_ = label(this, QString(), 13, false);
    manufac_->setObjectName("manufac");
    progress_ = new QProgressBar(this);
    progress_->setObjectName("progress");
    progress_->setRange(0, 10);
    progress_->setValue(0);
    progress_->hide();
    meter_ = new QProgressBar(this);
    meter_->setObjectName("meter");
    meter_->setRange(0, kMeterMax);
    meter_->setValue(0);
    meter_->setFormat(QStringLiteral("progress"));
    ok_ = Kept(new QPushButton(this), "OK");
    ok_->setObjectName("ok");
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(background_, 0, 0, 1, 3);
    grid->addWidget(appname_, 1, 0, 1, 3);
    grid->addWidget(version_, 2, 0, 1, 3);
    grid->addWidget(info_, 3, 0, 1, 3);
    grid->addWidget(manufac_, 4, 0, 1, 3);
    grid->addWidget(progress_, 5, 0, 1, 3);
    grid->addWidget(meter_, 6, 0, 1, 3);
    grid->addWidget(ok_, 7, 2);
    grid->setRowStretch(0, 1);
    widgets::SetLayoutSize(*this, QSize(kWidth, kHeight), widgets::LayoutSizing::Fixed);
}

void VersionDlgC::SetVersionText(const QPixmap& picture, const QString& title, int manufacturerId,
                                 const QString& manufacturerName)
{
    // A null picture or an empty title leaves what the window already has in place.
    if (!picture.isNull())
        background_->setPixmap(picture);
    if (!title.isEmpty())
        setWindowTitle(title);
    appname_->clear();
    version_->setText(QString(kVersionText) + " build " + QString::number(kBuildNumber));
    manufac_->setText("Manufacturer=" + QString::number(manufacturerId) + " " + manufacturerName);
    manufac_->hide();
}

void VersionDlgC::ShowLoading(bool on)
{
    // The mouse passes through the loading window by its window flag: the widget attribute,
    // set on a window before it opens, becomes that flag for good and would leave the later
    // about box deaf to every click and key.
    if (on) {
        closable_ = false;
        ok_->hide();
        meter_->show();
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTransparentForInput)
                       & ~Qt::WindowCloseButtonHint);
        // Changing a window's flags hides it, so the show has to follow them.
        show();
        return;
    }
    meter_->hide();
    progress_->hide();
    // The last step's words tell nothing once the loading has ended.
    info_->clear();
    ok_->show();
    // Must precede close(): with the flag still false, closeEvent() would ignore the event and the
    // window would stay open.
    closable_ = true;
    close();
    // Waits until the window is closed, since the flag change would hide it anyway; the about box
    // then opens with input enabled.
    setWindowFlag(Qt::WindowTransparentForInput, false);
}

void VersionDlgC::SetStep(const QString& text, int value, int total)
{
    // The range goes first because a value outside the current one is dropped: step 11 of 12 would
    // be lost against the initial 0 to 10. The meter keeps its fixed range, so a value above 9
    // leaves it where it was.
    progress_->setRange(0, total);
    progress_->setValue(value);
    meter_->setValue(value);
    info_->setText(text);
}

int VersionDlgC::RunAbout()
{
    progress_->hide();
    meter_->hide();
    info_->hide();
    manufac_->show();
    // OK gives 1; Escape and the close box end in reject() and give 2.
    return exec() == QDialog::Accepted ? 1 : 2;
}

int VersionDlgC::MeterValue() const { return meter_->value(); }

QString VersionDlgC::InfoText() const { return info_->text(); }

void VersionDlgC::reject()
{
    // Escape comes here without a close event, so the check in closeEvent() alone would not hold
    // the loading window open.
    if (closable_)
        QDialog::reject();
}

void VersionDlgC::closeEvent(QCloseEvent* event)
{
    if (closable_)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

} // namespace app
