/*
 * Turns the state of an edit field into a background colour and an edge image. Both choices take
 * the first state that applies, with disabled or read-only ahead of focus. ReadEditLook fills the
 * look beforehand from a control's descriptor, and a missing attribute leaves its part as it was.
 */
#include "guiobj/EditLook.h"

#include "guiobj/CInit.h"
#include "guiobj/ImageCache.h"
#include "guiobj/StyleAttributes.h"
#include "widgets/StyleLook.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>

namespace guiobj {

namespace {
bool IsDisabled(const QLineEdit& field) { return !field.isEnabled() || field.isReadOnly(); }
} // namespace

void EditLook::ApplyColors(QLineEdit& field, bool invalidValue) const
{
    QPalette palette = field.palette();
    if (text.isValid())
        palette.setColor(QPalette::Text, text);
    // Without colours of its own a disabled or read-only field takes the face colour, so that a
    // reading looks like one and not like a field to type in; the other states the base colour.
    const QPalette standard = QApplication::palette(&field);
    // The first matching state wins: a focused field with an invalid value shows the focus colour,
    // and the invalid colour appears once the focus has gone.
    QColor background = paper;
    if (IsDisabled(field))
        background = disabled.isValid() ? disabled : standard.color(QPalette::Active, QPalette::Window);
    else if (field.hasFocus())
        background = focus;
    else if (invalidValue)
        background = invalid;
    // The palette started as the field's own and may still hold the background of an earlier
    // state, so a base colour is always set. A focused field without a focus colour therefore gets
    // the standard base, not paper.
    if (!background.isValid())
        background = standard.color(QPalette::Active, QPalette::Base);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Disabled, QPalette::Base, background);
    field.setPalette(palette);
}

void EditLook::PaintEdge(QLineEdit& field) const
{
    // The state is an index into edges; focus outranks the mouse, so a focused field under the
    // pointer draws the pressed image.
    size_t state = kLookNormal;
    if (IsDisabled(field))
        state = kLookDisabled;
    else if (field.hasFocus())
        state = kLookPressed;
    else if (field.underMouse())
        state = kLookHot;
    if (edges[state].isNull())
        return;
    QPainter painter(&field);
    StyleLook look;
    look.image = edges[state];
    PaintLook(painter, field.rect(), look);
}

void ReadEditLook(const CInit& descriptor, EditLook& look)
{
    const auto readColor = [&descriptor](const char* key, QColor& color) {
        if (const std::string* text = descriptor.FindParam(key))
            color = StrToColor(*text, color);
    };
    readColor("Color", look.text);
    readColor("PaperCol", look.paper);
    readColor("DisabledCol", look.disabled);
    readColor("FocusCol", look.focus);
    readColor("InvalidCol", look.invalid);
    if (const std::string* prefix = descriptor.FindParam("EdgeStylepath"))
        LoadEdgeStyle(*prefix, look.edges);
}

} // namespace guiobj
