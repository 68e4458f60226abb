/*
 * Holds a one-bit bitmap and turns mouse strokes, button presses and files into changes to it.
 * Edits go to the bitmap and are also noted in editsSinceLoad, because a picture is read in the
 * background and may arrive after them; TakePicture then fills in only the pixels not edited
 * meanwhile. Changed repaints and tells the listener. The grid is drawn from gridY down, which
 * PlaceButtons and ShowMenu keep in step with the button row, and CellAt undoes the same offset
 * for the mouse.
 */
#include "widgets/MyDrawControl.h"

#include "base/Log.h"
#include "widgets/ControlConstants.h"
#include "widgets/FittedCaption.h"
#include "widgets/LayoutSize.h"
#include "maths/MiconFile.h"
#include "widgets/OutsideFiles.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>

#include <cmath>

using namespace widgets;

namespace {

// The bitmap clipboard shared by every editor for the whole run.
struct BitmapClipboard {
    // The size is kept with the words because PasteBitmap takes them only into a bitmap of the
    // same width and height.
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> words;
};

BitmapClipboard& Clipboard()
{
    static BitmapClipboard clipboard;
    return clipboard;
}

const BitmapFileDialogs::Request kMiconExport{QStringLiteral("store monochrom file"), QStringLiteral("monbitmap"),
                                              QStringLiteral("*.micon")};
const BitmapFileDialogs::Request kMiconImport{QStringLiteral("Choose monochrom file"), QStringLiteral("monbitmap"),
                                              QStringLiteral("*.micon")};
const BitmapFileDialogs::Request kPictureLoad{QStringLiteral("Choose bitmap file"), QStringLiteral("Bitmap types"),
                                              QStringLiteral("*.gif, *.tif, *.png, *.jpg")};

} // namespace

// The buttons must exist before ShowMenu, which sets their visibility and uses the row height
// measured while they were placed.
MyDrawControl::MyDrawControl(QWidget* parent)
    : QWidget(parent), unit(kBitmapDefaultUnit), dialogs(std::make_unique<QtBitmapFileDialogs>(this))
{
    BuildButtons();
    ShowMenu(false);
}

MyDrawControl::~MyDrawControl() = default;

void MyDrawControl::BuildButtons()
{
    // The entries stand in the order of the Button enum, as do the labels in NameButtons; a button
    // added or moved must change in all three places.
    const std::function<void()> actions[kButtonCount] = {
        [this] { OnLoad(); },        [this] { OnExport(); },     [this] { OnImport(); },
        [this] { CopyBitmap(); },    [this] { PasteBitmap(); },  [this] { ClearBitmap(); },
        [this] { InvertBitmap(); },  [this] { if (WhenChange) WhenChange(1); },
    };
    for (int i = 0; i < kButtonCount; ++i) {
        auto* button = new QPushButton(this);
        QObject::connect(button, &QPushButton::clicked, this, actions[i]);
        buttons[static_cast<size_t>(i)] = button;
    }
    // Placed first and named second, so that the captions are fitted to buttons that already have
    // their size.
    PlaceButtons();
    NameButtons();
}

void MyDrawControl::NameButtons()
{
    const char* const labels[kButtonCount] = {"Load", "Export", "Import", "copy", "paste", "clear", "invert", "send"};
    for (int i = 0; i < kButtonCount; ++i)
        buttons[static_cast<size_t>(i)]->setText(tr(labels[i]));
    widgets::FitCaptions(buttons);
}

// The buttons' places are given at the standard font; a larger font (the user's screen scale)
// zooms them as it zooms the page around the control, edge by edge, so that the row keeps to the
// zoomed control and the captions keep their size as every other text of the page does.
void MyDrawControl::PlaceButtons()
{
    const double zoom = widgets::LayoutZoom(font());
    const auto zoomed = [zoom](int v) { return static_cast<int>(std::trunc(v * zoom)); };
    for (int i = 0; i < kButtonCount; ++i) {
        // QRect's right and bottom are the last pixels inside. With a width of 40 and a zoom of
        // 1.5, the second button runs from 40 to 79 and becomes 60 to 118, and the third starts at
        // 120.
        const QRect laid(i * kBitmapButtonWidth, 0, kBitmapButtonWidth, kBitmapButtonHeight);
        buttons[static_cast<size_t>(i)]->setGeometry(
            QRect(QPoint(zoomed(laid.left()), zoomed(laid.top())), QPoint(zoomed(laid.right()), zoomed(laid.bottom()))));
    }
    // The bottom edge is inclusive, hence the 1. The grid offset is renewed here too, since the
    // row may grow while the menu shows.
    buttonsHeight = buttons.front()->geometry().bottom() + 1;
    gridY = menuShown ? buttonsHeight : 0;
    widgets::FitCaptions(buttons);
    update();
}

void MyDrawControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        NameButtons();
    else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        PlaceButtons();
}

// Takes ownership and drops the previous dialogs. Null is not allowed: the load, export and import
// paths call through the pointer unchecked.
void MyDrawControl::SetFileDialogs(std::unique_ptr<BitmapFileDialogs> newDialogs)
{
    dialogs = std::move(newDialogs);
}

