/*
 * Fills the two button kinds with states and translates between states and parameter values. The
 * n-state button gathers texts, images and looks from the descriptor in Init and leaves arriving
 * values to its base classes. The mux stands between one state number and two words: SetValue
 * looks the pair up in kMuxTable and publishes each word to its own subscription, while
 * OnGuiDispatch joins an arriving word with the other one remembered in words to find the state.
 */
#include "guiobj/MultiStateKinds.h"

#include "guiobj/ImageCache.h"
#include "guiobj/StrTo.h"
#include "guiobj/StyleAttributes.h"

#include <vector>

namespace guiobj {

// n-state button

template <typename T, typename U>
void CNStateButtonObj<T, U>::LoadStyle(const std::string& base, QPoint hot1, QPoint hot2)
{
    LoadStyleLooks({base, hot1, hot2}, looks);
}

// Texts and images come in separate parameters, so entries are gathered first and an image joins
// the first entry of equal value. An image without such an entry is dropped; an entry without an
// image keeps its text.
template <typename T, typename U>
void CNStateButtonObj<T, U>::readStates(const CInit& descriptor)
{
    struct Entry {
        QVariant value;
        QString text;
        QImage image;
    };
    std::vector<Entry> states;
    if (const std::string* entry = descriptor.FindParam("AddVal"))
        for (const auto& [valueText, text] : SplitValueList(*entry)) {
            Raw raw{};
            StrTo<T>(valueText, raw);
            states.push_back({this->StateNumber(raw), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), {}});
        }
    if (const std::string* entry = descriptor.FindParam("Imagepath"))
        for (const auto& [valueText, path] : SplitValueList(*entry)) {
            const QImage* image = GetCachedImage(std::string(path));
            if (!image || (!image->width() && !image->height()))
                continue;
            Raw raw{};
            StrTo<T>(valueText, raw);
            // Both lists go through StateNumber, so equal values still match after rounding to
            // single precision.
            const QVariant value = this->StateNumber(raw);
            for (Entry& state : states)
                if (state.value == value) {
                    state.image = *image;
                    break;
                }
        }
    for (const Entry& state : states)
        this->NStateButton::AddVal(state.value, state.text, state.image);
    this->Updated();
}

template <typename T, typename U>
bool CNStateButtonObj<T, U>::Init(int device, const CInit& descriptor)
{
    // Without this, a second Init would append to the old states.
    this->NStateButton::ClearVals();
    this->InitCommon(device, descriptor);
    looks.fill(StyleLook());
    readStates(descriptor);
    ReadColorLooks(descriptor, looks);
    if (const std::string* text = descriptor.FindParam("Stylepath"))
        if (const auto path = ParseStylePath(*text))
            LoadStyle(path->base, path->hot1, path->hot2);
    this->SetStyle(&looks);
    return true;
}

// 2-to-2 mux

template <typename T, typename U>
bool CMux2to2Obj<T, U>::Init(int device, const CInit& descriptor)
{
    CBase::Init(device, descriptor);
    // Adds the second parameter, which SetValue and OnGuiDispatch expect at subscription index 1.
    this->Subscribe(device, descriptor.id, static_cast<uint16_t>(descriptor.sid + 1));
    this->Refresh();
    CObjectBase<T>::InitRange(descriptor, *this);
    CObjectBase<T>::InitAddVal(descriptor, *this);
    return true;
}

template <typename T, typename U>
void CMux2to2Obj<T, U>::AddVal(Raw raw, const char* text)
{
    const QString shown = text ? QString::fromUtf8(text) : QString::fromStdString(KindValueText<T>(raw));
    this->Add(QVariant(RawToWholeUnits<T>(raw)), shown);
    this->Updated();
}

template <typename T, typename U>
void CMux2to2Obj<T, U>::SetValue(Raw raw)
{
    this->ShowRaw(raw);
    const int state = RawToWholeUnits<T>(raw);
    if (state < 0 || state >= kMuxStates)
        return;
    const MuxWords& pair = kMuxTable[static_cast<size_t>(state)];
    // Stored before publishing, so that a word coming back alone meets its new partner. State 6
    // stores and writes 257 and 256.
    words = {pair.first, pair.second};
    this->PublishListTo(0, {static_cast<U>(WholeUnitsToRaw<T>(pair.first))});
    this->PublishListTo(1, {static_cast<U>(WholeUnitsToRaw<T>(pair.second))});
}

template <typename T, typename U>
int CMux2to2Obj<T, U>::OnGuiDispatch(int, const model::ObjectO& object, int flags)
{
    this->SetErrorMark(flags);
    const auto* parameter = this->TakeParameter(object, flags);
    if (!parameter || !this->HasElement(parameter->GetCount()))
        return -1;
    const QVariant current = this->GetData();
    bool isNumber = false;
    const int currentState = current.toInt(&isNumber);
    if (!isNumber || currentState < 0 || currentState >= kMuxStates)
        return -1;
    const int word = RawToWholeUnits<T>(static_cast<Raw>(parameter->data[0]));
    const auto& subscriptions = this->GetSubscriptions();
    const uint32_t key = parameter->Address().Key();
    if (!subscriptions.empty() && key == subscriptions[0].Address().Key())
        words[0] = word;
    else if (subscriptions.size() > 1 && key == subscriptions[1].Address().Key())
        words[1] = word;
    else
        return 0;
    // The words arrive one at a time. Going from {0, 0} to {1, 256}, the first word gives key 1,
    // which has no state, so the shown one stays; the second gives 1 + 256 * 65536 = 16777217,
    // state 1. SetData shows it without publishing.
    const int state = MuxStateOfKey(MuxKey(words[0], words[1]));
    if (state >= 0)
        this->SetData(QVariant(state));
    return 0;
}

SV_INSTANTIATE_KIND(CNStateButtonObj)
SV_INSTANTIATE_KIND(CMux2to2Obj)

} // namespace guiobj
