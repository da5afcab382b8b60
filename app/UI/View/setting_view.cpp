/*
 * Builds the settings page from rows: switches, a bandwidth choice, and two rows that lead to
 * other pages. show writes the manager's values into the controls and lets the switches change
 * them only while the manager is idle. show runs at construction, on each values change and on
 * each connection state change. Every change is sent to the manager as a copy of the current
 * values with one field replaced. Leaving through the header or a leading row first tells the
 * manager which way, then calls the given callback.
 */
#include "UI/View/setting_view.h"

#include "UI/Widget/app_theme.h"
#include "UI/Widget/legal_document_link.h"
#include "UI/Widget/sub_page_header.h"
#include "UI/Widget/switch_button.h"
#include "Utility/asset_file.h"
#include "l10n/app_localizations.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A whole row that acts on a click.
class TappableRow : public QWidget {
public:
    explicit TappableRow(std::function<void()> onTap) : _onTap(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Fires only for a left-button release inside the row while it is enabled, so releasing
        // after dragging out, or on a disabled row, does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
            _onTap();
    }

private:
    std::function<void()> _onTap;
};

QLabel* settingText(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(AppTheme::kLabel.name()));
    return label;
}

// The chevron points the way the row leads: to the left in a right to left language.
QLabel* nextPagePicture(Qt::LayoutDirection direction)
{
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("nextPageChevron"));
    // Scaled to fit 14 by 23 with its aspect ratio kept, then mirrored left to right for a right
    // to left layout.
    const QImage chevron = QImage(assetFilePath(QStringLiteral("assets/images/NextPageButton.png")))
                               .scaled(14, 23, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture->setPixmap(QPixmap::fromImage(direction == Qt::RightToLeft ? chevron.mirrored(true, false) : chevron));
    return picture;
}

QString bandText(const AppLocalizations& texts, BandwidthControl band)
{
    // Each listed band has its own menu text; any other value shows the Auto text.
    switch (band) {
    case BandwidthControl::mbps2: return texts.lzdMenuitemBand_2m();
    case BandwidthControl::mbps4: return texts.lzdMenuitemBand_4m();
    case BandwidthControl::mbps7: return texts.lzdMenuitemBand_7m();
    case BandwidthControl::mbps15: return texts.lzdMenuitemBand_15m();
    case BandwidthControl::mbps25: return texts.lzdMenuitemBand_25m();
    default: return texts.menuSetupAuto();
    }
}

} // namespace

