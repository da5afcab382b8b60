/*
 * Builds the save-folder strip and keeps it current. The constructor lays out the caption, the
 * folder picture, the dated-folder label, the tag entry and Open. rebuild redraws the date, the
 * picture and the strip's background. rebuild runs at construction, on each change of the
 * manager's folder image state, on a layout direction change, and on mouse enter and leave, which
 * flip the hover flag it reads. On destruction the manager is handed to the lasting tasks for
 * disposal.
 */
#include "UI/View/save_folder_view.h"

#include "UI/ViewModel/google_analytics_manager.h"
#include "UI/Widget/app_theme.h"
#include "UI/Widget/image_button.h"
#include "UI/Widget/reading_side.h"
#include "l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SaveFolderView::SaveFolderView(
    std::shared_ptr<SaveFolderViewManger> manager, std::shared_ptr<GoogleAnalyticsManager> analytics,
    std::function<QWidget*(QLineEdit* edit, std::function<void(QString)> onConfirm)> makeTagField,
    std::shared_ptr<BackgroundTasks> lastingTasks, QWidget* parent)
    : QWidget(parent),
      _manager(std::move(manager)),
      _analytics(std::move(analytics)),
      _lastingTasks(std::move(lastingTasks))
{
    setObjectName(QStringLiteral("SaveFolderView"));
    // Texts come from the parent; without them the caption and Open carry empty text, but the
    // strip is still built.
    const auto texts = AppLocalizations::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(texts ? texts->lzdCapSavefolder() : QString());
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppTheme::kLabel.name()));
    column->addWidget(caption);

    _strip = new QWidget;
    _strip->setObjectName(QStringLiteral("saveFolderStrip"));
    _strip->setAttribute(Qt::WA_StyledBackground);
    _strip->setFixedHeight(kStripHeight);
    auto* row = new QHBoxLayout(_strip);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    const auto folderImage = _manager->folderImage();
    // The picture starts from the image state's current path, and pressing it does nothing;
    // rebuild sets the path again on each change.
    _picture = new ImageButton(QString::fromStdString(folderImage->state()), [] {});
    _picture->setObjectName(QStringLiteral("folderPicture"));
    row->addWidget(_picture);
    _date = new QLabel;
    _date->setObjectName(QStringLiteral("datedFolder"));
    _date->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppTheme::kLabel.name()));
    row->addWidget(_date);

    _tag = new QLineEdit;
    _tag->setObjectName(QStringLiteral("tagField"));
    _tag->setFixedSize(150, 32);
    // Confirming hands the tag to the manager. The same lambda serves both the supplied tag field
    // and the Enter fallback below.
    auto confirm = [this](QString tag) { _manager->startUpdateTag(std::move(tag)); };
    if (makeTagField) {
        row->addWidget(makeTagField(_tag, confirm));
    } else {
        connect(_tag, &QLineEdit::returnPressed, this, [this, confirm] { confirm(_tag->text()); });
        row->addWidget(_tag);
    }
    row->addStretch(1);

    auto* open = new QPushButton(texts ? texts->imxWbBtbOpen() : QString());
    open->setObjectName(QStringLiteral("openButton"));
    open->setMinimumSize(152, 40);
    open->setCursor(Qt::PointingHandCursor);
    open->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px;"
                       " font-size: 15px; }"
                       "QPushButton:hover { background: %2; } QPushButton:pressed { background: %3; }")
            .arg(AppTheme::kAccent.name(), AppTheme::kAccentHovered.name(), AppTheme::kAccentPressed.name()));
    // The analytics event goes first. Then the manager opens the folder with the tag as it stands
    // in the field, even if it was never confirmed.
    connect(open, &QPushButton::clicked, this, [this] {
        _analytics->sendOpenSaveFolderEvent();
        _manager->startOpenSaveFolder(_tag->text());
    });
    row->addWidget(open);
    column->addWidget(_strip);

    // The listener ignores the path it is given and calls rebuild, which reads the state again
    // from the manager.
    _pictureListener = folderImage->addListener([this](const std::string&) { rebuild(); });
    // Called once now so the date, picture and background show before any change arrives.
    rebuild();
}

void SaveFolderView::rebuild()
{
    // The dated folder's name follows the picture and leads to the tag in the strip's direction.
    _date->setText(
        inReadingOrder(QStringLiteral("/ ") + _manager->getNowDate() + QStringLiteral(" _ "), layoutDirection()));
    _picture->setAssetPath(QString::fromStdString(_manager->folderImage()->state()));
    // While the pointer is over the strip the background is the hover colour, else the highlight
    // colour.
    _strip->setStyleSheet(QStringLiteral("#saveFolderStrip { background: %1; border-radius: 4px; }")
                              .arg((_isEntered ? AppTheme::kHover : AppTheme::kHighlight).name()));
}

SaveFolderView::~SaveFolderView()
{
    // An open or a tag change may still run in the manager; it ends there before the manager goes.
    _lastingTasks->startDisposal(std::move(_manager), &SaveFolderViewManger::dispose, "end the save-folder strip");
}

void SaveFolderView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The date text is put in reading order for the new direction.
    if (event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}

void SaveFolderView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    _isEntered = true;
    // Entering the strip moves the keyboard focus to the tag field before the hover colour is
    // drawn.
    _tag->setFocus();
    rebuild();
}

void SaveFolderView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    _isEntered = false;
    rebuild();
}
