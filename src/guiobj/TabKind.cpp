/*
 * Translates between raw parameter values and the integer keys of tabs. A device value passes from
 * OnGuiDispatch through ShowRaw to SetData; if that changes the selection, the pages raise
 * WhenAction and OnAction publishes the new key. The exchange settles because choosing the tab
 * already selected raises nothing.
 */
#include "guiobj/TabKind.h"

#include "base/NumberText.h"
#include "guiobj/LogPosLayout.h"

#include <limits>

namespace guiobj {

namespace {
constexpr int kDefaultThickness = 5;
}

template <typename T, typename U>
CTabControlObj<T, U>::CTabControlObj()
{
    this->WhenAction = [this] { OnAction(); };
    this->SetThickness(kDefaultThickness);
}

template <typename T, typename U>
RawOf<T> CTabControlObj<T, U>::GetValue() const
{
    const QVariant key = this->GetData();
    return ShownToRaw<T>(key.isValid() ? key.toDouble() : -1e308);
}

template <typename T, typename U>
void CTabControlObj<T, U>::OnAction()
{
    // A selected tab without a key goes out as the least int, which keeps it apart from a real key
    // of 0.
    const QVariant key = this->GetData();
    const int selected = key.isValid() ? key.toInt() : std::numeric_limits<int>::min();
    this->PublishToDevice(WholeUnitsToRaw<T>(selected));
}

template <typename T, typename U>
void CTabControlObj<T, U>::ShowRaw(Raw raw)
{
    this->SetData(QVariant(RawToWholeUnits<T>(raw)));
    SelectEnclosingTabs(*this);
}

template <typename T, typename U>
void CTabControlObj<T, U>::SetValue(Raw raw)
{
    ShowRaw(raw);
    // A selection change in ShowRaw has already been published by OnAction; this call also covers
    // a raw value whose key has no tab or whose tab was selected before.
    this->PublishToDevice(raw);
}

template <typename T, typename U>
int CTabControlObj<T, U>::OnGuiDispatch(int, const model::ObjectO& object, int flags)
{
    this->SetErrorMark(flags);
    const auto* parameter = this->TakeParameter(object, flags);
    if (!parameter || !this->HasElement(parameter->GetCount()))
        return -1;
    ShowRaw(static_cast<Raw>(parameter->data[this->elem]));
    return 0;
}

template <typename T, typename U>
int CTabControlObj<T, U>::AddTab(QWidget& page, const QVariant& key, const QString& text)
{
    this->AddPage(page, this->HasKey(key) ? QVariant() : key, text, this->TabCount() == 0);
    return 0;
}

template <typename T, typename U>
int CTabControlObj<T, U>::AddChild(CBase* child, int)
{
    const int childKey = child->init.key;
    // A child key of 0 means no key unless some tab already has key 0; other keys are kept even
    // when they repeat, unlike in AddTab.
    const QVariant key = childKey != 0 || this->HasKey(QVariant(0)) ? QVariant(childKey) : QVariant();
    QWidget& page = child->ApplyPos();
    this->AddPage(page, key, QString::fromStdString(child->init.name), this->TabCount() == 0);
    return 0;
}

template <typename T, typename U>
QWidget& CTabControlObj<T, U>::ApplyPos()
{
    LogPosLayout::SetLogPos(*this, kFillLogPos, kFillLogPos);
    return *this;
}

template <typename T, typename U>
bool CTabControlObj<T, U>::Init(int device, const CInit& descriptor)
{
    this->InitCommon(device, descriptor);
    if (const std::string* text = descriptor.FindParam("Thickness"))
        this->SetThickness(base::ScanInt(*text));
    return true;
}

SV_INSTANTIATE_KIND(CTabControlObj)

} // namespace guiobj
