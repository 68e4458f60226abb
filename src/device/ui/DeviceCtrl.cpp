#include "device/ui/DeviceCtrl.h"

#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "device/DeviceLife.h"
#include "device/ui/DeviceMenu.h"
#include "device/ui/DeviceUiServices.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

namespace deviceui {

DeviceCtrl::DeviceCtrl(DeviceUiServices& services, device::CDeviceHandler& handler)
    : services_(services), handler_(handler), devid_(handler.GetDeviceKey())
{
    fitHeight();
    setMinimumWidth(kWidth);
    setFocusPolicy(Qt::ClickFocus);
    name_ = QString::fromStdString(handler_.GetUserName());
    setToolTip(ToolTipText());
}

// A stand-in tile of a menu may outlive its handler: the destructor uses only its own copy.
DeviceCtrl::~DeviceCtrl() { SV_LOG(base::LogDebug, "DeviceCtrl::~DeviceCtrl(): ", devid_); }

int DeviceCtrl::HeightFor(const QFont& font, int lines)
{
    // Two frames of one pixel and two pixels of room above and below the text.
    constexpr int kAroundName = 6;
    const QFontMetrics metrics(font);
    return std::max(kHeight, metrics.height() + (lines - 1) * metrics.lineSpacing() + kAroundName);
}

void DeviceCtrl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitHeight();
}

int DeviceCtrl::GetDevId() const { return handler_.GetDeviceKey(); }

bool DeviceCtrl::IsPlacedInRack() const { return handler_.IsPlacedInRack(); }

void DeviceCtrl::Refresh()
{
    setToolTip(ToolTipText());
    update();
    if (WhenRefreshed)
        WhenRefreshed();
}

void DeviceCtrl::Select(bool selected)
{
    selected_ = selected;
    update();
    if (selected && WhenSelected)
        WhenSelected();
}

void DeviceCtrl::SetWarning(bool warning)
{
    warning_.store(warning);
    QPointer<DeviceCtrl> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                self->update();
        },
        Qt::QueuedConnection);
}

void DeviceCtrl::SetReplacingSerial(int serial, int ownSerial)
{
    replacingSerial_ = serial;
    ownSerial_ = ownSerial;
    fitHeight();
    Refresh();
}

QString DeviceCtrl::WarningText() const
{
    return replacingSerial_ == 0 ? QString() : services_.Tr("other device here: serial %1").arg(replacingSerial_);
}

int DeviceCtrl::TextWidth() const
{
    // Inside the selection frame and the tile's own frame, from the name's left edge.
    constexpr int kRoomAround = kTextLeft + 4;
    return std::max(width() - kRoomAround, 0);
}

QStringList DeviceCtrl::WarningLines() const
{
    QStringList lines;
    const QFontMetrics metrics(font());
    const int room = TextWidth();
    for (const QString& word : WarningText().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString joined = lines.isEmpty() ? QString() : lines.back() + QLatin1Char(' ') + word;
        if (!lines.isEmpty() && metrics.horizontalAdvance(joined) <= room)
            lines.back() = joined;
        else
            lines << metrics.elidedText(word, Qt::ElideRight, room);
    }
    return lines;
}

void DeviceCtrl::UpdateName()
{
    const QString name = QString::fromStdString(handler_.GetUserName());
    QPointer<DeviceCtrl> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, name] {
            if (!self)
                return;
            self->name_ = name;
            self->Refresh();
        },
        Qt::AutoConnection);
}

QColor DeviceCtrl::SelectionFrameColor() const { return selected_ ? QColor(0, 0, 255) : QColor(128, 128, 128); }

QColor DeviceCtrl::FrameColor() const { return selected_ ? QColor(128, 0, 0) : QColor(128, 128, 128); }

QColor DeviceCtrl::BodyColor() const
{
    if (handler_.GetAuxCount() != 0)
        return {128, 0, 0};
    return selected_ ? QColor(87, 108, 115) : QColor(30, 30, 30);
}

