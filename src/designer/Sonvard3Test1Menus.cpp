// The designer's toolbar and menus: zoom steps, "Import from System", the Add menu of products,
// groups and primitives, the context menu of the sheet and its elements, and the Windows menu.

#include "designer/DCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/DesignerImages.h"
#include "designer/FreshClicksOnly.h"
#include "designer/Sonvard3Test1.h"
#include "widgets/Retranslation.h"

#include <QMenu>
#include <QToolBar>

#include <algorithm>

namespace designer {

namespace {

// The three six-entry lists run in step: buildToolbar() loops over the size of this one and uses
// the same index for the tip and the image. A factor added here needs an entry in both others, or
// the loop reads past their end.
constexpr float kToolbarZoom[] = {0.5f, 0.75f, 1.0f, 2.0f, 4.0f, 8.0f};
const char* const kZoomTips[] = {"Tiny", "Small", "Normal", "Large", "VeryLarge", "Extreme"};
const char* const kZoomImages[] = {"Size1", "Size2", "Size3", "Size4", "Size5", "Size6"};
// The position of a text is the direction handed to ArrangeDaisyChain(), so the order is part of
// the meaning. Index 0, "Top => Down", is also what addDeviceCtrl() passes after a chain has been
// added.
constexpr int kDirections = 4;
const char* const kDirectionTexts[kDirections] = {"Top => Down", "Bottom => Up", "Left => Right", "Right => Left"};

QIcon Icon(std::string_view name) { return QIcon(QPixmap::fromImage(DesignerImage(name))); }

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The distinct values of a field of the products, in the order first met; an empty text counts.
std::vector<std::string> Distinct(const std::vector<shell::CustomDeviceData>& products,
                                  std::string shell::CustomDeviceData::*field)
{
    // Each value is looked up among those already collected, so the products {A, "", A} give {A,
    // ""}.
    std::vector<std::string> values;
    for (const shell::CustomDeviceData& product : products)
        if (std::find(values.begin(), values.end(), product.*field) == values.end())
            values.push_back(product.*field);
    return values;
}

} // namespace

void Sonvard3Test1::buildToolbar()
{
    // The tips follow a language chosen while the program runs.
    const widgets::Translate words = [this](std::string_view key) { return Tr(key); };
    toolbar_ = widgets::Keeping(addToolBar(QString()), "Designer", words);
    // Qt recognises a toolbar by its object name when it saves and restores a window's state, so
    // this name stays fixed while the title follows the language.
    toolbar_->setObjectName("DesignerToolbar");
    for (size_t i = 0; i < std::size(kToolbarZoom); ++i) {
        // The factor is copied into the action, which is triggered long after the loop has ended.
        const float factor = kToolbarZoom[i];
        widgets::Keeping(toolbar_->addAction(Icon(kZoomImages[i]), QString(), this, [this, factor] { SetZoom(factor); }),
                         kZoomTips[i], words);
    }
    widgets::Keeping(toolbar_->addAction(Icon("import_system"), QString(), this,
                                         [this] {
                                             // The hook is tested when the button is pressed, so
                                             // it may be set after the toolbar was built.
                                             if (hooks.WhenPopulate)
                                                 hooks.WhenPopulate();
                                         }),
                     "Import from System", words);
    // The button has no place on the sheet to offer, so what is added from here goes to pixel (0,
    // 0).
    widgets::Keeping(toolbar_->addAction(Icon("ADD"), QString(), this, [this] { openAddMenu(QPoint(0, 0)); }), "Add", words);
    widgets::Keeping(toolbar_->addAction(Icon("windows"), QString(), this, [this] { openWindowsMenu(); }), "Windows",
                     words);
}

// While refreshes are held the products are asked for once; the pause's end asks again.
void Sonvard3Test1::refillProducts()
{
    if (!hooks.WhenQuery || (refreshHeld() && held_.products))
        return;
    QueryData data;
    // The query gets pointers to the members themselves, so its handler fills products_ and
    // pictures_ in place. The result is not looked at: what the lists hold afterwards is what the
    // menus and tiles use.
    data.products = &products_;
    data.pictures = &pictures_;
    int result = -2;
    hooks.WhenQuery(Query::Products, 0, data, &result);
    // Set only within a hold, so the next call in that hold returns early. Outside a hold it
    // becomes false and each call asks again.
    held_.products = refreshHeld();
}

// The buttons held as a menu opens (the right press that opened it) choose nothing from it.
void Sonvard3Test1::openAddMenu(QPoint at)
{
    QMenu menu(this);
    BuildAddMenu(menu, at);
    const FreshClicksOnly fresh;
    RunMenu(menu);
}

void Sonvard3Test1::openWindowsMenu()
{
    QMenu menu(this);
    BuildWindowsMenu(menu);
    const FreshClicksOnly fresh;
    RunMenu(menu);
}

// The entries keep a product's index, not the product. The index counts into products_ as it stood
// when the menu was built, so the list must keep its order until an entry is chosen;
// AddNewDeviceControlCB() checks the range only.
void Sonvard3Test1::addProductMenus(QMenu& menu, QPoint at)
{
    const auto productEntry = [this, at](QMenu& into, size_t index) {
        const shell::CustomDeviceData& product = products_[index];
        // pictures_ runs parallel to products_ but may be shorter; a product beyond its end gets
        // an empty icon.
        const QImage picture = index < pictures_.size() ? pictures_[index] : QImage();
        const int productIndex = static_cast<int>(index);
        into.addAction(QIcon(QPixmap::fromImage(picture)), Text(product.TypeName), this,
                       [this, at, productIndex] { AddNewDeviceControlCB(at, productIndex); });
    };
    // Keeps the order of products_, not that of the kinds: amplifiers and controllers given
    // together come out mixed as the list has them.
    const auto byControlType = [&](const char* title, std::initializer_list<std::string_view> kinds) {
        QMenu* sub = menu.addMenu(Tr(title));
        for (size_t i = 0; i < products_.size(); ++i)
            if (std::find(kinds.begin(), kinds.end(), products_[i].ControlType) != kinds.end())
                productEntry(*sub, i);
    };
    byControlType("Add Speaker", {rack::kSelfpoweredType});
    QMenu* byType = menu.addMenu(Tr("Add Speaker by type"));
    // Makes one submenu per distinct value of the field, so a product appears once under each of
    // the three groupings. With no products the title is left out altogether.
    const auto bySet = [&](const char* title, std::string shell::CustomDeviceData::*field) {
        const std::vector<std::string> values = Distinct(products_, field);
        if (values.empty())
            return;
        QMenu* sub = byType->addMenu(Tr(title));
        for (const std::string& value : values) {
            // Only the label of an empty value is replaced; the comparison below still uses the
            // empty text, which gathers the products without a value.
            QMenu* members = sub->addMenu(value.empty() ? Tr("not set") : Text(value));
            for (size_t i = 0; i < products_.size(); ++i)
                if (products_[i].*field == value)
                    productEntry(*members, i);
        }
    };
    bySet("Add Devices by SpeakerType", &shell::CustomDeviceData::SpeakerTyp);
    bySet("Add Devices by Categories", &shell::CustomDeviceData::Category);
    bySet("Add Devices by Series", &shell::CustomDeviceData::Series);
    byControlType("Add Controller/Amps", {rack::kAmpType, rack::kControllerType});
}

void Sonvard3Test1::BuildAddMenu(QMenu& menu, QPoint at)
{
    // Must come before addProductMenus(), whose entries hold indices into the list this call may
    // replace.
    refillProducts();
    addProductMenus(menu, at);
    const QPointF metres = ToMetres(at);
    // The id -1 says that the group has no key yet; addGroup() takes the key that the WhenAddItem
    // hook puts in its place.
    menu.addMenu(Tr("Add Group"))->addAction(Tr("Add DefaultGroup"), this,
                                             [this, metres] { AddDefaultGroupCtrl(metres.x(), metres.y(), -1); });
    QMenu* primitives = menu.addMenu(Tr("Add Primitives"));
    primitives->addAction(Tr("Add Text"), this, [this, metres] { AddTextCtrl(metres.x(), metres.y()); });
    primitives->addAction(Tr("Add Bitmap"), this, [this, metres] { AddBitmapCtrl(metres.x(), metres.y()); });
    QMenu* racks = primitives->addMenu(Tr("Add Rack"));
    for (int units = rack::kMinRackUnits; units <= rack::kMaxRackUnits; ++units)
        racks->addAction(QStringLiteral("%1 U").arg(units), this,
                         [this, metres, units] { AddRackCtrl(metres.x(), metres.y(), units); });
    menu.addSeparator();
    addSelectionEntries(menu);
}

void Sonvard3Test1::addSelectionEntries(QMenu& menu)
{
    menu.addAction(Tr("select all"), this, [this] { SelectCtrls(1); });
    menu.addAction(Tr("select none"), this, [this] { SelectCtrls(0); });
    menu.addSeparator();
    // Whether copy, remove and paste are enabled is decided here, once, as the menu is built. A
    // menu kept for a second opening would show the old state, which is why the menus are built
    // anew each time.
    const bool selected = !Canvas().Selection().empty();
    menu.addAction(Tr("copy"), this, [this] { CopyPasteCtrls(1); })->setEnabled(selected);
    menu.addAction(Tr("remove"), this, [this] { RemoveSelectedCtrls(); })->setEnabled(selected);
    menu.addAction(Tr("paste"), this, [this] { CopyPasteCtrls(2); })->setEnabled(HasClipboard());
}

void Sonvard3Test1::BuildContextMenu(QMenu& menu, DCtrl* element)
{
    addSelectionEntries(menu);
    if (element) {
        // The entries run after this method has returned, and the element may be deleted by then.
        // The guarded pointer turns null in that case, and the key is copied so that the device
        // view needs no element.
        QPointer<DCtrl> target(element);
        const int key = element->GetDevice();
        menu.addSeparator();
        const int pane = element->GetTypeText() == rack::kGroupType ? 2 : 1;
        menu.addAction(Tr("device view"), this, [this, key, pane] { ShowDeviceView(key, pane); });
        // The chain only decides whether the submenu is enabled. Without a hook, or when the
        // handler adds nothing, it stays empty and the four directions are greyed out.
        std::vector<int> chain;
        if (hooks.WhenQuery) {
            QueryData data;
            data.keys = &chain;
            int result = -2;
            hooks.WhenQuery(Query::DaisyChain, key, data, &result);
        }
        QMenu* hierarchy = menu.addMenu(Tr("rebuild hierarchi"));
        for (int direction = 0; direction < kDirections; ++direction)
            hierarchy->addAction(Tr(kDirectionTexts[direction]), this, [this, target, direction] {
                if (target)
                    ArrangeDaisyChain(target, direction);
            });
        hierarchy->setEnabled(!chain.empty());
        menu.addSeparator();
        QMenu* deviceMenu = menu.addMenu(Tr("Device Menu"));
        if (hooks.WhenQuery) {
            QueryData data;
            // The handler of the query adds its own entries to this submenu; if it adds none, the
            // submenu stays visible but disabled.
            data.menu = deviceMenu;
            int result = -2;
            hooks.WhenQuery(Query::DeviceMenu, key, data, &result);
        }
        deviceMenu->setEnabled(!deviceMenu->isEmpty());
    }
    // Arranging needs at least two elements. The actions read the selection again when chosen
    // instead of keeping the one counted here.
    if (Canvas().Selection().size() > 1) {
        menu.addSeparator();
        menu.addAction(Tr("Arrange Horizontal"), this, [this] { ArrangeCtrls(Canvas().Selection(), 1); });
        menu.addAction(Tr("Arrange Vertical"), this, [this] { ArrangeCtrls(Canvas().Selection(), 2); });
    }
}

void Sonvard3Test1::BuildWindowsMenu(QMenu& menu)
{
    refillProducts();
    QMenu* windows = menu.addMenu(Tr("Windows"));
    // Qt makes a new menu on each call and leaves it to the caller; it returns null when the
    // window has no toolbars or dock widgets to list.
    if (QMenu* standard = createPopupMenu()) {
        for (QAction* action : standard->actions())
            windows->addAction(action);
        // Adding an action to a second menu does not pass on its ownership. The standard menu
        // therefore has to live as long as the submenu that shows its actions, and as its child it
        // is deleted along with it.
        standard->setParent(windows);
    }
    addSelectionEntries(menu);
}

} // namespace designer
