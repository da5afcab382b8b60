#pragma once

#include "UI/ViewModel/keyword_dialog_view_model.h"
#include "UI/Widget/Dialog/common_notification_dialog.h"

#include <QCoroTask>

class QLabel;
class QStackedWidget;
class DialogButtonWin;
class SegmentField;

// Asks for the projector keyword: four one-digit boxes, OK and Cancel. It stays open through the
// attempt; a wrong keyword empties the boxes and shows the mismatch line.
class KeyWordDialog : public NotificationDialog {
    Q_OBJECT
public:
    KeyWordDialog(QWidget* context, PjInfoPtr pjInfo, std::shared_ptr<ConnectionRequests> requests,
                  BackgroundTasks& tasks);

    KeyWordDialogViewModel& viewModel() { return *_viewModel; }
    SegmentField* box(int index) const { return _boxes.at(index); }

protected:
    QWidget* firstControl() const override;

private:
    void render();
    void onBoxEdited(int index, const QString& text, const QString& overflow);
    void onKeyDown(int index, QKeyEvent* event);
    QStringList texts() const;

    KeyWordDialogViewModel* _viewModel;
    QList<SegmentField*> _boxes;
    QStackedWidget* _status;
    DialogButtonWin* _ok;
    DialogButtonWin* _cancel;
};

// Opens the keyword dialog for the projector; 0 once connected, -1 otherwise.
QCoro::Task<int> showKeyWordDialog(QWidget* context, PjInfoPtr pjInfo, std::shared_ptr<ConnectionRequests> requests,
                                   BackgroundTasks& tasks);
