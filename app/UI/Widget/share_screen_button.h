#pragma once

#include <QAbstractButton>

#include <functional>

// The pill that starts or stops sharing the screen: blue with "Share" while not sharing, red
// with "Stop" while sharing, a picture in a circle over its right end (its left end right to
// left).
class ShareScreenButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 26;
    static constexpr int kMinimumWidth = 96;
    static constexpr int kTextPadding = 6;

    ShareScreenButton(bool isSharingScreen, const QString& shareLabel, const QString& stopLabel,
                      std::function<void()> onPressed, QWidget* parent = nullptr);

    void setSharingScreen(bool isSharingScreen);
    bool isSharingScreen() const { return _isSharingScreen; }
    // The room the label is drawn in.
    QRect textRect() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _isSharingScreen;
    QString _shareLabel;
    QString _stopLabel;
};
