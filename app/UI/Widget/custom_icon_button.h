#pragma once

#include <QAbstractButton>

#include <functional>

// The application's flat icon button: the asset picture at the given size inside a
// 2-pixel margin, lit faintly under the mouse.
class CustomIconButton : public QAbstractButton {
    Q_OBJECT
public:
    CustomIconButton(std::function<void()> onPressed, QString assetPath, qreal width, qreal height,
                     QWidget* parent = nullptr);

    const QString& assetPath() const { return _assetPath; }
    // A picture that points a way (back, say) points the other way right to left.
    void setMirroredRightToLeft(bool mirrored) { _isMirroredRightToLeft = mirrored; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString _assetPath;
    QPixmap _picture;
    QSizeF _iconSize;
    bool _isMirroredRightToLeft = false;
};
