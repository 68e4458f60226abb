#pragma once

// The splash, version and about window: at start it shows the loading job's steps on its meter
// and cannot be closed; later the Help menu shows it as the about box. GUI thread only.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace app {

class VersionDlgC : public QDialog {
    Q_OBJECT
public:
    // title: the main window's title, or empty before a main window exists ("Running").
    explicit VersionDlgC(const QString& title, QWidget* parent = nullptr);

    void SetVersionText(const QPixmap& picture, const QString& title, int manufacturerId, const QString& manufacturerName);
    void ShowLoading(bool on);
    void SetStep(const QString& text, int value, int total);
    // The about box: the manufacturer line without meter and progress, run modally.
    int RunAbout();

    bool IsClosable() const { return closable_; }
    int MeterValue() const;
    QString InfoText() const;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* background_;
    QLabel* appname_;
    QLabel* version_;
    QLabel* info_;
    QLabel* manufac_;
    QProgressBar* progress_;
    QProgressBar* meter_;
    QPushButton* ok_;
    bool closable_ = true;
};

} // namespace app
