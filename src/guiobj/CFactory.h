#pragma once

// A device page: a GUI object whose plain widget holds the page's control tree, and which owns
// every GUI object of that tree in its object table (in creation order). Template pages are
// read from GUI description files; a device's page is a copy of a template bound to the
// device. The head (device type, name, kind of page, ...) is the page's listinfo.
// GUI thread only.

#include "guiobj/CBaseT.h"
#include "guiobj/ElementType.h"
#include "model/ObjectList.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace guiobj {

class CIIRDiagramObj;
struct GuiBodyEntry;
struct GuiControlDesc;
struct GuiPageDesc;

class CFactory : public CBaseT<QWidget>, public model::listinfo {
public:
    CFactory();
    ~CFactory() override;

    bool Init(int device, const CInit& descriptor) override;
    // Removes and deletes every object of the table, last first; the head stays.
    void Clear() override;
    // Every object of the table refreshes. True.
    bool Refresh() override;
    std::unique_ptr<CBase> Clone() const override;
    // A new page with this page's hub holding copies of its objects; the head is a new one.
    std::unique_ptr<CFactory> ClonePage() const;
    std::string GetTypeName() const override;
    // A whole GUI description file holding this page.
    std::string WriteXml() const override;
    // The `guilist` element of this page.
    std::string WriteXmlDesc() const;
    // The page answers its device type.
    int GetDeviceType() const override;

    // A new object of init.type for element type T, owned by the page; null when no kind is
    // registered for them. design sets the object's design flag.
    template <typename T>
    CBase* CreateObject(const CInit& init, bool design)
    {
        return CreateObjectOf(ValueTraits<T>::kType, init, design);
    }
    CBase* CreateObjectOf(ElementType elementType, const CInit& init, bool design);

    // Builds this page's head and objects from a page read from a file. 0, or the reader's
    // code of the first control that failed (-100 in `body`, -11 in a `controlgroup`).
    int ParseXML0(const GuiPageDesc& page);
    // What ParseXML0 would give for the page on the hub's type lists, logged alike, without
    // building anything (a page is built when it is first used).
    static int CheckXML0(const GuiPageDesc& page, const model::CDispatchBase* hub);

    // Copies every GUI object below source into target (a GUI object's widget), entering the
    // copies in this page's table. 0, or -16 for a missing source or target.
    int CloneTree(QWidget* target, const QWidget* source);
    // Fills this page with copies of source's objects (taking its hub when this has none).
    CFactory& CopyObjects(const CFactory& source);
    // Binds every object of the page to device and refreshes it. 0.
    int SetDevice(int device);

    // The widgets of every object in table order; true when there is at least one.
    bool GetCtrls(std::vector<QWidget*>& out) const;
    // The page's equaliser diagrams in table order (the group equaliser handling shows and hides
    // their bands); true when there is at least one.
    bool GetIIRDiagramObjs(std::vector<CIIRDiagramObj*>& out) const;
    // Every object of class K in table order (for instance the page's IIR diagrams); true when
    // there is at least one.
    template <typename K>
    bool CollectObjects(std::vector<K*>& out) const
    {
        out.clear();
        for (const auto& object : objects_)
            if (auto* found = dynamic_cast<K*>(object.get()))
                out.push_back(found);
        return !out.empty();
    }
    // Scales every object's rectangle by factor (it stays there when its parent is resized)
    // and passes the factor to each object. Captioned buttons then take the width their
    // captions need, as far as the room to their right holds it.
    void Zoom(float factor);
    // Whether the page's own width bounds a widened button (a tile's page) rather than following
    // its objects (a device page).
    void SetWidthBounds(bool bounds) { widthBounds_ = bounds; }

    int GetObjectCount() const { return static_cast<int>(objects_.size()); }
    CBase& GetObject(int position) const { return *objects_[position]; }

    bool designMode = false; // objects created for the page get the design flag
    bool enciphered = false; // read from an enciphered description file

protected:
    // The objects' captions follow a language chosen while the page exists.
    void changeEvent(QEvent* event) override;

private:
    // Creates one control and its children below parent (the page when null). 0, or the
    // reader's code; a failing child is left out.
    int ParseXMLObject0(const GuiControlDesc& control, CBase* parent, int32_t deviceType);
    // Whether a control makes an object: 0 with the element type it takes, or the reader's code.
    static int CheckControl(const GuiControlDesc& control, int32_t deviceType, const model::CDispatchBase* hub,
                            ElementChoice& choice);

    // Widens each captioned button to what its caption needs at its font, into the free room to
    // its right, then to its left; one widened before starts again from where it was laid. A
    // caption longer in another language or at a larger screen scale so shows whole.
    void fitButtonsToText();
    // The pixels a button laid at laid may grow by on either side without reaching the next
    // object on its row (or its group's edge).
    struct Room {
        int left;
        int right;
    };
    Room roomBeside(const QWidget& button, const QRect& laid) const;

    std::vector<std::unique_ptr<CBase>> objects_;
    // Where each widened button was laid before it was widened.
    std::map<const QWidget*, QRect> widened_;
    bool widthBounds_ = false;
};

} // namespace guiobj
