#pragma once

// A slot ("SlotCtrl"): a grey field that collects text dropped on it (format "MyAppData"); while
// it is empty it also takes an amplifier tile's drag, without keeping anything of it. It has no
// properties and is not stored. GUI thread only.

#include "designer/DCtrl.h"

class QMimeData;

namespace designer {

class SlotCtrl : public DCtrl {
public:
    explicit SlotCtrl(QWidget* parent = nullptr);

    std::string GetTypeText() const override { return std::string(rack::kSlotType); }
    const std::string& Text() const { return text_; }
    bool IsEmpty() const { return empty_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool takes(const QMimeData* data) const;

    std::string text_;
    bool empty_ = true;
};

} // namespace designer
