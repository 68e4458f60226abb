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
int CTabControlObj<T, U>::KeyOf(Raw raw)
{
    if constexpr (std::is_same_v<Raw, char>)
        return static_cast<signed char>(raw);
    else if constexpr (std::is_same_v<Raw, float>)
        return TruncateTo<int>(raw);
    else
        return raw / ValueTraits<T>::kScale;
}

template <typename T, typename U>
RawOf<T> CTabControlObj<T, U>::ValueOfKey(int key)
{
    if constexpr (std::is_same_v<Raw, char>)
        return static_cast<char>(static_cast<signed char>(key & 0xFF));
    else if constexpr (std::is_same_v<Raw, float>)
        return static_cast<float>(key);
    else
        return TruncateTo<int>(static_cast<double>(key) * ValueTraits<T>::kScale);
}

template <typename T, typename U>
RawOf<T> CTabControlObj<T, U>::GetValue() const
{
    const QVariant key = this->GetData();
    const double shown = key.isValid() ? key.toDouble() : -1e308;
    if constexpr (std::is_same_v<Raw, char>)
        return static_cast<char>(static_cast<signed char>(TruncateTo<int>(shown) & 0xFF));
    else if constexpr (std::is_same_v<Raw, float>)
        return static_cast<float>(shown);
    else
        return TruncateTo<int>(shown * ValueTraits<T>::kScale);
}

template <typename T, typename U>
void CTabControlObj<T, U>::OnAction()
{
    const QVariant key = this->GetData();
    const int selected = key.isValid() ? key.toInt() : std::numeric_limits<int>::min();
    this->PublishToDevice(ValueOfKey(selected));
}

template <typename T, typename U>
void CTabControlObj<T, U>::ShowRaw(Raw raw)
{
    this->SetData(QVariant(KeyOf(raw)));
    SelectEnclosingTabs(*this);
}

template <typename T, typename U>
void CTabControlObj<T, U>::SetValue(Raw raw)
{
    ShowRaw(raw);
    this->PublishToDevice(raw);
}

template <typename T, typename U>
int CTabControlObj<T, U>::OnGuiDispatch(int, const model::ObjectO& object, int flags)
{
    this->SetErrorMark(flags);
    const auto* parameter = dynamic_cast<const model::ObjectT<U>*>(&object);
    if (!parameter)
        return -1;
    if (flags & model::DispatchFlag::FullUpdate)
        this->ApplyLimits(*parameter);
    if (!this->HasElement(parameter->GetCount()))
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
