#pragma once

#include "Utility/background_tasks.h"

#include <QWidget>

#include <memory>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class WindowButtonsViewModel;

// What every first-run page shows: the title bar, a content area in the highlight colour
// under a bold centred heading, and a button bar with its buttons at the right end.
class WizardPageFrame : public QWidget {
    Q_OBJECT
public:
    WizardPageFrame(std::shared_ptr<WindowButtonsViewModel> windowButtons, const QString& heading, QWidget* parent);

    QVBoxLayout* content() const { return _content; }
    QHBoxLayout* buttonBar() const { return _buttonBar; }

    // A paragraph of the page, wrapped.
    QLabel* addParagraph(const QString& text);

protected:
    // The page's own work, started once its first frame is due.
    virtual void afterFirstFrame() {}

    BackgroundTasks _tasks{Logger("InitWizard")};

private:
    QVBoxLayout* _content;
    QHBoxLayout* _buttonBar;
};