void MyDrawControl::SetBitmapSize(int w, int h)
{
    if (!bitmap.SetSize(w, h))
        SV_LOG(base::LogWarning, "MyDrawControl::SetBitmapSize: size refused ", w, "x", h);
}

int MyDrawControl::SetUnit(int u)
{
    if (u < 1 || u > kBitmapMaxUnit)
        return -1;
    unit = u;
    update();
    return 0;
}

void MyDrawControl::ShowMenu(bool on)
{
    menuShown = on;
    for (int i = 0; i < kBitmapMenuButtons; ++i)
        buttons[static_cast<size_t>(i)]->setVisible(on);
    gridY = on ? buttonsHeight : 0;
    update();
}

// Repaints only when the words were accepted. It neither calls WhenChange nor notes an edit;
// ImportFile does the noting for itself.
int MyDrawControl::SetBitmap(const std::vector<std::uint32_t>& words)
{
    const int result = bitmap.SetBitmap(words);
    if (result == maths::MonoBitmap::kOk)
        update();
    return result;
}

int MyDrawControl::GetBitmap(std::vector<std::uint32_t>& words) const
{
    words = bitmap.GetBitmap();
    return 0;
}

void MyDrawControl::Changed()
{
    update();
    if (WhenChange)
        WhenChange(0);
}

void MyDrawControl::SetPixel(unsigned x, unsigned y, bool on)
{
    // The bound keeps a huge unsigned value from turning negative as an int: 4294967295 becomes
    // 65536 instead of -1, still far beyond the largest bitmap side of 255.
    Edited(QPoint(static_cast<int>(std::min(x, 1u << 16)), static_cast<int>(std::min(y, 1u << 16))), on);
}

// A pixel the bitmap refuses is neither noted nor reported, so callers may pass cells outside the
// grid, such as the (-1, -1) of CellAt.
void MyDrawControl::Edited(QPoint cell, bool on)
{
    if (!bitmap.SetPixel(cell.x(), cell.y(), on))
        return;
    editsSinceLoad.Pixel(cell.x(), cell.y());
    Changed();
}

// Only the corner the bitmap takes is read, whatever the picture's size.
void MyDrawControl::LoadImageFile(const QString& path)
{
    // At least one pixel is asked for, even when the bitmap is empty.
    const QSize corner(std::max(1, bitmap.Width()), std::max(1, bitmap.Height()));
    // The record starts before the read does, so that an edit made while the picture is on its way
    // counts. The reading function holds copies of path and corner and does not touch the widget,
    // as it runs off the GUI thread.
    editsSinceLoad.Begin(bitmap.Width(), bitmap.Height());
    pictureReader.Read(
        [path, corner](const pictures::Decoding& decoding) { return pictures::TakePictureFileCorner(path, corner, decoding); },
        [this](pictures::PictureIntake intake) { TakePicture(intake); });
}

// A picture taken reports one change, not one per pixel. It lands beneath the edits made since
// its Load.
void MyDrawControl::TakePicture(const pictures::PictureIntake& intake)
{
    // A read that was given up is no failure to tell the user about.
    if (intake.refusal == pictures::PictureIntake::Refusal::Stopped)
        return;
    if (!intake.IsTaken()) {
        const auto translate = [this](std::string_view text) { return tr(std::string(text).c_str()); };
        const QString text = intake.refusal == pictures::PictureIntake::Refusal::NotAPicture
                                 ? tr("%1 is no picture that can be read.").arg(intake.fileName)
                                 : pictures::RefusalText(intake, translate);
        SV_LOG(base::LogWarning, "MyDrawControl: picture refused: ", text.toStdString());
        dialogs->ShowError(text);
        return;
    }
    const QImage& image = intake.image;
    // Only the overlap is written: a picture smaller than the bitmap leaves the remaining pixels
    // as they are.
    const int w = std::min(bitmap.Width(), image.width());
    const int h = std::min(bitmap.Height(), image.height());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (editsSinceLoad.IsSet(x, y))
                continue;
            const QRgb p = image.pixel(x, y);
            // A pixel is set when it is opaque enough and its three colours add up to more than
            // the bound, so bright ones are set and transparent ones stay clear whatever their
            // colour.
            const bool on = qAlpha(p) >= kBitmapLoadAlphaMin && qRed(p) + qGreen(p) + qBlue(p) > kBitmapLoadRgbMin;
            // If the bitmap was inverted an odd number of times since the Load, the picture's
            // pixel is flipped as well: a bright one is stored clear, as if the picture had been
            // there before the inversion.
            bitmap.SetPixel(x, y, on != editsSinceLoad.IsInverted());
        }
    }
    Changed();
}

bool MyDrawControl::ExportFile(const QString& path)
{
    const std::string text = maths::FormatMicon(bitmap.GetBitmap());
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target at commit. Commit is reached
    // only after a complete write, so a failure leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) != qint64(text.size())
        || !file.commit()) {
        SV_LOG(base::LogWarning, "MyDrawControl::ExportFile: cannot write ", path.toStdString(), ": ",
               file.errorString().toStdString());
        return false;
    }
    return true;
}

