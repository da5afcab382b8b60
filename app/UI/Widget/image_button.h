#pragma once

#include <QAbstractButton>

#include <functional>

// A 42 x 35 picture that runs its action when clicked; the picture is fitted whole.
class ImageButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 42;
    static constexpr int kHeight = 35;

    ImageButton(QString assetPath, std::function<void()> onTap, QWidget* parent = nullptr);

    // Shows another picture in the same place.
    void setAssetPath(const QString& assetPath);
    const QString& assetPath() const { return _assetPath; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _assetPath;
    QPixmap _picture;
};
