#include "app/SkinPalette.h"

#include "app/SkinStyle.h"
#include "widgets/RegisteredStyles.h"

#include <QApplication>
#include <QLayout>
#include <QPixmapCache>
#include <QWidget>

#include <string_view>

namespace app {

namespace {

// Where each key of the set shows. Application-wide: face the window and button backgrounds,
// shadow/ltface/dkshadow/light the bevel shades (Dark, Midlight, Shadow, Light), paper the entry
// fields' background, text all foregrounds, disabled the foregrounds of disabled widgets,
// highlight and highlighttext the selection, info and infotext the tooltips. By widget class:
// menu and menutext the menus, label the labels, labelboxtext the titles of group boxes.
// The classes' text colours leave disabled widgets to "disabled". "menumark", "mark" and
// "labelbox" have no palette role; the roles no key names (Mid, AlternateBase,
// links, placeholder text...) keep the base palette's colours.
enum class Groups { All, Enabled, Disabled };

struct KeyRole {
    std::string_view key;
    const char* widgetClass; // null: the application palette
    Groups groups;
    QPalette::ColorRole role;
};

constexpr KeyRole kKeyRoles[] = {
    {"face", nullptr, Groups::All, QPalette::Window},
    {"face", nullptr, Groups::All, QPalette::Button},
    {"shadow", nullptr, Groups::All, QPalette::Dark},
    {"ltface", nullptr, Groups::All, QPalette::Midlight},
    {"dkshadow", nullptr, Groups::All, QPalette::Shadow},
    {"highlight", nullptr, Groups::All, QPalette::Highlight},
    {"paper", nullptr, Groups::All, QPalette::Base},
    {"text", nullptr, Groups::All, QPalette::WindowText},
    {"text", nullptr, Groups::All, QPalette::Text},
    {"text", nullptr, Groups::All, QPalette::ButtonText},
    // After "text", which sets every group.
    {"disabled", nullptr, Groups::Disabled, QPalette::WindowText},
    {"disabled", nullptr, Groups::Disabled, QPalette::Text},
    {"disabled", nullptr, Groups::Disabled, QPalette::ButtonText},
    {"highlighttext", nullptr, Groups::All, QPalette::HighlightedText},
    {"light", nullptr, Groups::All, QPalette::Light},
    {"info", nullptr, Groups::All, QPalette::ToolTipBase},
    {"infotext", nullptr, Groups::All, QPalette::ToolTipText},
    {"menu", "QMenu", Groups::All, QPalette::Window},
    {"menu", "QMenu", Groups::All, QPalette::Base},
    {"menutext", "QMenu", Groups::Enabled, QPalette::WindowText},
    {"menutext", "QMenu", Groups::Enabled, QPalette::Text},
    {"label", "QLabel", Groups::Enabled, QPalette::WindowText},
    {"labelboxtext", "QGroupBox", Groups::Enabled, QPalette::WindowText},
};

constexpr const char* kSkinnedClasses[] = {"QMenu", "QLabel", "QGroupBox"};

bool SameClass(const char* a, const char* b) { return a == b || (a && b && std::string_view(a) == b); }

// The rows of one palette (the application's, or a class's) over base.
QPalette PaletteOf(const shell::SkinColors& colours, QPalette palette, const char* widgetClass)
{
    for (const KeyRole& row : kKeyRoles) {
        if (!SameClass(row.widgetClass, widgetClass))
            continue;
        const shell::SkinColour colour = colours.Get(row.key);
        if (!colour)
            continue;
        const QColor shown(colour->red, colour->green, colour->blue);
        switch (row.groups) {
        case Groups::All: palette.setColor(row.role, shown); break;
        case Groups::Disabled: palette.setColor(QPalette::Disabled, row.role, shown); break;
        case Groups::Enabled:
            palette.setColor(QPalette::Active, row.role, shown);
            palette.setColor(QPalette::Inactive, row.role, shown);
            break;
        }
    }
    return palette;
}

// The skin style's own palette, whatever style the application has now.
QPalette StandardPalette()
{
    if (!qApp)
        return QPalette();
    if (const auto* skin = qobject_cast<const SkinStyle*>(QApplication::style()))
        return skin->standardPalette();
    return SkinStyle().standardPalette();
}

} // namespace

shell::SkinColors StandardSkinColors()
{
    const QPalette palette = StandardPalette();
    shell::SkinColors colours;
    for (const KeyRole& row : kKeyRoles) {
        if (row.widgetClass != nullptr || row.groups != Groups::All || colours.Get(row.key))
            continue;
        const QColor colour = palette.color(QPalette::Active, row.role);
        colours.Set(row.key, shell::Rgb{std::uint8_t(colour.red()), std::uint8_t(colour.green()), std::uint8_t(colour.blue())});
    }
    return colours;
}

QPalette SkinPalette(const shell::SkinColors& colours, const QPalette& base) { return PaletteOf(colours, base, nullptr); }

void ApplySkinColors(const shell::SkinColors& colours)
{
    if (!qApp)
        return;
    const QPalette application = SkinPalette(colours, StandardPalette());
    QApplication::setPalette(application);
    for (const char* widgetClass : kSkinnedClasses)
        QApplication::setPalette(PaletteOf(colours, application, widgetClass), widgetClass);
}

void ApplySkinTint(shell::SkinColors& colours, shell::Rgb tint, int strength, shell::Rgb light, shell::Rgb dark)
{
    InstallSkinStyle();
    shell::ApplySkinTint(colours, tint, strength, light, dark);
}

// Widgets follow a palette change by themselves, and installing the skin style polished them all;
// what is left are the looks derived from earlier colours.
void ResetSkinStyles()
{
    if (!qApp)
        return;
    // The base style keeps pieces it drew for earlier colours in the pixmap cache.
    QPixmapCache::clear();
    widgets::RebuildControlStyles();
}

void RefreshAllTopWindows()
{
    if (!qApp)
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (QLayout* layout = window->layout()) {
            layout->invalidate();
            layout->activate();
        }
        window->updateGeometry();
        window->update();
    }
}

} // namespace app
