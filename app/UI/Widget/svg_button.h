#pragma once

#include <QAbstractButton>
#include <QSvgRenderer>

#include <functional>

// A vector picture with a chosen and a not-chosen look; it also shows the chosen look
// while the mouse is over it.
class SvgButton : public QAbstractButton {
    Q_OBJECT
public:
    SvgButton(QString unselectedAsset, QString selectedAsset, bool selected, std::function<void()> onTap,
              QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isHovered() const { return _hovered; }
    // The asset drawn now.
    const QString& shownAsset() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString _unselectedAsset;
    QString _selectedAsset;
    QSvgRenderer _unselected;
    QSvgRenderer _selectedPicture;
    bool _selected;
    bool _hovered = false;
};
