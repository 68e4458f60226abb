/*
 * Shows a bitmap in a captioned control whose encoded bytes live in picture_, while data_ holds
 * the name and file name without the bytes. Bytes loaded from XML or state are moved into
 * picture_, and both XML writers join the two again. A chosen file goes through a PictureTake,
 * whose result arrives in takeFile. Changes of size or pixel ratio are reported to picture_, which
 * calls back for a repaint when it has an image to show.
 */
#include "designer/BildCtrl.h"

#include "base/XmlReading.h"
#include "designer/DParentCtrl.h"
#include "designer/DesignerCommands.h"
#include "designer/PictureTake.h"
#include "rack/ElementXml.h"

#include <QPainter>

#include <algorithm>

namespace designer {

namespace {
constexpr float kMetresPerPixel = 0.001f;

// Empty bytes become a null pointer, the mark for "no picture" that GetXML and AppendXML test.
BitmapPicture::Bytes Shared(std::string bytes)
{
    return bytes.empty() ? nullptr : std::make_shared<const std::string>(std::move(bytes));
}

BitmapPicture::Bytes Shared(const QByteArray& bytes) { return Shared(bytes.toStdString()); }

// An image given whole is held whole until its bitmap is drawn.
QSize Whole(QSize whole) { return whole; }
} // namespace

BildCtrl::BildCtrl(QWidget* parent) : CaptionedCtrl(-1, parent), picture_(*this)
{
    SetResizable(true);
    registerProperties();
}

BildCtrl::BildCtrl(const QImage& image, QWidget* parent) : BildCtrl(TakePicture(image, Whole), parent) {}

BildCtrl::BildCtrl(const PictureIntake& picture, QWidget* parent) : CaptionedCtrl(-1, parent), picture_(*this)
{
    registerProperties();
    if (picture.IsTaken())
        picture_.Take(Shared(picture.kept), picture.size, picture.image);
    // An invalid QSize is -1 by -1, so both sides are lifted to 0.
    const int width = std::max(0, picture.size.width());
    const int height = std::max(0, picture.size.height());
    // One image pixel counts as a millimetre: 640 by 480 pixels give 0.64 by 0.48 metres.
    SetSize(width * kMetresPerPixel, height * kMetresPerPixel);
    setGeometry(0, 0, width, height);
}

BildCtrl::BildCtrl(const rack::ElementState& state, rack::BitmapData data) : BildCtrl()
{
    MutableState() = state;
    // The bytes must leave before data_ takes over the rest, or they would be held twice.
    picture_.Keep(Shared(std::move(data.imageBytes)), false);
    data_ = std::move(data);
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    data_.imageBytes.clear();
    SetName(data_.name);
}

void BildCtrl::registerProperties()
{
    SetMovable(true);
    SetRubberBandSelectable(true);
    RegisterCommonProperties();
    for (int id : {rack::Prop::Width, rack::Prop::Height, rack::Prop::Filename})
        RegisterProperty(id, rack::kPropSingle);
    picture_.WhenShown = [this] { update(); };
    picture_.WhenUnread = [this](const PictureIntake& picture) { TellPictureUnread(*this, picture); };
}

void BildCtrl::Attach()
{
    CaptionedCtrl::Attach();
    picture_.DrawnSizeChanged();
}

// The bounded name goes to both data_ and the caption, so the saved name and the shown one agree.
void BildCtrl::SetName(const std::string& name)
{
    data_.name = rack::BoundedText(name);
    CaptionedCtrl::SetName(data_.name);
}

std::unique_ptr<DCtrl> BildCtrl::Clone() const
{
    auto copy = std::make_unique<BildCtrl>();
    copy->CopyFrom(*this);
    copy->data_ = data_;
    copy->picture_.CopyFrom(picture_);
    copy->CopyCaptionFrom(*this);
    // Comes last because the copies above bring the original's name: "Logo" becomes "Logo*".
    copy->SetName(GetName() + "*");
    return copy;
}

std::string BildCtrl::GetXML() const
{
    // Works on a copy, so the bytes put back for writing do not stay in data_.
    rack::BitmapData whole = data_;
    if (picture_.KeptBytes())
        whole.imageBytes = *picture_.KeptBytes();
    return rack::BitmapXml(State(), whole);
}

bool BildCtrl::AppendXML(std::string& out, int depth) const
{
    const BitmapPicture::Bytes& kept = picture_.KeptBytes();
    // Passes a view of the kept bytes and so spares the copy that GetXML makes; picture_ keeps
    // them alive during the call.
    rack::AppendBitmapXml(out, depth, State(), data_, kept ? std::string_view(*kept) : std::string_view());
    return true;
}

// A "Bild" without digits leaves the picture as it is.
int BildCtrl::LoadClassXML(pugi::xml_node child)
{
    const bool picture = std::string_view(child.name()) == "Bild" && base::HasNonBlankText(child);
    bool damaged = false;
    // Starts from the current name, so a child that carries none leaves it unchanged when SetName
    // runs below.
    data_.name = GetName();
    if (!rack::LoadBitmapChild(child, data_, damaged))
        return -1;
    SetName(data_.name);
    if (picture) {
        picture_.Keep(Shared(std::move(data_.imageBytes)), damaged);
        data_.imageBytes.clear();
    }
    return 0;
}

// The picture is held at the size the bitmap is drawn now.
void BildCtrl::SetFilename(const std::string& path)
{
    delete take_.data(); // a file chosen before, still being taken in, gives way
    const QString file = QString::fromStdString(path);
    // The reading function works on copies of path and size and does not touch the control; the
    // control changes only in the second function, once the result is there.
    take_ = PictureTake::Run(
        *this, Canvas(),
        [file, heldFor = picture_.HeldForDrawnSize()](const Decoding& decoding) {
            return TakePictureFile(file, heldFor, decoding);
        },
        [this, path](PictureIntake picture) { takeFile(path, std::move(picture)); });
}

// A refused picture leaves the former image and file name in place. FileTaken is sent in both
// cases, so a listener learns that the attempt is over, and the refusal is told after it.
void BildCtrl::takeFile(const std::string& path, PictureIntake picture)
{
    // Cleared first, so a handler that chooses another file from the event below does not delete
    // the take that is still delivering.
    take_ = nullptr;
    // Must precede the test below, which then judges the picture after it was fitted to the room
    // left.
    FitInRoom(picture, PictureRoomFor(*this));
    if (picture.IsTaken()) {
        picture_.Take(Shared(picture.kept), picture.size, picture.image);
        data_.fileName = rack::BoundedText(path);
        update();
    }
    if (WhenEvent)
        WhenEvent(this, ElementEvent::FileTaken, 0, QPoint());
    if (!picture.IsTaken())
        TellPictureRefused(picture);
}

void BildCtrl::resizeEvent(QResizeEvent* event)
{
    CaptionedCtrl::resizeEvent(event);
    picture_.DrawnSizeChanged();
}

// The picture held is scaled to the area, smoothly where it was held at another size (between
// two steps of the drawn size, or while it is decoded again).
void BildCtrl::paintEvent(QPaintEvent*)
{
    if (!isEnabled())
        return;
    // The pixel ratio can change without a resize, as when the window moves to another screen.
    // Storing it first gives one notification per change.
    if (devicePixelRatioF() != drawnRatio_) {
        drawnRatio_ = devicePixelRatioF();
        picture_.DrawnSizeChanged();
    }
    QPainter p(this);
    const QImage& image = picture_.Image();
    // Any image held is drawn, even at an outdated size; the grey area with text appears only when
    // there is none.
    if (!image.isNull() && image.width() > 0 && image.height() > 0) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), image);
        return;
    }
    p.fillRect(rect(), QColor(128, 128, 128));
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(Qt::white);
    // A picture still being decoded is not missing.
    const QString text = IsReadingPicture() ? tr("loading picture") : tr("no image");
    p.drawText(QRect(0, 0, std::max(width(), 60), 14), Qt::AlignLeft | Qt::AlignTop, text);
}

} // namespace designer