QColor DeviceCtrl::TextColor() const
{
    // The body is painted in the tile's own colours whatever the skin, so the palette's text colour
    // may vanish on it.
    const bool dark = BodyColor().lightnessF() < 0.5;
    if (handler_.GetStatus() & device::StatusVirtual)
        return dark ? QColor(160, 160, 160) : QColor(96, 96, 96);
    return dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

QColor DeviceCtrl::LampColor() const
{
    const bool planned = (handler_.GetStatus() & device::StatusVirtual) != 0;
    switch (device::ShowLife(handler_.GetLife().state, {}, planned, HasWarning()).lamp) {
    case device::Lamp::Grey:
        return {128, 128, 128};
    case device::Lamp::Red:
        return {255, 0, 0};
    case device::Lamp::Yellow:
        return {255, 255, 0};
    case device::Lamp::Green:
        return {0, 255, 0};
    }
    return {255, 0, 0};
}

QColor DeviceCtrl::LampOutlineColor() const
{
    return services_.HasDesignerCtrl(GetDevId()) ? QColor(0, 255, 0) : QColor(0, 0, 0);
}

QString DeviceCtrl::ToolTipText() const
{
    const device::DeviceInfo info = handler_.GetDeviceInfo();
    const QString con = info.Con.Kind == device::ConEthernet ? QString::fromStdString(info.Con.IpToString())
                                                             : QString::fromStdString(info.Con.Text);
    QString text = QStringLiteral("Type=%1\nName=%2\nCon=%3\nDevId=%4")
                       .arg(QString::fromStdString(info.DevName), QString::fromStdString(info.UserName), con)
                       .arg(info.devid);
    if (replacingSerial_ != 0)
        text += "\n"
                + services_
                      .Tr("Another device, serial %1, answers at this address in place of serial %2. Nothing is "
                          "loaded from it or written to it. Give the address back to this device, or choose Reload "
                          "to take the new one over.")
                      .arg(replacingSerial_)
                      .arg(ownSerial_);
    // What its page says of a firmware update, the tip says too.
    switch (device::ShowLife(handler_.GetLife(), {}).note) {
    case device::PageNote::FlashFailed:
        text += "\n"
                + services_.Tr("Its firmware update stopped part way. It stays disconnected: restart it, then choose "
                               "Reconnect in its menu.");
        break;
    case device::PageNote::Unreached:
        text += "\n"
                + services_.Tr("The firmware update could not reach it. Check that it is switched on and connected: "
                               "the program tries to connect to it.");
        break;
    case device::PageNote::UnreachedTriesEnded:
        text += "\n"
                + services_.Tr("The firmware update could not reach it, and it still does not answer. Check that it "
                               "is switched on and connected, then choose Reconnect in its menu.");
        break;
    default:
        break;
    }
    return text;
}

void DeviceCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A one-pixel selection frame around the tile; the tile draws itself inside it.
    painter.fillRect(rect(), SelectionFrameColor());
    painter.translate(1, 1);
    const int w = width() - 2;
    const int h = height() - 2;
    painter.fillRect(QRect(0, 0, w, h), FrameColor());
    painter.fillRect(QRect(1, 1, w - 2, h - 2), BodyColor());
    painter.setPen(TextColor());
    const QFontMetrics& metrics = painter.fontMetrics();
    // The name's line is centred in the tile, or in its upper part above the warning's line.
    const int nameLine = h - (lineCount() - 1) * metrics.lineSpacing();
    const QPoint namePos(kTextLeft, (nameLine - metrics.height()) / 2 + metrics.ascent());
    painter.drawText(namePos, QString::fromStdString(handler_.GetUserName()));
    // Where the user looks for the device: why its lamp warns, in the lamp's warning colour.
    painter.setPen(QColor(255, 255, 0));
    QPoint linePos = namePos;
    for (const QString& line : WarningLines()) {
        linePos.ry() += metrics.lineSpacing();
        painter.drawText(linePos, line);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(LampColor());
    painter.setPen(QPen(LampOutlineColor(), 2));
    painter.drawEllipse(QRect(3, (nameLine - 10) / 2, 10, 10));
}

void DeviceCtrl::press()
{
    if (WhenPress)
        WhenPress(*this);
}

void DeviceCtrl::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    if (event->button() == Qt::LeftButton) {
        press();
        if (WhenAction)
            WhenAction();
    } else if (event->button() == Qt::RightButton) {
        requestMenu(event->globalPosition().toPoint());
    }
}

void DeviceCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    setFocus();
    EditCB();
}

void DeviceCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse)
        requestMenu(mapToGlobal(rect().center()));
}

void DeviceCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    setToolTip(ToolTipText());
    // The warning's lines follow the width.
    if (event->oldSize().width() != width() && replacingSerial_ != 0)
        fitHeight();
    if (event->oldSize().height() != height() && WhenHeightChanged)
        WhenHeightChanged();
}

// The menu opens once the event that asked for it is over: an entry may remove the device, and
// with it this tile, which Qt still addresses until its handler returns.
void DeviceCtrl::requestMenu(const QPoint& globalPos)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [tile = QPointer<DeviceCtrl>(this), globalPos] {
            if (tile)
                tile->MenuBar(globalPos);
        },
        Qt::QueuedConnection);
}

void DeviceCtrl::MenuBar(const QPoint& globalPos)
{
    press();
    // The menu is the window's, not the tile's: a device removed while its menu is open takes its
    // tile along, and the menu closes.
    QMenu menu(window());
    connect(this, &QObject::destroyed, &menu, &QMenu::close);
    FillDeviceMenu(menu, *this, true);
    menu.exec(globalPos);
}

void DeviceCtrl::EditCB() { services_.EditDevice(GetDevId()); }

void DeviceCtrl::ShowInfoCB() { services_.ShowDeviceInfo(GetDevId()); }

void DeviceCtrl::RemoveDeviceCB()
{
    const int devid = GetDevId();
    if (services_.HasSpeakerChanges(devid))
        services_.ShowDeviceSpeakerChanged(devid);
    // The removal deletes this tile: it runs after the menu or dialog that asked for it.
    DeviceUiServices* services = &services_;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [services, devid] { services->RemoveDevice(devid); }, Qt::QueuedConnection);
}

} // namespace deviceui
