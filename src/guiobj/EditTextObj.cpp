/*
 * Connects a text field with a char array parameter. Device bytes come in through OnGuiDispatch
 * and are shown as Latin-1; when the focus is lost, PublishText turns the text back into bytes,
 * fitted to the length BoundCount finds. The byte count comes from the hub's object list, so it is
 * looked up at each publish and not stored.
 */
#include "guiobj/EditTextObj.h"

#include "guiobj/ImageCache.h"
#include "guiobj/TextKinds.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"

#include <QFont>
#include <QPalette>

namespace guiobj {

CEditTextObj::CEditTextObj()
{
    WhenLostFocus = [this] { PublishText(); };
}

bool CEditTextObj::Init(int device, const CInit& descriptor)
{
    CBase::Init(device, descriptor);
    Refresh();
    InitRange(descriptor, *this);
    EditLook look = GetLook();
    ReadEditLook(descriptor, look);
    QFont textFont = font();
    if (const std::string* text = descriptor.FindParam("Fontname"))
        textFont.setFamily(FontFamilyOf(*text));
    if (const std::string* text = descriptor.FindParam("Fontsize")) {
        // A font sized in points reports -1 here, so the height found at construction stays as the
        // value ReadFontSize starts from.
        baseHeight = textFont.pixelSize() > 0 ? textFont.pixelSize() : baseHeight;
        ReadFontSize(text, baseHeight);
        textFont.setPixelSize(baseHeight);
    }
    ReadFontMode(descriptor.FindParam("Fontmode"), textFont);
    setFont(textFont);
    SetLook(look);
    return true;
}

int CEditTextObj::OnGuiDispatch(int, const model::ObjectO& object, int)
{
    const auto* parameter = dynamic_cast<const model::ObjectT<char>*>(&object);
    if (!parameter)
        return -1;
    const std::string text = model::BytesToString(parameter->data);
    // Latin-1 gives one character per byte: 0xE4 becomes a single character and goes back as 0xE4,
    // while UTF-8 decoding would not keep such a lone byte.
    ShowText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    return 0;
}

void CEditTextObj::SetReadOnly(bool readOnly)
{
    if (readOnly) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    setReadOnly(readOnly);
}

// For example, "AB" with count 4 gives the bytes A, B, 0, 0. Characters beyond Latin-1 have no
// byte of their own and do not survive the conversion.
std::vector<char> CEditTextObj::TextBytes(const QString& text, int count)
{
    const QByteArray bytes = text.toLatin1();
    return model::StringToFixedBytes(std::string(bytes.constData(), static_cast<size_t>(bytes.size())), count);
}

// Needs at least one subscription and a dispatcher, which PublishText checks before calling.
int CEditTextObj::BoundCount() const
{
    const model::Subscription& first = GetSubscriptions().front();
    const auto list = GetDispatcher()->FindObjectList(first.device);
    if (!list)
        return -1;
    // The lock is held until return, because parameter points into the list and its counts are
    // read below.
    const auto lock = list->LockValues();
    const auto* parameter = list->FindObjectT<char>(first.Address().Key());
    if (!parameter)
        return -1;
    // A declared maximum goes before the present count, so a text may grow beyond what the
    // parameter holds now; a negative maximum means none is declared.
    return parameter->maxdatacount >= 0 ? parameter->maxdatacount : parameter->GetCount();
}

void CEditTextObj::PublishText()
{
    // Only the user's entry is written: the field shows the device's bytes up to the first zero
    // byte, and writing that back would cut off what follows it.
    if (!IsEditedByUser() || GetSubscriptions().empty() || !GetDispatcher())
        return;
    const model::Subscription first = GetSubscriptions().front();
    GetDispatcher()->PublishValue<char>(first.device, first.Address(), TextBytes(text(), BoundCount()),
                                        model::DispatchFlag::Fit, this);
    ShowText(text());
}

} // namespace guiobj
