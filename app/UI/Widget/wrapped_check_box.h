#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

// A check box whose text wraps (at most two lines); a click on the text flips it too.
class WrappedCheckBox : public QWidget {
    Q_OBJECT
public:
    WrappedCheckBox(const QString& text, bool checked, QWidget* parent = nullptr);

    bool isChecked() const;
    void setChecked(bool checked);
    QCheckBox* box() const { return _box; }

signals:
    void toggled(bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* _box;
    QLabel* _label;
};
