#pragma once

// Editor of a small one-bit bitmap: an enlarged pixel grid where the left button sets and the
// right button clears pixels, with buttons to load a picture, export and import a .micon file,
// copy and paste through a program-wide bitmap clipboard, clear, invert and send. Every edit
// reports WhenChange(0); the send button reports WhenChange(1). A picture is loaded through the
// program's picture intake, off the GUI thread (the window answers meanwhile, and the editor goes
// without waiting for it): the bitmap takes its top-left corner pixel for pixel, beneath whatever
// the user changed since the Load (BitmapEdits); one refused is told with its cause and bound.
// GUI thread only.

#include "widgets/BitmapFileDialogs.h"
#include "pictures/intake/PictureFileReader.h"
#include "maths/BitmapEdits.h"
#include "maths/MonoBitmap.h"

#include <QPushButton>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MyDrawControl : public QWidget {
public:
    enum Button { kLoad, kExport, kImport, kCopy, kPaste, kClear, kInvert, kSend, kButtonCount };

    explicit MyDrawControl(QWidget* parent = nullptr);
    ~MyDrawControl() override;

    // Sizes above 255 (which the word list's header cannot hold) or below 0 are ignored.
    void SetBitmapSize(int w, int h);
    int SetUnit(int u);
    void ShowMenu(bool on);
    int SetBitmap(const std::vector<std::uint32_t>& words);
    int GetBitmap(std::vector<std::uint32_t>& words) const;
    void SetPixel(unsigned x, unsigned y, bool on);
    void SetEditable(bool on) { editable = on; }
    void SetFileDialogs(std::unique_ptr<BitmapFileDialogs> dialogs);

    // What the buttons do, once a file is chosen. A picture comes in later: its pixels are taken,
    // or its refusal told, once it is read (IsLoading no longer). A Load started while another is
    // read gives that one up.
    void LoadImageFile(const QString& path);
    bool IsLoading() const { return pictureReader.IsReading(); }
    bool ExportFile(const QString& path);
    int ImportFile(const QString& path);
    void CopyBitmap() const;
    void PasteBitmap();
    void ClearBitmap();
    void InvertBitmap();

    const maths::MonoBitmap& Bitmap() const { return bitmap; }
    int GetUnit() const { return unit; }
    QPoint GridOffset() const { return {0, gridY}; }
    QPushButton& GetButton(Button b) { return *buttons[b]; }

    std::function<void(int)> WhenChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The buttons' words follow a language chosen while they show; the buttons grow with the
    // font, and their words fit them in the font and style they are shown in.
    void changeEvent(QEvent* event) override;

private:
    int Pitch() const { return unit == 1 ? 1 : unit + 1; }
    QPoint CellAt(QPoint p) const;
    void Changed();
    // A pixel the user set or cleared.
    void Edited(QPoint cell, bool on);
    void BuildButtons();
    void NameButtons();
    void PlaceButtons();
    void OnLoad();
    void TakePicture(const pictures::PictureIntake& intake);
    void OnExport();
    void OnImport();

    int unit;
    maths::MonoBitmap bitmap;
    bool menuShown = false;
    int gridY = 0;
    int buttonsHeight = 0;
    std::array<QPushButton*, kButtonCount> buttons{};
    std::unique_ptr<BitmapFileDialogs> dialogs;
    bool editable = true;
    bool capturing = false;
    maths::BitmapEdits editsSinceLoad;
    pictures::PictureFileReader pictureReader;
};
