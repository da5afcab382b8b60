#pragma once

#include <QAbstractButton>

#include <functional>

// The pin of a history row: the chosen picture while pinned, a frame while it has the focus;
// Space presses it.
class PinButton : public QAbstractButton {
    Q_OBJECT
public:
    PinButton(bool isPinned, std::function<void()> onPressed, QWidget* parent = nullptr);

    void setPinned(bool isPinned);
    bool isPinned() const { return _isPinned; }
    QString shownAsset() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    bool _isPinned;
};
