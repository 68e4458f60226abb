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

std::shared_ptr<const std::string> Shared(std::string bytes)
{
    return bytes.empty() ? nullptr : std::make_shared<const std::string>(std::move(bytes));
}
} // namespace

BildCtrl::BildCtrl(QWidget* parent) : CaptionedCtrl(-1, parent)
{
    SetResizable(true);
    registerProperties();
}

BildCtrl::BildCtrl(const QImage& image, QWidget* parent) : BildCtrl(TakePicture(image), parent)
{
}

BildCtrl::BildCtrl(const PictureIntake& picture, QWidget* parent) : CaptionedCtrl(-1, parent)
{
    registerProperties();
    if (picture.IsTaken())
        setPicture(picture.image, picture.kept);
    const int width = std::max(0, picture.size.width());
    const int height = std::max(0, picture.size.height());
    SetSize(width * kMetresPerPixel, height * kMetresPerPixel);
    setGeometry(0, 0, width, height);
}

BildCtrl::BildCtrl(const rack::ElementState& state, rack::BitmapData data) : BildCtrl()
{
    MutableState() = state;
    picture_ = Shared(std::move(data.imageBytes));
    data_ = std::move(data);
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
}

void BildCtrl::setPicture(const QImage& image, const QByteArray& kept)
{
    delete reading_.data(); // the picture held before gives way
    image_ = image;
    picture_ = Shared(std::string(kept.constData(), static_cast<size_t>(kept.size())));
    damaged_ = false;
    update();
}

void BildCtrl::Attach()
{
    CaptionedCtrl::Attach();
    readPicture();
}

// The sheet shows the busy cursor meanwhile; the bitmap shows "no image" until it is decoded.
void BildCtrl::readPicture()
{
    if (!picture_ || !image_.isNull() || damaged_ || reading_ || !Canvas())
        return;
    const Picture read = picture_;
    reading_ = PictureTake::Run(
        *this, Canvas(),
        [read] { return ReadKeptPicture(QByteArray::fromRawData(read->data(), static_cast<qsizetype>(read->size()))); },
        [this, read](PictureIntake picture) { pictureRead(read, picture); });
}

void BildCtrl::pictureRead(const Picture& read, const PictureIntake& picture)
{
    reading_ = nullptr;
    if (read != picture_) // another picture came meanwhile: it is that one's turn
        return;
    if (picture.IsTaken()) {
        image_ = picture.image;
        update();
        return;
    }
    damaged_ = true;
    TellPictureUnread(*this);
}

void BildCtrl::SetName(const std::string& name)
{
    data_.name = rack::BoundedText(name);
    CaptionedCtrl::SetName(data_.name);
}

std::unique_ptr<DCtrl> BildCtrl::Clone() const
{
    auto copy = std::make_unique<BildCtrl>();
    copy->CopyFrom(*this);
    copy->image_ = image_;
    copy->data_ = data_;
    copy->picture_ = picture_;
    copy->damaged_ = damaged_;
    copy->CopyCaptionFrom(*this);
    copy->SetName(GetName() + "*");
    return copy;
}

std::string BildCtrl::GetXML() const
{
    rack::BitmapData whole = data_;
    if (picture_)
        whole.imageBytes = *picture_;
    return rack::BitmapXml(State(), whole);
}

bool BildCtrl::AppendXML(std::string& out, int depth) const
{
    rack::AppendBitmapXml(out, depth, State(), data_, picture_ ? std::string_view(*picture_) : std::string_view());
    return true;
}

// A "Bild" without digits leaves the picture as it is.
int BildCtrl::LoadClassXML(pugi::xml_node child)
{
    const bool picture = std::string_view(child.name()) == "Bild" && base::HasNonBlankText(child);
    bool damaged = false;
    data_.name = GetName();
    if (!rack::LoadBitmapChild(child, data_, damaged))
        return -1;
    SetName(data_.name);
    if (picture) {
        delete reading_.data();
        picture_ = Shared(std::move(data_.imageBytes));
        data_.imageBytes.clear();
        image_ = QImage();
        damaged_ = damaged;
        readPicture();
    }
    return 0;
}

void BildCtrl::SetFilename(const std::string& path)
{
    delete take_.data(); // a file chosen before, still being taken in, gives way
    const QString file = QString::fromStdString(path);
    take_ = PictureTake::Run(
        *this, Canvas(), [file] { return TakePictureFile(file); },
        [this, path](PictureIntake picture) { takeFile(path, std::move(picture)); });
}

void BildCtrl::takeFile(const std::string& path, PictureIntake picture)
{
    take_ = nullptr;
    FitInRoom(picture, PictureRoomFor(*this));
    if (picture.IsTaken()) {
        setPicture(picture.image, picture.kept);
        data_.fileName = rack::BoundedText(path);
    }
    if (WhenEvent)
        WhenEvent(this, ElementEvent::FileTaken, 0, QPoint());
    if (!picture.IsTaken())
        TellPictureRefused(picture);
}

void BildCtrl::paintEvent(QPaintEvent*)
{
    if (!isEnabled())
        return;
    QPainter p(this);
    if (!image_.isNull() && image_.width() > 0 && image_.height() > 0) {
        p.drawImage(rect(), image_);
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