SettingView::SettingView(std::shared_ptr<SettingViewManager> manager, std::function<void()> back,
                         std::function<void()> openSaveLocation, std::function<void()> openVersionInfo,
                         std::shared_ptr<BackgroundTasks> lastingTasks, QWidget* parent)
    : QWidget(parent), _manager(std::move(manager)), _lastingTasks(std::move(lastingTasks))
{
    setObjectName(QStringLiteral("SettingView"));
    const auto texts = AppLocalizations::of(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);

    auto* header = subPageHeader([this, back] { leave(SettingViewManager::Exit::back, back); },
                                 texts ? texts->lzdTitleSettings() : QString());
    header->setContentsMargins(16, 0, 16, 6);
    column->addLayout(header);
    // Without texts only the header is built; the controls stay null, no listener is added, and
    // show would return at once.
    if (!texts)
        return;

    // Makes a row with a label and a new switch, written back through button. With a layout under
    // it, the row stacks both and its minimum height is 70 instead of 50.
    auto switchRow = [this](const QString& label, SwitchButton*& button, QLayout* under = nullptr) {
        auto* line = new QHBoxLayout;
        line->addWidget(settingText(label), 1);
        button = new SwitchButton(false, nullptr);
        line->addWidget(button, 0, Qt::AlignVCenter);
        if (!under)
            return row(50, line);
        auto* stack = new QVBoxLayout;
        stack->addLayout(line);
        stack->addLayout(under);
        return row(70, stack);
    };

    auto* privacy = new QHBoxLayout;
    privacy->addWidget(new LegalDocumentLink(LegalDocument::privacyStatement, texts->lzdStaticPrivacyStatement(), 13));
    privacy->addStretch(1);
    column->addWidget(switchRow(texts->lzdStaticResearchUsageSituation(), _usageSurvey, privacy));
    _usageSurvey->setObjectName(QStringLiteral("usageSurveySwitch"));

    auto* saveLine = new QHBoxLayout;
    saveLine->addWidget(settingText(texts->lzdCapSaveLocation()), 1);
    saveLine->addWidget(nextPagePicture(layoutDirection()));
    auto* saveRow = new TappableRow([this, openSaveLocation] {
        // The row leads away only while the manager is idle; show also disables the row otherwise.
        if (_manager->isIdle())
            leave(SettingViewManager::Exit::saveLocation, openSaveLocation);
    });
    saveRow->setObjectName(QStringLiteral("saveLocationRow"));
    saveRow->setLayout(saveLine);
    saveLine->setContentsMargins(0, 0, 0, 0);
    _saveLocationRow = saveRow;
    auto* saveHolder = new QHBoxLayout;
    saveHolder->addWidget(saveRow);
    column->addWidget(row(50, saveHolder));

    auto* bandLine = new QHBoxLayout;
    bandLine->addWidget(settingText(texts->lzdCapBand()), 1);
    _band = new QComboBox;
    _band->setObjectName(QStringLiteral("bandChoice"));
    // Each offered band is an item whose data is the enum's integer value. The activated handler
    // and show use that value to map back to a band.
    for (BandwidthControl band : SettingViewManager::kBandwidthChoices)
        _band->addItem(bandText(*texts, band), static_cast<int>(band));
    _band->setMinimumWidth(150);
    connect(_band, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        const auto band = static_cast<BandwidthControl>(_band->itemData(index).toInt());
        // A copy of the current values, with the band in the third place of copyWith, goes to the
        // manager.
        _manager->setValues(_manager->values().state().copyWith({}, {}, band));
    });
    bandLine->addWidget(_band);
    column->addWidget(row(50, bandLine));

    column->addWidget(switchRow(texts->lzdCapAutomaticallyShareScreen(), _shareOnConnect));
    _shareOnConnect->setObjectName(QStringLiteral("shareOnConnectSwitch"));
    column->addWidget(switchRow(texts->lzdCapKeepAppRunning(), _keepRunning));
    _keepRunning->setObjectName(QStringLiteral("keepRunningSwitch"));
    column->addWidget(switchRow(texts->lzdCapShowConnectionHistory(), _showHistory));
    _showHistory->setObjectName(QStringLiteral("showHistorySwitch"));

    auto* versionLine = new QHBoxLayout;
    versionLine->addWidget(settingText(texts->lzdCapVersionInfo()), 1);
    versionLine->addWidget(nextPagePicture(layoutDirection()));
    auto* versionRow =
        new TappableRow([this, openVersionInfo] { leave(SettingViewManager::Exit::versionInfo, openVersionInfo); });
    versionRow->setObjectName(QStringLiteral("versionInfoRow"));
    versionRow->setLayout(versionLine);
    versionLine->setContentsMargins(0, 0, 0, 0);
    auto* versionHolder = new QHBoxLayout;
    versionHolder->addWidget(versionRow);
    column->addWidget(row(50, versionHolder));
    column->addStretch(1);

    _valuesListener = _manager->values().addListener([this](const AppOption& values) { show(values); });
    // Kept as a member declared before the listeners, so the notifier stays alive until the
    // listener on it has ended.
    _connectionState = _manager->connectionState();
    _stateListener = _connectionState->addListener(
        [this](const ConnectionState::Ptr&, const ConnectionState::Ptr&) { show(_manager->values().state()); });
    // Shown once now, before the load or any change arrives.
    show(_manager->values().state());
    // A zero timer defers the load until after construction.
    QTimer::singleShot(0, this, [this] { _manager->startLoad(); });
}

SettingView::~SettingView()
{
    // A load still running ends in the manager before the manager goes.
    _lastingTasks->startDisposal(std::move(_manager), &SettingViewManager::dispose, "end the settings page");
}

QWidget* SettingView::row(int height, QLayout* content)
{
    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("SettingElement"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QStringLiteral("#SettingElement { background: rgba(255, 255, 255, 150); }"));
    band->setMinimumHeight(height);
    // The margins go on the content before it becomes the band's layout. The band's minimum height
    // is the height passed in.
    content->setContentsMargins(20, 4, 20, 4);
    band->setLayout(content);
    return band;
}

void SettingView::show(const AppOption& values)
{
    // Null only when the constructor returned early for lack of texts.
    if (!_usageSurvey)
        return;
    // While the manager is busy, each switch still shows its value but gets an empty handler, and
    // the save-location row is disabled.
    const bool idle = _manager->isIdle();
    const auto bind = [this, idle](SwitchButton* button, bool value, auto change) {
        button->setValue(value);
        // The handler applies change to the manager's values at the time of the toggle, not to the
        // values this call showed.
        button->setOnChanged(idle ? std::function<void(bool)>([this, change](bool next) {
            _manager->setValues(change(_manager->values().state(), next));
        })
                                  : std::function<void(bool)>());
    };
    // The position of the new value in copyWith picks the field: first for the usage survey,
    // second for sharing, fourth for keeping the app running, fifth for history. The band takes
    // the third.
    bind(_usageSurvey, values.isUsageSurvey, [](const AppOption& o, bool v) { return o.copyWith(v); });
    bind(_shareOnConnect, values.isConnectAndProjection, [](const AppOption& o, bool v) { return o.copyWith({}, v); });
    bind(_keepRunning, values.isResidentApp, [](const AppOption& o, bool v) { return o.copyWith({}, {}, {}, v); });
    bind(_showHistory, values.isShowHistory, [](const AppOption& o, bool v) { return o.copyWith({}, {}, {}, {}, v); });
    _saveLocationRow->setEnabled(idle);
    // A stored band that is not offered shows no entry.
    _band->setCurrentIndex(_band->findData(static_cast<int>(values.projectionBand)));
}

void SettingView::leave(SettingViewManager::Exit exit, const std::function<void()>& next)
{
    // The manager learns the exit first, then next runs; a null next only tells the manager.
    _manager->leave(exit);
    if (next)
        next();
}
