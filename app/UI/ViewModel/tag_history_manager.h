#pragma once

#include "Model/UseCaseInterface/tag_history_usecase_if.h"
#include "UI/ViewModel/google_analytics_manager.h"

#include <QStringList>

#include <memory>

// The view model of the tag field: its recent tags, and each confirmed tag stored and reported.
class TagHistoryManager {
public:
    // Forbidden in a tag: * / " < > : \ ¥ . ? |
    static const QString kForbiddenCharacters;
    static constexpr int kMaxLength = 16;

    TagHistoryManager(std::unique_ptr<TagHistoryUseCaseIF> useCase, std::shared_ptr<GoogleAnalyticsManager> analytics);

    // The stored tag names, newest first.
    QCoro::Task<QStringList> init();
    // Reports the tag against the list before it, then stores it first; the new names.
    QCoro::Task<QStringList> onConfirmTag(QString name);

    static bool containsForbiddenCharacter(const QString& text);

private:
    QStringList names() const;

    std::unique_ptr<TagHistoryUseCaseIF> _useCase;
    std::shared_ptr<GoogleAnalyticsManager> _analytics;
    QList<TagInfo> _tags;
};
