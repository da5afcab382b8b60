#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include <functional>

// An on/off switch that keeps no value of its own: a tap asks for the opposite of the value
// shown, and the owner shows the new value. Without an action it does nothing. Mirrored in a
// right-to-left screen.
class SwitchButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize kSize{44, 22};

    SwitchButton(bool value, std::function<void(bool)> onChanged, QWidget* parent = nullptr);

    void setValue(bool value);
    bool value() const { return _value; }
    void setOnChanged(std::function<void(bool)> onChanged);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _value;
    std::function<void(bool)> _onChanged;
    QPixmap _on;
    QPixmap _off;
};
