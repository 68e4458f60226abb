#pragma once

// What the bitmap editor asks of the user through dialogs: a file to open or to save, and the
// report of a failure. The default shows the platform's file dialogs and a message box; tests
// put a fake in its place. GUI thread only.

#include <QString>

class QWidget;

class BitmapFileDialogs {
public:
    struct Request {
        QString title;
        QString type;    // e.g. "monbitmap"
        QString pattern; // e.g. "*.micon"
    };

    virtual ~BitmapFileDialogs() = default;
    // The chosen file, empty when the user cancelled.
    virtual QString OpenFile(const Request& request) = 0;
    virtual QString SaveFile(const Request& request) = 0;
    virtual void ShowError(const QString& text) = 0;
};

class QtBitmapFileDialogs : public BitmapFileDialogs {
public:
    explicit QtBitmapFileDialogs(QWidget* parent) : parent(parent) {}
    QString OpenFile(const Request& request) override;
    QString SaveFile(const Request& request) override;
    void ShowError(const QString& text) override;

private:
    QWidget* parent;
};