// Gives -5 for a file that cannot be read or parsed, otherwise the bitmap's own result. The bitmap
// is touched only after parsing succeeded.
int MyDrawControl::ImportFile(const QString& path)
{
    QByteArray bytes;
    if (!ReadWholeFile(path, bytes, kMiconMaxFileSize)) {
        SV_LOG(base::LogWarning, "MyDrawControl::ImportFile: cannot read ", path.toStdString());
        return -5;
    }
    const maths::MiconParseResult parsed = maths::ParseMicon(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!parsed.ok()) {
        SV_LOG(base::LogWarning, "MyDrawControl::ImportFile: ", path.toStdString(), ": ", parsed.error);
        return -5;
    }
    const int result = SetBitmap(parsed.words);
    if (result != maths::MonoBitmap::kOk)
        SV_LOG(base::LogWarning, "MyDrawControl::ImportFile: ", path.toStdString(), " refused: ", result);
    else
        editsSinceLoad.Every();
    return result;
}

void MyDrawControl::CopyBitmap() const
{
    BitmapClipboard& clipboard = Clipboard();
    clipboard.width = bitmap.Width();
    clipboard.height = bitmap.Height();
    clipboard.words = bitmap.Words();
}

void MyDrawControl::PasteBitmap()
{
    const BitmapClipboard& clipboard = Clipboard();
    // A clipboard of another size is ignored without a message; nothing is cropped or scaled.
    if (clipboard.width != bitmap.Width() || clipboard.height != bitmap.Height()
        || clipboard.words.size() != bitmap.Words().size())
        return;
    bitmap.SetWords(clipboard.words);
    // The whole bitmap now counts as edited, so a picture still being read cannot overwrite what
    // was pasted.
    editsSinceLoad.Every();
    Changed();
}

void MyDrawControl::ClearBitmap()
{
    bitmap.Clear();
    editsSinceLoad.Every();
    Changed();
}

void MyDrawControl::InvertBitmap()
{
    bitmap.Invert();
    // Noted as a flip and not as an edit of the whole bitmap, so a pending picture still comes in,
    // but inverted.
    editsSinceLoad.Invert();
    Changed();
}

void MyDrawControl::OnLoad()
{
    const QString path = dialogs->OpenFile(kPictureLoad);
    // An empty path means that no file was chosen.
    if (!path.isEmpty())
        LoadImageFile(path);
}

void MyDrawControl::OnExport()
{
    const QString path = dialogs->SaveFile(kMiconExport);
    if (!path.isEmpty() && !ExportFile(path))
        dialogs->ShowError(tr("Cannot write the file %1").arg(path));
}

void MyDrawControl::OnImport()
{
    const QString path = dialogs->OpenFile(kMiconImport);
    if (!path.isEmpty())
        ImportFile(path);
}

// With unit 4 the pitch is 5, so at gridY 20 the point (12, 31) gives 12 / 5 = 2 and 11 / 5 = 2. A
// negative offset wraps in the unsigned division, but that result is dropped by the test below.
// Cells beyond the right or bottom edge are returned as they are, for the bitmap to refuse.
QPoint MyDrawControl::CellAt(QPoint p) const
{
    const int pitch = Pitch();
    const auto x = static_cast<unsigned>(p.x()) / static_cast<unsigned>(pitch);
    const auto y = static_cast<unsigned>(p.y() - gridY) / static_cast<unsigned>(pitch);
    if (p.x() < 0 || p.y() < gridY)
        return {-1, -1};
    return {static_cast<int>(x), static_cast<int>(y)};
}

void MyDrawControl::mousePressEvent(QMouseEvent* event)
{
    if (!editable || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
        return;
    Edited(CellAt(event->position().toPoint()), event->button() == Qt::LeftButton);
    capturing = true;
}

void MyDrawControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!capturing)
        return;
    // A stroke starts only with the left or right button, so without the left one held it clears.
    // With both held, the left one wins.
    Edited(CellAt(event->position().toPoint()), (event->buttons() & Qt::LeftButton) != 0);
}

void MyDrawControl::mouseReleaseEvent(QMouseEvent*)
{
    capturing = false;
}

void MyDrawControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 0));
    const QColor set(0, 0, 128);
    const QColor clear(Qt::white);
    const int u = unit;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const QColor& color = bitmap.Pixel(x, y) ? set : clear;
            if (u == 1) {
                painter.fillRect(x, gridY + y, 1, 1, color);
                continue;
            }
            const int left = x * (u + 1);
            const int top = gridY + y * (u + 1);
            // The black square is two pixels larger than the cell but the pitch only one, so
            // neighbours share a grid line. With unit 4, the first cell covers 0 to 5 and fills 1
            // to 4; the next starts at 5 and leaves that filling alone.
            painter.fillRect(left, top, u + 2, u + 2, Qt::black);
            painter.fillRect(left + 1, top + 1, u, u, color);
        }
    }
}
